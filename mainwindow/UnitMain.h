#pragma once

// The main window: owns the settings, the core visualizer, the simulator and the
// warrior list; turns the compiled warriors into battle warriors at Start; and wires
// the views to the battle. The core picture is the centre of the window; every other
// view (the warrior list, the stepping and speed controls, the execution status, the
// history, the process and P-space pictures, the audio controls and each Core View)
// is a dock the user can move, stack, float or close, brought back from the View
// menu. Layout and geometry are kept between runs.

#include "mainwindow/battle_frame.h"
#include "mainwindow/battle_roster.h"
#include "mainwindow/execution_status_view.h"
#include "mainwindow/granularity.h"
#include "simulation/settings_limits.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/unit_TPixelMap_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDockWidget;
class QMenu;
class QTimer;
class TExecutionStatusView;
class TFormCoreView;
class TGUIWarriorManager;
class THistoryView;
class TPSpaceImage;
class TPixelMapControl;
class TProcessHistoryImage;
class TSimulatorCoreViewer;
class TSpeedControls;
class TSpeedThrottle;
class TSteppingControls;
class TWarriorListView;
struct TMainWindowDocks;
class TsimulatorSettings;

class TDockRoom;

class TFormMain : public QMainWindow {
    Q_OBJECT

public:
    using TGranularity = ::TGranularity;
    using enum ::TGranularity;

    explicit TFormMain(QWidget* ParaParent = nullptr);
    ~TFormMain() override;

    QSize sizeHint() const override;

    TFormCoreView* ActiveFormCoreView() const;
    void SetActiveFormCoreView(TFormCoreView* ParaView);

    void RefreshWarriorListView();

    // Adds a warrior whose editor holds the Redcode source ParaFileName and shows that
    // editor. When the file cannot be read the editor says so and nothing is added.
    bool AddWarriorFromFile(const QString& ParaFileName);
    // Adds a warrior for each file (Redcode sources, and binary warrior files, which
    // come as the Redcode they hold) and compiles it for the settings in force. The
    // files that cannot be read are named in one message at the end. With
    // ParaOpenEditors each added warrior's editor opens, as for files handed to the
    // program. Returns how many were added.
    int AddWarriorsFromFiles(const QStringList& ParaFileNames, bool ParaOpenEditors = false);
    // Saves the listed warriors (their files, and their sources where unsaved or
    // without a file) and the battle settings in one file; false, with a message
    // shown, when it cannot be written.
    bool SaveSetup(const QString& ParaPath);
    // Replaces the list and the battle settings by a saved setup's, after asking when
    // warriors are listed, and compiles them; refused while a battle runs.
    bool LoadSetup(const QString& ParaPath);
    // "Add warriors from files…": asks for the files, then adds them.
    void WarriorAddFromFilesClick();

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
    // The Core Views open (not closed), in the order they were made.
    std::vector<TFormCoreView*> CoreViews() const;
    // The dock that holds a Core View.
    QDockWidget* CoreViewDock(const TFormCoreView* ParaView) const;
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

    // The place of the audio output's controls, in its dock; empty until the audio
    // output fills it.
    QWidget* AudioPanel() const { return mAudioPanel; }

    // Puts every dock where a new window has it.
    void ResetLayout();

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

    // What the core picture's cell at map pixel (ParaX, ParaY) holds: its address,
    // instruction, and the warrior that touched it last and how.
    QString CellToolTip(int ParaX, int ParaY);

protected:
    bool eventFilter(QObject* ParaWatched, QEvent* ParaEvent) override;
    void showEvent(QShowEvent* ParaEvent) override;
    void resizeEvent(QResizeEvent* ParaEvent) override;
    void closeEvent(QCloseEvent* ParaEvent) override;

private:
    // Window set-up: the views, the docks that hold them, the menus.
    void CreateViews();
    void ConnectViews();
    void CreateDocks();
    QDockWidget* AddDock(QWidget* ParaContent, const QString& ParaTitle, const char* ParaName,
                         bool ParaScrolls);
    // The docks of the views by their places, for arranging them.
    TMainWindowDocks Docks() const;
    void CreateMenus();
    void RestoreLayout();
    void SaveLayout();
    void FitOntoScreen();
    // Sizes the docks of a new layout to their views.
    void SizeDocks();
    // Takes the docks' present sizes as the room they get back after the window shrank.
    void WatchDockRoom();

    // Core Views, each in its own dock.
    TFormCoreView* NewCoreView();
    void CoreViewClosedOrOpened(TFormCoreView* ParaView, bool ParaOpen);
    void CoreViewRangeChanged();

