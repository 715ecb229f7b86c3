#pragma once

// The main window: owns the settings, the core visualizer, the simulator and the
// warrior list; turns the compiled warriors into battle warriors at Start; shows the
// battle in the core image, in the process and P-space pictures and in any number of
// Core View windows; and holds the speed and stepping controls.

#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/unit_TPixelMap_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTimer;
class QTreeWidget;
class TFormCoreView;
class TGUIWarriorManager;
class TPSpaceImage;
class TPixelMapControl;
class TSimulatorCoreViewer;
class TProcessHistoryImage;
class TSimulator;
class TSimulatorCoreVisualizer;
class TSpeedThrottle;
class TsimulatorSettings;

class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    // The five granularities of automatic execution, in the order of their rows.
    enum TGranularity { g_action, g_warrior, g_process, g_cycle, g_round, g_count };

    explicit TFormMain(QWidget* ParaParent = nullptr);
    ~TFormMain() override;

    QSize sizeHint() const override;

    TFormCoreView* ActiveFormCoreView() const;
    void SetActiveFormCoreView(TFormCoreView* ParaView);

    void RefreshWarriorListView();

    // Adds a warrior whose editor holds the Redcode source ParaFileName and shows that
    // editor. When the file cannot be read the editor says so and nothing is added.
    bool AddWarriorFromFile(const QString& ParaFileName);

    void UnCheckAutomaticExecutionRadioButtons();
    void ActivateActionThrottle() { ActivateThrottle(g_action); }
    void ActivateWarriorThrottle() { ActivateThrottle(g_warrior); }
    void ActivateProcessThrottle() { ActivateThrottle(g_process); }
    void ActivateCycleThrottle() { ActivateThrottle(g_cycle); }
    void ActivateRoundThrottle() { ActivateThrottle(g_round); }

    bool Running() const { return mRunning; }
    bool Paused() const { return mPaused; }
    TSimulator& Simulator() { return *mSimulator; }
    TsimulatorSettings& SimulatorSettings() { return *mSimulatorSettings; }
    // The visualizer the simulator marks, and the one the image shows: each tick copies
    // the marks across under the lock and draws the copy after it.
    TSimulatorCoreVisualizer& CoreVisualizer() { return *mSimulatorCoreVisualizer; }
    const TSimulatorCoreVisualizer& FrameVisualizer() const { return mFrameVisualizer; }
    TGUIWarriorManager& WarriorManager() { return *mGUIWarriorManager; }
    TSpeedThrottle& Throttle(TGranularity ParaGranularity);
    // The Core View windows still open, in the order they were opened.
    std::vector<TFormCoreView*> CoreViews() const;
    int VisualizationInterval() const { return mVisualizationInterval; }
    bool VisualizationTimerActive() const;
    // The lines of the execution status box as the last tick wrote them.
    QStringList ExecutionStatusLines() const;
    // The history list's rows as the last tick wrote them, newest first: warrior,
    // address, instruction, cycle.
    QList<QStringList> HistoryRows() const;

    // Stepping by hand: ParaTag is a count, or the Custom or All button's tag.
    void StepAt(TGranularity ParaGranularity, int ParaTag);
    // Runs the step under way up to and including ParaAction; one action for the next.
    void StepToAction(TStepAction ParaAction);
    void StepOneAction();

    // Why Start cannot run the listed warriors (none listed, one not compiled, too
    // many or too long for the settings); empty when it can.
    QString StartRefusal() const;

    // The part of a visualization tick that reads the battle: the core marks, the Core
    // Views' cells, the process counts and P-space, all copied. The caller holds the
    // simulator's lock; everything else of the tick works from the copies.
    void CaptureFrame();

    // The place of the audio output's controls, at the bottom of the page; empty until
    // the audio output fills it.
    QWidget* AudioPanel() const { return mAudioPanel; }

signals:
    // For the audio output: a battle is about to run (the audio may start) or to stop
    // (the audio must let go of the simulator); the window is about to free the
    // simulator; the number of listed warriors changed.
    void BattleStarting();
    void BattleStopping();
    void SimulationClosing();
    void WarriorCountChanged(int ParaCount);

