#include "audio/warrior_voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Two octaves of the major pentatonic scale: every pair of its notes sounds
// well together, so warriors never clash however their values fall.
constexpr std::array<int, 10> PentatonicSemitones = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};

// Harmonics beyond this share of the sample rate are left out (they would
// fold back as inharmonic tones).
constexpr double HighestHarmonicShare = 0.4;

// Mellow on purpose: overtones make a tone steep, and a steep tone is harsh
// and clicks more easily wherever it is cut.
const std::array<TVoiceTimbre, 4> Timbres = {{
    {"round", {1.0, 0.3, 0.1, 0.0, 0.0, 0.0, 0.0, 0.0}, 0},
    {"hollow", {1.0, 0.0, 0.3, 0.0, 0.1, 0.0, 0.0, 0.0}, 12},
    {"reedy", {1.0, 0.45, 0.2, 0.1, 0.05, 0.0, 0.0, 0.0}, 7},
    {"low", {1.0, 0.5, 0.0, 0.15, 0.0, 0.0, 0.0, 0.0}, -5},
}};

// The share of the way a one-pole filter moves towards its target per sample
// for a time constant of ParaSeconds.
double OnePole(double ParaSeconds, double ParaSampleRate) {
    return 1.0 - std::exp(-1.0 / (ParaSeconds * ParaSampleRate));
}

} // namespace

double BasePitchHz(int ParaFrequency) {
    const int frequency = std::clamp(ParaFrequency, 1, 1000);
    return 110.0 * std::exp2((frequency - 1) / 250.0);
}

int NoteOfValue(double ParaValue) {
    const double place = std::clamp((ParaValue + 1.0) / 2.0, 0.0, 1.0);
    const auto step = static_cast<int>(std::floor(place * 1000.0));
    return PentatonicSemitones[static_cast<std::size_t>(step) % PentatonicSemitones.size()];
}

const TVoiceTimbre& VoiceTimbreOfSlot(int ParaSlot) {
    return Timbres[static_cast<std::size_t>(std::max(ParaSlot, 0)) % Timbres.size()];
}

void TWarriorVoice::Reset(int ParaSlot, double ParaSampleRate) {
    const double basePitch = mBasePitch;
    *this = TWarriorVoice();
    mBasePitch = basePitch;
    mTimbre = &VoiceTimbreOfSlot(ParaSlot);
    mSampleRate = ParaSampleRate;
    mGlide = OnePole(GlideSeconds, ParaSampleRate);
    mAttack = OnePole(AttackSeconds, ParaSampleRate);
    mRelease = OnePole(ReleaseSeconds, ParaSampleRate);
    mBrighten = OnePole(BrightnessSeconds, ParaSampleRate);
    mActivityRate = OnePole(ActivitySeconds, ParaSampleRate);
    mSamplesSinceNote = NoteSeconds * ParaSampleRate; // the first value starts a note
}

void TWarriorVoice::PresentCycle(double ParaValue) {
    mChanged = mHasValue && ParaValue != mLastValue;
    mHasValue = true;
    mLastValue = ParaValue;
    mSounding = ParaValue != 0.0;
    if (mSounding && mSamplesSinceNote >= NoteSeconds * mSampleRate) {
        mNote = NoteOfValue(ParaValue) + mTimbre->mRegister;
        mSamplesSinceNote = 0.0;
        if (mAmplitude < 1e-3) {
            // Nothing sounds to glide from.
            mOctaves = mNote / 12.0;
        }
    }
}

double TWarriorVoice::PitchHz() const {
    return mBasePitch * std::exp2(mOctaves);
}

double TWarriorVoice::Render() {
    mSamplesSinceNote += 1.0;
    const bool sounding = mHeard && mSounding;
    mAmplitude += ((sounding ? 1.0 : 0.0) - mAmplitude) * (sounding ? mAttack : mRelease);
    mBrightness += ((mChanged ? 1.0 : 0.0) - mBrightness) * mBrighten;
    mActivity += ((mSounding ? (mChanged ? 1.0 : 0.5) : 0.0) - mActivity) * mActivityRate;
    mOctaves += (mNote / 12.0 - mOctaves) * mGlide;
    if (mAmplitude < 1e-6) {
        return 0.0;
    }

    const double pitch = PitchHz();
    mPhase += 2.0 * std::numbers::pi * pitch / mSampleRate;
    if (mPhase >= 2.0 * std::numbers::pi) {
        mPhase -= 2.0 * std::numbers::pi;
    }
    const int audible =
        std::min(TVoiceTimbre::Harmonics,
                 static_cast<int>(HighestHarmonicShare * mSampleRate / std::max(pitch, 1.0)));
    // A mellow tone keeps its overtones at a fraction of the timbre's.
    const double overtoneFactor = 0.45 + 0.55 * mBrightness;
    const double sine = std::sin(mPhase);
    const double twiceCosine = 2.0 * std::cos(mPhase);
    double previous = 0.0; // sin((h - 1) * phase)
    double current = sine; // sin(h * phase)
    double weight = 1.0;
    double sum = 0.0;
    double power = 0.0;
    for (int harmonic = 0; harmonic < audible; ++harmonic) {
        const double amplitude = mTimbre->mHarmonics[static_cast<std::size_t>(harmonic)] * weight;
        sum += amplitude * current;
        power += amplitude * amplitude;
        const double next = twiceCosine * current - previous;
        previous = current;
        current = next;
        weight *= overtoneFactor;
    }
    // Every timbre and brightness at the same loudness.
    const double softer = std::min(1.0, SoftAboveHz / pitch);
    return power > 0.0 ? Level * softer * mAmplitude * sum / std::sqrt(power) : 0.0;
}