    // Speed and stepping.
    void ActivateThrottle(TGranularity ParaGranularity);
    bool StepQuantity(TGranularity ParaGranularity, int ParaTag, double& ParaQuantity) const;
    // Holds the battle for stepping at ParaGranularity, its throttle granting what
    // ParaGrant writes into it.
    void HoldAt(TGranularity ParaGranularity,
                const std::function<void(TSpeedThrottle&)>& ParaGrant);
    // Once the rounds a round step granted are over, holds before the first step of
    // the next round, its warriors placed, so that the status shows that step.
    void FinishRoundStep();
    void WakeThrottles();
    TStepAction NextAction();
    void TrackBarChange(TGranularity ParaGranularity);
    void EditChange(TGranularity ParaGranularity);
    void RadioButtonMouseUp(TGranularity ParaGranularity);
    void RestoreChosenSpeed();
    void SetPaused(bool ParaPaused);

    // Battle control.
    bool CheckWarriorsFit(QString& ParaReason) const;
    std::vector<TSettingsWarrior> CompiledWarriorLengths() const;
    QString WarriorDisplayName(std::int32_t ParaIndex) const;
    QString WarriorName(std::int32_t ParaRosterIndex) const;
    void BuildBattleWarriors();
    void SetUpVisualizer();
    void StartBattle();
    void StopBattle();
    void BattleOver();
    void ReportRefusal();
    void ApplySettingsToViews();
    void ForgetLastBattle();
    void ShowSettingsSummary();
    void RestoreBattleSettings();

    // The visualization tick: capture under the lock, then show.
    QString InstructionText(std::int32_t ParaCell, const Tinstruction& ParaInstruction) const;
    void CaptureCoreMarks();
    void DrawCoreViews();
    void ShowFrame();
    void ShowExecutionStatus();
    void ShowHistory();
    void ShowWarriorResults();
    // The names of the battle's warriors, by roster index.
    QStringList WarriorNames() const;
    void ReportBreakpointHit();
    void ClearBattleBreakpoints();
    void RedrawWhileIdle();
    void SetVisualizationTimerEnabled(bool ParaEnabled);
    void LayOutCorePicture();

    // The warrior list.
    void ConnectEditor(std::int32_t ParaIndex);
    void WarriorCompiled();
    void UpdateEditorCaptions();
    void UpdateMaxSounds();
    void SteerActiveCoreView(int ParaX, int ParaY);

    bool mRunning = false;
    bool mPaused = false;
    bool mDrawing = false;
    bool mChangingSpeedSettings = false;
    bool mChangingSoundSettings = false;
    bool mVisualizationEnabled = true;
    bool mPlacedOnScreen = false;
    bool mClosingDown = false;
    // Geometry and docks came from the settings file, as the last run left them.
    bool mLayoutRestored = false;
    TDockRoom* mDockRoom = nullptr;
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
    // Every Core View made, open or closed, in the order made.
    std::vector<QPointer<TFormCoreView>> mCoreViews;
    std::unique_ptr<TGUIWarriorManager> mGUIWarriorManager;

    // What the views show of the battle, copied under the lock on each tick.
    TBattleFrame mBattleFrame;
    // The warriors of the last battle as they were at its Start.
    TBattleRoster mBattleRoster;
    // Whether the series started last has been seen to end (by Stop or by itself).
    bool mBattleOver = false;

    // A round step under way: the rounds it granted are not yet over. Then, once held
    // before the next round, the round that was over (-1: none awaited).
    bool mRoundStepPending = false;
    std::int32_t mRoundStepLeftRound = -1;

    std::unique_ptr<TSimulatorCoreViewer> mStatusFormatter;

    // The views.
    TWarriorListView* mWarriorListView = nullptr;
    TPixelMapControl* mPixelMapControlCore = nullptr;
    TProcessHistoryImage* mImageProcesses = nullptr;
    TPSpaceImage* mImagePSpace = nullptr;
    TSteppingControls* mSteppingControls = nullptr;
    TSpeedControls* mSpeedControls = nullptr;
    TExecutionStatusView* mExecutionStatusView = nullptr;
    THistoryView* mHistoryView = nullptr;
    class TPairResultsView* mPairResultsView = nullptr;
    QWidget* mAudioPanel = nullptr;
    class QLabel* mSettingsSummary = nullptr;

    // The docks of the views other than the Core Views, in the View menu's order.
    std::vector<QDockWidget*> mDocks;
    QMenu* mViewMenu = nullptr;
    // The window's layout as a new window has it, for Reset layout.
    QByteArray mDefaultLayout;
    // Actions that work from every window of the program's main window and its docks.
    QList<QAction*> mBattleActions;

    QAction* mMenuItemBattleSettings = nullptr;
    QAction* mWarriorNew = nullptr;
    QAction* mWarriorOpen = nullptr;
    QAction* mWarriorAddFromFiles = nullptr;
    QAction* mWarriorDelete = nullptr;
    QAction* mMenuItemCoreView = nullptr;
    QMenu* mPopupMenuWarriors = nullptr;
    QTimer* mTimer1 = nullptr;
    QTimer* mTimerVisualization = nullptr;
};
