#pragma once

// The stepping controls, " Manual Execution (Granularity): ": one row per granularity.
// The instruction level has a button per action of a step; the rows below it step
// counted units (single processes, turns of every warrior, cycles, rounds), each with
// a "Custom:" count and "All". The controls only ask for steps; the main window runs
// them.

#include "mainwindow/granularity.h"

#include <QGroupBox>
#include <QList>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
enum TStepAction : std::int32_t;

// The caption of the button of an action: "Addressing A", "Addressing B", "Operation".
const char* StepActionCaption(TStepAction ParaAction);

class TSteppingControls : public QGroupBox {
    Q_OBJECT

public:
    explicit TSteppingControls(QWidget* ParaParent = nullptr);

    // The counted buttons of a row (not the instruction level), each with its tag in
    // the property "tag".
    QList<QPushButton*> RowButtons(TGranularity ParaGranularity) const;
    // The text of a row's "Custom:" box; empty for the instruction level.
    QString CustomCountText(TGranularity ParaGranularity) const;
    // A row's "Custom:" box; null for the instruction level.
    QLineEdit* CustomCountEdit(TGranularity ParaGranularity) const {
        return mCustomStepEdits[static_cast<std::size_t>(ParaGranularity)];
    }

    // Makes the button of the action the step holds before bold, and the arrow that
    // leads to it; -1 for none.
    void ShowNextAction(int ParaAction);

signals:
    // A counted button other than the cycle row's, whose buttons the main window takes
    // itself (RowButtons).
    void StepRequested(TGranularity ParaGranularity, int ParaTag);
    // An action button: run the step up to and including ParaAction.
    void ActionRequested(TStepAction ParaAction);

private:
    std::array<QPushButton*, 3> mActionButtons{};
    std::array<QLabel*, 2> mActionArrows{};
    std::array<QLineEdit*, g_count> mCustomStepEdits{};
    std::array<QList<QPushButton*>, g_count> mRowButtons;
};
