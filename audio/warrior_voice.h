#pragma once

#include <array>
#include <cstdint>

// The base pitch for the window's "Frequency" setting (1 to 1000): 110 Hz at
// 1, one octave higher every 250 steps (1755 Hz at 1000).
double BasePitchHz(int ParaFrequency);

// The note, in semitones above the base pitch, that a per-cycle value picks:
// the value read as a place in the core (0 for -1, 1 for +1), each thousandth
// of the core one step up a two-octave major pentatonic scale, wrapping round.
// Nearby cells give rising notes; a pointer stepping through the core climbs.
int NoteOfValue(double ParaValue);

// How one warrior sounds: its harmonics (relative amplitudes of the
// fundamental and its overtones) and its register in semitones above the
// base pitch. Each place in the battle gets its own, so that warriors can be
// told apart by ear even when they play the same notes.
struct TVoiceTimbre {
    static constexpr int Harmonics = 8;
    const char* mName;
    std::array<double, Harmonics> mHarmonics;
    int mRegister;
};
const TVoiceTimbre& VoiceTimbreOfSlot(int ParaSlot);

// One warrior's voice: a tone whose note follows the values the warrior
// leaves for each cycle, so that a battle is heard as tones at any speed.
//
// - Each presented cycle's value picks a note (NoteOfValue). A new note
//   starts at most every NoteSeconds; faster cycles only shape the note
//   under way. The pitch glides to a new note in a few milliseconds.
// - A cycle in which the warrior sounded nothing (value 0.0: it executed
//   nothing audible, or is dead) rests: the tone fades out and comes back
//   with the next sounding cycle.
// - The more the values change from cycle to cycle, the brighter the tone
//   (more overtones); a warrior repeating itself sounds mellow.
// - Its activity (sounding, and changing) is what Max Sounds ranks voices by.
// - Notes above SoftAboveHz are softer, the higher the softer.
class TWarriorVoice {
public:
    static constexpr double NoteSeconds = 0.035;
    static constexpr double GlideSeconds = 0.008;
    static constexpr double AttackSeconds = 0.004;
    static constexpr double ReleaseSeconds = 0.025;
    static constexpr double BrightnessSeconds = 0.15;
    static constexpr double ActivitySeconds = 0.5;
    // Peak amplitude of a sounding voice before placement and mixing.
    static constexpr double Level = 0.2;
    // Notes above this pitch are played softer, in proportion: the ear hears
    // high notes louder, and a high note is a steep wave.
    static constexpr double SoftAboveHz = 440.0;

    // Silent, at rest, with the timbre of ParaSlot.
    void Reset(int ParaSlot, double ParaSampleRate);
    void SetBasePitch(double ParaHz) { mBasePitch = ParaHz; }
    // Whether the voice may sound at all (Max Sounds); a voice let go fades out.
    void SetHeard(bool ParaHeard) { mHeard = ParaHeard; }
    bool Heard() const { return mHeard; }

    // The next cycle's value, from the sample that presents it on.
    void PresentCycle(double ParaValue);
    // One sample of the voice.
    double Render();

    double Activity() const { return mActivity; }
    // The note under way, in semitones above the base pitch (its register included).
    int Note() const { return mNote; }
    // Silent and not about to sound: nothing to compute.
    bool Quiet() const { return mAmplitude < 1e-6 && !(mHeard && mSounding); }
    double PitchHz() const;

private:
    const TVoiceTimbre* mTimbre = nullptr;
    double mSampleRate = 44100.0;
    double mBasePitch = 110.0;
    bool mHeard = true;

    // What the cycles ask for.
    bool mSounding = false;
    bool mHasValue = false;
    double mLastValue = 0.0;
    bool mChanged = false;
    int mNote = 0;
    double mSamplesSinceNote = 0.0;

    // Where the sound is, gliding to what the cycles ask for.
    double mOctaves = 0.0; // pitch in octaves above the base
    double mAmplitude = 0.0;
    double mBrightness = 0.0;
    double mActivity = 0.0;
    double mPhase = 0.0;

    // One-pole coefficients per sample.
    double mGlide = 0.0;
    double mAttack = 0.0;
    double mRelease = 0.0;
    double mBrighten = 0.0;
    double mActivityRate = 0.0;
};
