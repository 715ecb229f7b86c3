# Starts and stops a private PulseAudio server whose only output is a null
# sink. Sourced by the test scripts.

start_private_audio_server() {
    if ! command -v pulseaudio >/dev/null; then
        echo "audio: pulseaudio is not installed; audio tests will find no device" >&2
        return 0
    fi
    QUORVANE_AUDIO_RUNTIME=$(mktemp -d /tmp/quorvane-pulse.XXXXXX)
    export XDG_RUNTIME_DIR="$QUORVANE_AUDIO_RUNTIME"
    export PULSE_RUNTIME_PATH="$QUORVANE_AUDIO_RUNTIME/pulse"
    export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
    mkdir -p "$PULSE_RUNTIME_PATH"
    local flags=(--daemonize=no --exit-idle-time=-1 --disable-shm --log-target=stderr
                 --log-level=error -n
                 --load="module-native-protocol-unix socket=$PULSE_RUNTIME_PATH/native auth-anonymous=1"
                 --load="module-null-sink sink_name=quorvane_null rate=44100 channels=2"
                 --load="module-always-sink")
    [ "$(id -u)" -eq 0 ] && flags+=(--system=no)
    pulseaudio "${flags[@]}" 2>"$QUORVANE_AUDIO_RUNTIME/pulseaudio.log" &
    QUORVANE_AUDIO_PID=$!
    local tries=0
    until pactl info >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ $tries -gt 50 ] || ! kill -0 "$QUORVANE_AUDIO_PID" 2>/dev/null; then
            echo "audio: the private PulseAudio server did not start:" >&2
            cat "$QUORVANE_AUDIO_RUNTIME/pulseaudio.log" >&2
            return 0
        fi
        sleep 0.1
    done
    pactl set-default-sink quorvane_null >/dev/null 2>&1 || true
    export QUORVANE_TEST_AUDIO_SERVER=1
}

stop_private_audio_server() {
    if [ -n "${QUORVANE_AUDIO_PID:-}" ]; then
        kill "$QUORVANE_AUDIO_PID" 2>/dev/null || true
        wait "$QUORVANE_AUDIO_PID" 2>/dev/null || true
    fi
    [ -n "${QUORVANE_AUDIO_RUNTIME:-}" ] && rm -rf "$QUORVANE_AUDIO_RUNTIME"
    return 0
}
