#pragma once

// The execution status box, " Execution status: ": where the battle stands (cycle,
// round, battle, the warrior about to execute and its processes) and, while the user
// follows single steps, the step about to run with its pointers and the cells they
// designate. The box shows lines that the main window composes from one capture per
// tick.

#include "core/unit_Tinstruction_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPlainTextEdit;

// What the box shows, copied under the simulator's lock.
struct TExecutionStatus {
    enum TState {
        es_none,    // no battle has run: only dashes
        es_running, // a battle runs or is held
        es_over,    // the battle ended or was stopped: where it stood then
    };
    TState mState = es_none;
    std::int32_t mCycle = 0; // the cycle of the next step
    std::int32_t mMaxCycles = 0;
    std::int32_t mRound = 0; // from 0
    std::int32_t mMaxRounds = 0;
    std::int32_t mBattle = 0;
    // The list's name of the warrior about to execute; empty when none is.
    QString mWarrior;
    std::int32_t mWarriorIndex = -1; // roster index
    std::int32_t mProcesses = 0;
    // Whether the lines of the next step show; with the step itself and the cells its
    // pointers designate.
    bool mShowNextStep = false;
    TStepPreview mNext;
    Tinstruction mAtPointerA{};
    Tinstruction mAtPointerB{};
    // Said instead of the next step while it is not known yet (the warriors of a new
    // round are about to be placed).
    QString mNextNote;
};

// An instruction as the Core View lists it, without the cell's number.
using TInstructionText = std::function<QString(std::int32_t, const Tinstruction&)>;

QStringList ExecutionStatusLines(const TExecutionStatus& ParaStatus,
                                 const TInstructionText& ParaInstructionText);

class TExecutionStatusView : public QWidget {
    Q_OBJECT

public:
    explicit TExecutionStatusView(QWidget* ParaParent = nullptr);

    void ShowLines(const QStringList& ParaLines);
    QString Text() const;

    QSize sizeHint() const override;

private:
    QPlainTextEdit* mMemo3 = nullptr;
};
