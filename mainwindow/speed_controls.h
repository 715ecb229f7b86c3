#pragma once

// The speed controls, " Automatic execution:": a radio button, an edit and a trackbar
// per granularity (the rate at which the battle runs, metered at the chosen one),
// Start/Stop and Pause/Continue, the parallel execution switch and the visualizer's
// refresh rate. The controls hold no state of the battle; the main window connects
// them to its handlers.

#include "mainwindow/granularity.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// The speed edits take whole units per second, at least one (0 would stop the battle
// while it still counts as running); the throttles cap what is granted at once at this.
inline constexpr int LargestSpeed = 80000;
// Pictures per second the refresh rate edit accepts.
inline constexpr double LowestRefreshRate = 0.1;
inline constexpr double HighestRefreshRate = 1000.0;

class TSpeedControls : public QWidget {
    Q_OBJECT

public:
    struct TSpeedRow {
        QRadioButton* mRadioButton = nullptr;
        QLineEdit* mEdit = nullptr;
        QSlider* mTrackBar = nullptr;
    };

    explicit TSpeedControls(QWidget* ParaParent = nullptr);

    const TSpeedRow& Row(TGranularity ParaGranularity) const;
    // The granularity whose radio button is checked; the cycle level when none is.
    TGranularity ChosenGranularity() const;
    void UnCheckAll();
    // The speed a row's edit asks for, or its trackbar's when the edit holds no speed.
    int RowSpeed(TGranularity ParaGranularity) const;

    QPushButton* StartStopButton() const { return mButtonStartStop; }
    QPushButton* PauseButton() const { return mButtonPauseUnpause; }
    QCheckBox* ParallelExecutionBox() const { return mCheckBoxParallelExecution; }
    QLineEdit* RefreshRateEdit() const { return mLabeledEditVisualizerRefreshRate; }

private:
    QWidget* CreateAutomaticExecutionGroup();

    std::array<TSpeedRow, g_count> mSpeedRows;
    QPushButton* mButtonStartStop = nullptr;
    QPushButton* mButtonPauseUnpause = nullptr;
    QCheckBox* mCheckBoxParallelExecution = nullptr;
    QLineEdit* mLabeledEditVisualizerRefreshRate = nullptr;
};
