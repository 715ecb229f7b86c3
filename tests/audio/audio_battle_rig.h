#pragma once

// A battle of two warriors for the audio tests: an imp against a dwarf, both
// placed at fixed positions in their first round, so that two rigs play the
// same battle.

#include "core/unit_Tinstruction_version_001.h"
#include "simulation/unit_TSimulatorWarrior_version_001.h"
#include "simulation/unit_TsimulatorBattle_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <thread>

namespace audio_test {

inline Tinstruction Cell(TInstructionCode ParaCode, TInstructionModifier ParaModifier,
                         TInstructionAddressing ParaModeA, int ParaA,
                         TInstructionAddressing ParaModeB, int ParaB) {
    Tinstruction cell;
    cell.xSet(ParaCode, ParaModifier, ParaModeA, Tinstruction::WarpAround(ParaA, 8000), ParaModeB,
              Tinstruction::WarpAround(ParaB, 8000));
    return cell;
}

struct TAudioBattleRig {
    TsimulatorSettings mSettings;
    TSimulatorCoreVisualizer mVisualizer;
    std::unique_ptr<TSimulator> mSimulator;

    // Every throttle but the cycle throttle is disabled; that one meters at
    // ParaCyclesPerSecond, or not at all when ParaMetered is false.
    TAudioBattleRig(double ParaCyclesPerSecond, bool ParaMetered, std::int32_t ParaMaxCycles,
                    std::int32_t ParaMaxRounds = 1) {
        mSettings.SetMaxCycles(ParaMaxCycles);
        mSettings.SetMaxRounds(ParaMaxRounds);
        mSimulator = std::make_unique<TSimulator>(mSettings);
        for (TSpeedThrottle* throttle :
             {&mSimulator->ActionThrottle(), &mSimulator->WarriorThrottle(),
              &mSimulator->ProcessThrottle(), &mSimulator->RoundThrottle()}) {
            throttle->SetEnabled(false);
        }
        mSimulator->CycleThrottle().SetSpeed(ParaCyclesPerSecond);
        mSimulator->CycleThrottle().SetEnabled(ParaMetered);
        // Short sleeps in the gates, so that a held battle stops quickly.
        mSimulator->CycleThrottle().SetMaximumWaitingTime(0.05);
        mSimulator->SetCoreVisualizer(&mVisualizer);
        mVisualizer.SetCoreSize(mSettings.CoreSize());
        mVisualizer.SetWarriorCount(2);
        mVisualizer.Reset();

        // MOV.I $0, $1
        AddWarrior({Cell(ic_mov, im_i, ia_direct, 0, ia_direct, 1)});
        // ADD.AB #4, $3 / MOV.I $2, @2 / JMP.A $-2 / DAT.F #0, #0
        AddWarrior({Cell(ic_add, im_ab, ia_immediate, 4, ia_direct, 3),
                    Cell(ic_mov, im_i, ia_direct, 2, ia_b_indirect, 2),
                    Cell(ic_jmp, im_a, ia_direct, -2, ia_direct, 0),
                    Cell(ic_dat, im_f, ia_immediate, 0, ia_immediate, 0)});
        mSimulator->SetFirstRoundPositions({100, 4100});
    }

    ~TAudioBattleRig() {
        mSimulator->Stop();
        mSimulator->WaitForDone();
    }

    void AddWarrior(std::initializer_list<Tinstruction> ParaCode) {
        TSimulatorWarrior& warrior = *mSimulator->Battle().AddWarrior(mSettings);
        warrior.SetSize(static_cast<std::int32_t>(ParaCode.size()));
        std::int32_t index = 0;
        for (const Tinstruction& cell : ParaCode) {
            warrior.Instruction()[static_cast<std::size_t>(index++)] = cell;
        }
        warrior.SetInstructionStart(0);
    }

    // Steps ParaCycles cycles by hand (the rig must meter at 0 cycles per
    // second), then holds the battle there, its state intact, and sets the
    // cycle rate the audio output reads to ParaCyclesPerSecond. True when
    // exactly ParaCycles cycles ran.
    bool StepCyclesThenHold(std::int32_t ParaCycles, double ParaCyclesPerSecond) {
        TSpeedThrottle& throttle = mSimulator->CycleThrottle();
        mSimulator->Start();
        // The round's start empties the throttle; a quantity written before
        // that is lost and written again.
        for (int attempt = 0; attempt < 50 && mSimulator->Cycle() == 0; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt == 0 ? 50 : 200));
            if (mSimulator->Cycle() == 0) {
                throttle.SetQuantity(ParaCycles);
            }
        }
        for (int wait = 0; wait < 500 && mSimulator->Cycle() < ParaCycles; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throttle.SetPaused(true);
        throttle.SetSpeed(ParaCyclesPerSecond);
        return mSimulator->Cycle() == ParaCycles;
    }
};

} // namespace audio_test