public slots:
    void ButtonStartStopClick();
    void ButtonPauseUnpauseClick();
    void Timer1Timer();
    void TimerVisualizationTimer();
    void LabeledEditVisualizerRefreshRateChange();
    void WarriorNewClick();
    void WarriorOpenClick();
    void WarriorDeleteClick();
    void MenuItemCoreViewClick();
    void EditorClose();
    void PixelMapControlCoreMouseDown(int ParaX, int ParaY);
    void PixelMapControlCoreMouseMove(int ParaX, int ParaY);
    void PixelMapControlCoreMouseUp(int ParaX, int ParaY);
    void ButtonManualCyclesClick();
    void CheckBoxParallelExecutionClick();
    void MenuItemBattleSettingsClick();
    void MenuItemAboutClick();

protected:
    void showEvent(QShowEvent* ParaEvent) override;
    void closeEvent(QCloseEvent* ParaEvent) override;

private:
    struct TSpeedRow {
        QRadioButton* mRadioButton = nullptr;
        QLineEdit* mEdit = nullptr;
        QSlider* mTrackBar = nullptr;
    };

    // What the status box shows, copied under the lock on each tick.
    struct TExecutionStatus {
        bool mValid = false;
        std::int32_t mCycle = 0;
        std::int32_t mRound = 0;
        std::int32_t mBattle = 0;
        std::int32_t mWarrior = -1; // roster index of the warrior about to execute
        std::int32_t mProcesses = 0;
        TStepPreview mNext; // the step about to run (mWarrior -1: none)
        // The cells its pointers designate.
        Tinstruction mAtPointerA{};
        Tinstruction mAtPointerB{};
    };

    void CreateMenus();
    QWidget* CreateMainPage();
    QWidget* CreateExecutionPanel();
    QGroupBox* CreateManualExecutionGroup();
    QGroupBox* CreateAutomaticExecutionGroup();
    QGroupBox* CreateExecutionStatusGroup();
    QGroupBox* CreateHistoryGroup();

    void ActivateThrottle(TGranularity ParaGranularity);
    bool StepQuantity(TGranularity ParaGranularity, int ParaTag, double& ParaQuantity) const;
    // Holds the battle for stepping at ParaGranularity, its throttle granting what
    // ParaGrant writes into it.
    void HoldAt(TGranularity ParaGranularity,
                const std::function<void(TSpeedThrottle&)>& ParaGrant);
    void ShowNextAction();
    TStepAction NextAction();
    std::int32_t RosterIndexOfWorkingWarrior(std::int32_t ParaWorkingIndex);
    QString InstructionText(std::int32_t ParaCell, const Tinstruction& ParaInstruction) const;
    void CaptureHistory();
    void ShowHistory();
    void CaptureBreakpoints();
    void ReportBreakpointHit();
    void ClearBattleBreakpoints();
    void TrackBarChange(TGranularity ParaGranularity);
    void EditChange(TGranularity ParaGranularity);
    void RadioButtonMouseUp(TGranularity ParaGranularity);

    bool CheckWarriorsFit(QString& ParaReason) const;
    QString WarriorDisplayName(std::int32_t ParaIndex) const;
    void ConnectEditor(std::int32_t ParaIndex);
    void WarriorCompiled();
    void UpdateEditorCaptions();
    void ClearScores();
    void RestoreChosenSpeed();
    TGranularity ChosenGranularity() const;
    void LayOutCorePicture();
    void CaptureExecutionStatus();
    void ShowExecutionStatus();
    void CoreViewRangeChanged();
    void RedrawWhileIdle();
    void ShowSettingsSummary();
    void RestoreBattleSettings();
    void FitOntoScreen();
    void FitControlsColumn();
    void BuildBattleWarriors();
    void SetUpVisualizer();
    void StartBattle();
    void StopBattle();
    void ReportRefusal();
    void ShowFrame();
    void ShowProcessCounts();
    void CaptureCoreMarks();
    void DrawCoreViews();
    void CaptureBattleImages();
    void ApplySimulatorSettingsToCoreViews();
    void UpdateMaxSounds();
    void SetVisualizationTimerEnabled(bool ParaEnabled);
    int SelectedWarriorIndex() const;
    void SteerActiveCoreView(int ParaX, int ParaY);
    void ForgetCoreView(TFormCoreView* ParaView);

    bool mRunning = false;
    bool mPaused = false;
    bool mDrawing = false;
    bool mChangingSpeedSettings = false;
    bool mChangingSoundSettings = false;
    bool mVisualizationEnabled = true;
    bool mPlacedOnScreen = false;
    int mVisualizationInterval = 16;
    std::unique_ptr<TsimulatorSettings> mSimulatorSettings;
    std::unique_ptr<TSimulatorCoreVisualizer> mSimulatorCoreVisualizer;
    TSimulatorCoreVisualizer mFrameVisualizer;
    std::unique_ptr<TSimulator> mSimulator;
    bool mMouseDown = false;
    std::int32_t mMouseDownX = 0;
    std::int32_t mMouseUpX = 0;
    std::int32_t mMouseDownY = 0;
    std::int32_t mMouseUpY = 0;
    QPointer<TFormCoreView> mActiveFormCoreView;
    std::vector<QPointer<TFormCoreView>> mCoreViews;
    std::unique_ptr<TGUIWarriorManager> mGUIWarriorManager;

    // What the battle pictures show, copied under the lock on each tick.
    std::vector<std::int32_t> mProcessCounts;
    std::vector<std::vector<std::int16_t>> mPSpaces;
    std::int32_t mCapturedCycle = 0;
    std::int32_t mBattleWarriorCount = 0;

    QTreeWidget* mWarriorListView = nullptr;
    TPixelMapControl* mPixelMapControlCore = nullptr;
    TProcessHistoryImage* mImageProcesses = nullptr;
    TPSpaceImage* mImagePSpace = nullptr;
    QScrollArea* mScrollBox4 = nullptr;
    QWidget* mAudioPanel = nullptr;
    QPushButton* mButtonStartStop = nullptr;
    QPushButton* mButtonPauseUnpause = nullptr;
    QCheckBox* mCheckBoxParallelExecution = nullptr;
    QLineEdit* mLabeledEditVisualizerRefreshRate = nullptr;
    QPlainTextEdit* mMemo3 = nullptr;
    QTreeWidget* mHistoryList = nullptr;
    std::array<QPushButton*, 3> mActionButtons{};
    std::array<QLabel*, 2> mActionArrows{};
    std::array<QLineEdit*, g_count> mCustomStepEdits{};
    // The history as last copied (warriors as roster indices) and whether the list
    // still has to show it.
    std::vector<TStepHistoryEntry> mHistory;
    std::uint64_t mHistorySerial = ~std::uint64_t{0};
    bool mHistoryChanged = false;
    // Breakpoints as last copied, for the core picture, and the hits seen so far.
    std::vector<std::uint8_t> mBreakpointKinds;
    std::uint32_t mBreakpointHitsSeen = 0;
    bool mBreakpointHitPending = false;
    TBreakpointHit mBreakpointHit;
    QLabel* mSettingsSummary = nullptr;
    QAction* mMenuItemBattleSettings = nullptr;
    TExecutionStatus mExecutionStatus;
    std::unique_ptr<TSimulatorCoreViewer> mStatusFormatter;
    std::array<TSpeedRow, g_count> mSpeedRows;
    QAction* mWarriorNew = nullptr;
    QAction* mWarriorOpen = nullptr;
    QAction* mWarriorDelete = nullptr;
    QAction* mMenuItemCoreView = nullptr;
    QMenu* mPopupMenuWarriors = nullptr;
    QTimer* mTimer1 = nullptr;
    QTimer* mTimerVisualization = nullptr;
};
