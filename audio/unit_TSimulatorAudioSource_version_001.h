#pragma once

#include "audio/unit_TAudioSampleSource_version_001.h"
#include "simulation/unit_TSpeedThrottle_version_020.h"
#include "simulation/unit_Tsimulator_version_001.h"

// A battle as the audio output hears it: the cycle throttle's speed sets how
// long each cycle sounds, and the samples come from the simulator's mix.
class TSimulatorAudioSource : public TAudioSampleSource {
public:
    explicit TSimulatorAudioSource(TSimulator& ParaSimulator) : mSimulator(ParaSimulator) {}

    // The throttle takes its own lock for this; the simulator's is not held.
    double CyclesPerSecond() override { return mSimulator.CycleThrottle().Speed(); }
    void Lock() override { mSimulator.Lock(); }
    void UnLock() override { mSimulator.UnLock(); }
    double GetAudioSample(double ParaSamplesPerCycle) override {
        return mSimulator.GetAudioSample(ParaSamplesPerCycle);
    }

private:
    TSimulator& mSimulator;
};
