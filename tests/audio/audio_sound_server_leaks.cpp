// The sound server client libraries keep a few allocations until the process
// ends (PulseAudio's per-process state, ALSA's configuration cache); they are
// not ours, so LeakSanitizer leaves them out of its report.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpulse.so\n"
           "leak:libpulsecommon\n"
           "leak:libasound.so\n"
           "leak:libjack.so\n";
}
