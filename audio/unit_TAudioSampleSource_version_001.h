#pragma once

// What the audio output needs of a running battle: the cycle rate that turns
// simulated cycles into sample positions, the battle's lock, and the mixed
// samples themselves. The simulator provides all of it (see
// TSimulatorAudioSource); tests provide their own.
class TAudioSampleSource {
public:
    virtual ~TAudioSampleSource() = default;

    // Cycles per second the battle is metered at; 0 or less while cycles are
    // stepped by hand. Takes only the rate's own lock, never the battle's.
    virtual double CyclesPerSecond() = 0;

    // The battle's lock, held around a whole buffer of GetAudioSample calls.
    virtual void Lock() = 0;
    virtual void UnLock() = 0;

    // The next sample; ParaSamplesPerCycle is greater than 0 and finite.
    virtual double GetAudioSample(double ParaSamplesPerCycle) = 0;
};
