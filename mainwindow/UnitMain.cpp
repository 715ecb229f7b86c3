#include "mainwindow/UnitMain.h"

#include "authoring/UnitEditorMain.h"
#include "authoring/redcode_warrior_packing.h"
#include "authoring/redcode_warrior_source.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "core/quorvane_version.h"
#include "core/unit_Tinstruction_version_001.h"
#include "mainwindow/battle_frame.h"
#include "mainwindow/battle_images.h"
#include "mainwindow/battle_settings_dialog.h"
#include "mainwindow/battle_setup_file.h"
#include "mainwindow/core_legend.h"
#include "mainwindow/core_picture_layout.h"
#include "mainwindow/dock_layout.h"
#include "mainwindow/dock_room.h"
#include "mainwindow/history_view.h"
#include "mainwindow/number_field.h"
#include "mainwindow/pair_results_view.h"
#include "mainwindow/settings_file.h"
#include "mainwindow/speed_controls.h"
#include "mainwindow/stepping_controls.h"
#include "mainwindow/warrior_list_view.h"
#include "mainwindow/window_layout.h"
#include "simulation/unit_TSimulatorWarrior_version_001.h"
#include "simulation/unit_TSpeedThrottle_version_020.h"
#include "simulation/unit_TsimulatorBattle_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "visualization/UnitCoreView.h"
#include "visualization/unit_TPixelMapControl_version_001.h"
#include "visualization/unit_TSimulatorCoreViewer_version_001.h"
#include "visualization/warrior_colors.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr int DesignedVisualizationInterval = 16;
// saveState's version: a layout saved by a window with other docks is not restored.
constexpr int DockLayoutVersion = 2;
// The first three Core Views are recoloured red, blue and green on every tick.
constexpr std::array<std::uint32_t, 3> CoreViewLineColors = {0x0000FF, 0xFF0000, 0x00FF00};
// How long a message about the settings file stays on the status line.
constexpr int SettingsMessageMilliseconds = 20000;

constexpr const char* NothingToRun = "add and compile at least one warrior first";

QString Latin1(const std::string& ParaText) {
    return QString::fromLatin1(ParaText.data(), static_cast<qsizetype>(ParaText.size()));
}

const TRedcodeWarrior& CompiledWarrior(const TGUIWarrior& ParaWarrior) {
    return ParaWarrior.Editor()->RedcodeCompiler().Warrior();
}

QString DuelOrMulti(TSimulatorBattleType ParaType) {
    return ParaType == sbt_duel ? QStringLiteral("every pair") : QStringLiteral("all at once");
}

} // namespace

// ------------------------------------------------------------------- creation

TFormMain::TFormMain(QWidget* ParaParent) : QMainWindow(ParaParent) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Quorvane (%1)").arg(QLatin1String(QuorvaneVersion())));

    mSimulatorSettings = std::make_unique<TsimulatorSettings>();
    mSimulatorSettings->SetBattleType(sbt_multi);
    mSimulatorCoreVisualizer = std::make_unique<TSimulatorCoreVisualizer>();
    mStatusFormatter = std::make_unique<TSimulatorCoreViewer>();
    mSimulator = std::make_unique<TSimulator>(*mSimulatorSettings);
    mSimulator->SetCoreVisualizer(mSimulatorCoreVisualizer.get());
    mGUIWarriorManager = std::make_unique<TGUIWarriorManager>();

    CreateViews();
    CreateMenus();
    CreateDocks();
    ConnectViews();
    TakeOverOldSettingsFile();
    RestoreBattleSettings();
    ApplySettingsToViews();
    mPixelMapControlCore->SetPixelMap(&mFrameVisualizer.PixelMap());
    mPixelMapControlCore->SetFitPicture(true);

    // The trackbars' designed positions become the edits' texts and the throttles'
    // speeds; only the cycle throttle is enabled, as the simulator creates it.
    for (TGranularity granularity : {g_action, g_process, g_warrior, g_cycle, g_round}) {
        TrackBarChange(granularity);
    }

    RefreshWarriorListView();
    ShowExecutionStatus();
    // Every number field of the window says its refusals on the status line too.
    for (TNumberFieldRule* field : findChildren<TNumberFieldRule*>()) {
        connect(field, &TNumberFieldRule::Refused, this, [this](const QString& ParaRefusal) {
            statusBar()->showMessage(ParaRefusal, SettingsMessageMilliseconds);
        });
    }

    mTimer1 = new QTimer(this);
    mTimer1->setInterval(1000);
    connect(mTimer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
    mTimer1->start();
    mTimerVisualization = new QTimer(this);
    mTimerVisualization->setInterval(DesignedVisualizationInterval);
    connect(mTimerVisualization, &QTimer::timeout, this, &TFormMain::TimerVisualizationTimer);
    SetVisualizationTimerEnabled(true);

    resize(sizeHint());
    RestoreLayout();
}

TFormMain::~TFormMain() {
    // Docks hidden from here on (the window's own end hides them all) are no user's
    // closing of a view.
    mClosingDown = true;
    mTimer1->stop();
    mTimerVisualization->stop();
    // The audio output lets go of the simulator before anything is freed.
    emit SimulationClosing();
    if (mRunning) {
        mSimulator->Stop();
        WakeThrottles();
        mSimulator->WaitForDone();
        mRunning = false;
    }
    // Core Views read the simulator; they go before it does, with their docks.
    for (const QPointer<TFormCoreView>& view : mCoreViews) {
        delete CoreViewDock(view.data());
    }
    mCoreViews.clear();
    mPixelMapControlCore->SetPixelMap(nullptr);
    mSimulator.reset();
    mSimulatorCoreVisualizer.reset();
    mSimulatorSettings.reset();
    mGUIWarriorManager.reset();
}

QSize TFormMain::sizeHint() const {
    return {1340, 720};
}

void TFormMain::CreateViews() {
    mPixelMapControlCore = new TPixelMapControl;
    mPixelMapControlCore->setObjectName(QStringLiteral("PixelMapControlCore"));
    mPixelMapControlCore->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Each cell says what it holds when the mouse rests on it (eventFilter); the
    // "Legend" dock tells what the marks mean.
    mPixelMapControlCore->installEventFilter(this);
    setCentralWidget(mPixelMapControlCore);

    mWarriorListView = new TWarriorListView;
    mImageProcesses = new TProcessHistoryImage;
    mImageProcesses->setObjectName(QStringLiteral("ImageProcesses"));
    mImagePSpace = new TPSpaceImage;
    mImagePSpace->setObjectName(QStringLiteral("ImagePSpace"));
    mSteppingControls = new TSteppingControls;
    mSpeedControls = new TSpeedControls;
    mExecutionStatusView = new TExecutionStatusView;
    mHistoryView = new THistoryView(static_cast<int>(TSimulator::HistoryLength));
    mPairResultsView = new TPairResultsView;
    mAudioPanel = new QWidget;
    mAudioPanel->setObjectName(QStringLiteral("AudioPanel"));

    mSettingsSummary = new QLabel;
    mSettingsSummary->setObjectName(QStringLiteral("SettingsSummary"));
    statusBar()->addPermanentWidget(mSettingsSummary);
}

void TFormMain::ConnectViews() {
    connect(mPixelMapControlCore, &TPixelMapControl::MouseDown, this,
            &TFormMain::PixelMapControlCoreMouseDown);
    connect(mPixelMapControlCore, &TPixelMapControl::MouseMove, this,
            &TFormMain::PixelMapControlCoreMouseMove);
    connect(mPixelMapControlCore, &TPixelMapControl::MouseUp, this,
            &TFormMain::PixelMapControlCoreMouseUp);
    connect(mPixelMapControlCore, &TPixelMapControl::Resized, this,
            [this] { LayOutCorePicture(); });

    connect(mWarriorListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ParaWhere) {
                mPopupMenuWarriors->popup(mWarriorListView->viewport()->mapToGlobal(ParaWhere));
            });
    connect(mWarriorListView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* ParaItem) {
                mWarriorListView->setCurrentItem(ParaItem);
                WarriorOpenClick();
            });
    mWarriorListView->addAction(mWarriorDelete);

    connect(mSteppingControls, &TSteppingControls::StepRequested, this, &TFormMain::StepAt);
    connect(mSteppingControls, &TSteppingControls::ActionRequested, this, &TFormMain::StepToAction);
    for (QPushButton* button : mSteppingControls->RowButtons(g_cycle)) {
        connect(button, &QPushButton::clicked, this, &TFormMain::ButtonManualCyclesClick);
    }

    connect(mSpeedControls->StartStopButton(), &QPushButton::clicked, this,
            &TFormMain::ButtonStartStopClick);
    connect(mSpeedControls->PauseButton(), &QPushButton::clicked, this,
            &TFormMain::ButtonPauseUnpauseClick);
    connect(mSpeedControls->ParallelExecutionBox(), &QCheckBox::clicked, this,
            &TFormMain::CheckBoxParallelExecutionClick);
    connect(mSpeedControls->RefreshRateEdit(), &QLineEdit::textChanged, this,
            &TFormMain::LabeledEditVisualizerRefreshRateChange);
    for (int row = 0; row < g_count; ++row) {
        const auto granularity = static_cast<TGranularity>(row);
        const TSpeedControls::TSpeedRow& controls = mSpeedControls->Row(granularity);
        connect(controls.mTrackBar, &QSlider::valueChanged, this,
                [this, granularity] { TrackBarChange(granularity); });
        connect(controls.mEdit, &QLineEdit::textChanged, this,
                [this, granularity] { EditChange(granularity); });
        // An edit left empty shows the speed in use again.
        connect(controls.mEdit, &QLineEdit::editingFinished, this, [this, granularity] {
            QLineEdit* edit = mSpeedControls->Row(granularity).mEdit;
            if (!edit->hasAcceptableInput()) {
                edit->setText(QString::number(static_cast<int>(Throttle(granularity).Speed())));
            }
        });
        // A click (by mouse, or by keyboard, which the platform treats alike) chooses
        // the granularity.
        connect(controls.mRadioButton, &QRadioButton::clicked, this,
                [this, granularity] { RadioButtonMouseUp(granularity); });
    }
}

QDockWidget* TFormMain::AddDock(QWidget* ParaContent, const QString& ParaTitle,
                                const char* ParaName, bool ParaScrolls) {
    auto* dock = new QDockWidget(ParaTitle, this);
    dock->setObjectName(QLatin1String(ParaName));
    if (ParaScrolls) {
        // Controls keep their natural size; a dock made smaller than they need scrolls
        // rather than squeezing them, and the window fits any screen.
        auto* scroller = new QScrollArea;
        scroller->setObjectName(QLatin1String(ParaName) + QStringLiteral("Scroller"));
        scroller->setWidgetResizable(true);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidget(ParaContent);
        dock->setWidget(scroller);
    } else {
        dock->setWidget(ParaContent);
    }
    // The battle's keys work in a floating dock as in the window itself.
    dock->addActions(mBattleActions);
    mDocks.push_back(dock);
    return dock;
}

void TFormMain::CreateDocks() {
    setDockNestingEnabled(true);
    setDockOptions(dockOptions() | QMainWindow::AllowTabbedDocks | QMainWindow::GroupedDragging);
    AddDock(mWarriorListView, QStringLiteral("Warriors"), "DockWarriors", false);
    AddDock(mImageProcesses, QStringLiteral("Processes"), "DockProcesses", false);
    AddDock(mImagePSpace, QStringLiteral("P-space"), "DockPSpace", false);
    AddDock(mSteppingControls, QStringLiteral("Stepping"), "DockStepping", true);
    AddDock(mSpeedControls, QStringLiteral("Speed"), "DockSpeed", true);
    AddDock(mExecutionStatusView, QStringLiteral("Execution status"), "DockExecutionStatus", false);
    AddDock(mHistoryView, QStringLiteral("History"), "DockHistory", false);
    AddDock(mAudioPanel, QStringLiteral("Audio"), "DockAudio", true);
    AddDock(mPairResultsView, QStringLiteral("Pairs"), "DockPairs", false);
    AddDock(new TCoreLegend, QStringLiteral("Legend"), "DockLegend", true);
    for (QDockWidget* dock : mDocks) {
        mViewMenu->addAction(dock->toggleViewAction());
    }
    mViewMenu->addSeparator();
    NewCoreView();
    for (QDockWidget* dock : mDocks) {
        dock->show();
    }
    const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    ::ArrangeDocks(*this, Docks(),
                   shown != nullptr ? shown->availableGeometry().size() : QSize(1366, 768));
    mDefaultLayout = saveState(DockLayoutVersion);
}

TMainWindowDocks TFormMain::Docks() const {
    const auto dock = [this](const char* ParaName) {
        return findChild<QDockWidget*>(QLatin1String(ParaName));
    };
    TMainWindowDocks docks;
    docks.mWarriors = dock("DockWarriors");
    docks.mProcesses = dock("DockProcesses");
    docks.mPSpace = dock("DockPSpace");
    docks.mStepping = dock("DockStepping");
    docks.mSpeed = dock("DockSpeed");
    docks.mAudio = dock("DockAudio");
    docks.mStatus = dock("DockExecutionStatus");
    docks.mHistory = dock("DockHistory");
    docks.mPairs = dock("DockPairs");
    docks.mLegend = dock("DockLegend");
    const std::vector<TFormCoreView*> views = CoreViews();
    docks.mCoreView = views.empty() ? nullptr : CoreViewDock(views.front());
    return docks;
}

void TFormMain::CreateMenus() {
    QMenu* warriorMenu = menuBar()->addMenu(QStringLiteral("&Warrior"));
    mWarriorNew = warriorMenu->addAction(QStringLiteral("&New"), this, &TFormMain::WarriorNewClick);
    mWarriorNew->setObjectName(QStringLiteral("WarriorNew"));
    mWarriorNew->setShortcut(QKeySequence::New);
    mWarriorAddFromFiles = warriorMenu->addAction(QStringLiteral("&Add warriors from files…"), this,
                                                  &TFormMain::WarriorAddFromFilesClick);
    mWarriorAddFromFiles->setObjectName(QStringLiteral("WarriorAddFromFiles"));
    mWarriorAddFromFiles->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    mWarriorOpen =
        warriorMenu->addAction(QStringLiteral("&Open"), this, &TFormMain::WarriorOpenClick);
    mWarriorOpen->setObjectName(QStringLiteral("WarriorOpen"));
    mWarriorOpen->setShortcut(QKeySequence::Open);
    mWarriorDelete =
        warriorMenu->addAction(QStringLiteral("&Delete"), this, &TFormMain::WarriorDeleteClick);
    mWarriorDelete->setObjectName(QStringLiteral("WarriorDelete"));
    mWarriorDelete->setShortcut(QKeySequence::Delete);
    // Delete belongs to the list: elsewhere (a speed edit) it deletes text.
    mWarriorDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    warriorMenu->addSeparator();
    QAction* quit = warriorMenu->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* battleMenu = menuBar()->addMenu(QStringLiteral("&Battle"));
    QAction* startStop = battleMenu->addAction(QStringLiteral("&Start / Stop"), this, [this] {
        mSpeedControls->StartStopButton()->click();
    });
    startStop->setObjectName(QStringLiteral("MenuItemStartStop"));
    startStop->setShortcut(Qt::Key_F5);
    QAction* pause = battleMenu->addAction(QStringLiteral("&Pause / Continue"), this,
                                           [this] { mSpeedControls->PauseButton()->click(); });
    pause->setObjectName(QStringLiteral("MenuItemPauseContinue"));
    pause->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::Key_Space)});
    mBattleActions << startStop << pause;
    // The stepping keys work from every window of the program, the editors too.
    const auto addStep = [&](const QString& ParaText, const char* ParaName, Qt::Key ParaKey,
                             auto ParaStep) {
        QAction* step = battleMenu->addAction(ParaText, this, ParaStep);
        step->setObjectName(QLatin1String(ParaName));
        step->setShortcut(ParaKey);
        step->setShortcutContext(Qt::ApplicationShortcut);
    };
    battleMenu->addSeparator();
    addStep(QStringLiteral("Step one &action"), "MenuItemStepAction", Qt::Key_F11,
            [this] { StepOneAction(); });
    addStep(QStringLiteral("Step one p&rocess"), "MenuItemStepProcess", Qt::Key_F10,
            [this] { StepAt(g_warrior, 1); });
    addStep(QStringLiteral("Step one &cycle"), "MenuItemStepCycle", Qt::Key_F8,
            [this] { StepAt(g_cycle, 1); });
    battleMenu->addSeparator();
    mMenuItemBattleSettings = battleMenu->addAction(QStringLiteral("Battle se&ttings…"), this,
                                                    &TFormMain::MenuItemBattleSettingsClick);
    mMenuItemBattleSettings->setObjectName(QStringLiteral("MenuItemBattleSettings"));
    battleMenu->addSeparator();
    QAction* saveSetup = battleMenu->addAction(QStringLiteral("Sa&ve setup…"), this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Save the battle setup"), QString(),
            QStringLiteral("Battle setups (*.%1)").arg(QLatin1String(BattleSetupSuffix)));
        if (!path.isEmpty()) {
            SaveSetup(path);
        }
    });
    saveSetup->setObjectName(QStringLiteral("MenuItemSaveSetup"));
    QAction* loadSetup = battleMenu->addAction(QStringLiteral("&Load setup…"), this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QStringLiteral("Load a battle setup"), QString(),
                                         QStringLiteral("Battle setups (*.%1);;All files (*)")
                                             .arg(QLatin1String(BattleSetupSuffix)));
        if (!path.isEmpty()) {
            LoadSetup(path);
        }
    });
    loadSetup->setObjectName(QStringLiteral("MenuItemLoadSetup"));

    QMenu* formsMenu = menuBar()->addMenu(QStringLiteral("&Forms"));
    mMenuItemCoreView =
        formsMenu->addAction(QStringLiteral("&Core View"), this, &TFormMain::MenuItemCoreViewClick);
    mMenuItemCoreView->setObjectName(QStringLiteral("MenuItemCoreView"));

    mViewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    mViewMenu->setObjectName(QStringLiteral("MenuView"));
    QAction* reset =
        mViewMenu->addAction(QStringLiteral("&Reset layout"), this, &TFormMain::ResetLayout);
    reset->setObjectName(QStringLiteral("MenuItemResetLayout"));
    mViewMenu->addSeparator();

    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = helpMenu->addAction(QStringLiteral("&About Quorvane"), this,
                                         &TFormMain::MenuItemAboutClick);
    about->setObjectName(QStringLiteral("MenuItemAbout"));

    mPopupMenuWarriors = new QMenu(this);
    mPopupMenuWarriors->addAction(mWarriorNew);
    mPopupMenuWarriors->addAction(mWarriorAddFromFiles);
    mPopupMenuWarriors->addAction(mWarriorOpen);
    mPopupMenuWarriors->addAction(mWarriorDelete);
}

// ------------------------------------------------------------------- layout

void TFormMain::showEvent(QShowEvent* ParaEvent) {
    if (!mPlacedOnScreen) {
        mPlacedOnScreen = true;
        FitOntoScreen();
        // Docks a restored layout floats were put on the screen before the window:
        // once it is there, they come on top of it again.
        if (mLayoutRestored) {
            QTimer::singleShot(0, this, &TFormMain::WatchDockRoom);
        }
        QTimer::singleShot(0, this, [this] {
            for (QDockWidget* dock : findChildren<QDockWidget*>()) {
                if (dock->isFloating() && dock->isVisible()) {
                    dock->raise();
                }
            }
        });
    }
    QMainWindow::showEvent(ParaEvent);
}

void TFormMain::FitOntoScreen() {
    QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
    const bool offScreen = screen == nullptr;
    if (offScreen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // Room for the window frame, which is not known before the window is shown.
    const QSize frame(16, 40);
    if (!mLayoutRestored) {
        // As large as the screen allows: the docks around the picture use it all.
        resize(
            (available.size() - frame).expandedTo(minimumSizeHint()).boundedTo(available.size()));
    }
    if (!mLayoutRestored || offScreen || !available.contains(frameGeometry())) {
        // Centred the first time, and whenever the window would not be whole on screen.
        QRect placed(QPoint(), size() + frame);
        placed.moveCenter(available.center());
        placed.moveTopLeft(QPoint(std::max(placed.left(), available.left()),
                                  std::max(placed.top(), available.top())));
        move(placed.topLeft());
    }
    if (!mLayoutRestored) {
        // Once the window has its size, the docks get theirs.
        QTimer::singleShot(0, this, &TFormMain::SizeDocks);
    }
}

void TFormMain::SizeDocks() {
    const TMainWindowDocks docks = Docks();
    TDockContentSizes sizes;
    // Eight rows of the list: a full hill's worth of a small tournament.
    const int rows = 8;
    sizes.mListHeight = mWarriorListView->header()->sizeHint().height() +
                        rows * mWarriorListView->fontMetrics().lineSpacing() + 16;
    sizes.mListWidth = mWarriorListView->header()->length();
    sizes.mStepping = mSteppingControls->sizeHint();
    sizes.mSpeed = mSpeedControls->sizeHint();
    sizes.mAudioWidth = mAudioPanel->sizeHint().width();
    sizes.mStatus = mExecutionStatusView->sizeHint();
    sizes.mHistoryHeight = 14 * mHistoryView->fontMetrics().lineSpacing();
    if (docks.mCoreView != nullptr) {
        sizes.mCoreViewWidth = docks.mCoreView->widget()->minimumSizeHint().width();
    }
    ::SizeDocks(*this, docks, sizes);
    // The sizes asked for are given when the layout next runs.
    QTimer::singleShot(0, this, &TFormMain::WatchDockRoom);
}

void TFormMain::WatchDockRoom() {
    if (mDockRoom == nullptr) {
        mDockRoom = new TDockRoom(*this);
    }
    mDockRoom->Clear();
    const TMainWindowDocks docks = Docks();
    mDockRoom->Watch(docks.mWarriors, Qt::Vertical);
    mDockRoom->Watch(docks.mStepping, Qt::Vertical);
    mDockRoom->Watch(docks.mCoreView, Qt::Horizontal);
}

void TFormMain::resizeEvent(QResizeEvent* ParaEvent) {
    QMainWindow::resizeEvent(ParaEvent);
    if (mDockRoom != nullptr) {
        mDockRoom->WindowResized();
    }
}

void TFormMain::RestoreLayout() {
    const TWindowLayout layout = ReadWindowLayout(SettingsFilePath());
    if (!layout.mStored) {
        return;
    }
    while (static_cast<int>(mCoreViews.size()) < layout.mCoreViews) {
        NewCoreView();
    }
    const bool geometry = restoreGeometry(layout.mGeometry);
    const bool state = restoreState(layout.mState, DockLayoutVersion);
    mLayoutRestored = geometry && state;
    // The views a restored state left closed do not steer anything.
    const std::vector<TFormCoreView*> open = CoreViews();
    mActiveFormCoreView = open.empty() ? nullptr : open.back();
}

void TFormMain::SaveLayout() {
    TWindowLayout layout;
    layout.mGeometry = saveGeometry();
    layout.mState = saveState(DockLayoutVersion);
    layout.mCoreViews = static_cast<int>(mCoreViews.size());
    if (!WriteWindowLayout(SettingsFilePath(), layout)) {
        statusBar()->showMessage(QStringLiteral("The window's layout could not be saved to %1")
                                     .arg(QDir::toNativeSeparators(SettingsFilePath())),
                                 SettingsMessageMilliseconds);
    }
}

void TFormMain::ResetLayout() {
    restoreState(mDefaultLayout, DockLayoutVersion);
    SizeDocks();
}

void TFormMain::closeEvent(QCloseEvent* ParaEvent) {
    // Unsaved source is asked about first; a Cancel keeps the program open.
    for (std::int32_t index = 0; index < mGUIWarriorManager->WarriorCount(); ++index) {
        TFormEditorMain* editor = mGUIWarriorManager->GetWarrior(index)->Editor();
        if (editor->IsModified() && !editor->ConfirmDiscardChanges()) {
            ParaEvent->ignore();
            return;
        }
    }
    SaveLayout();
    // The editors go with the main window, so that closing it ends the program.
    for (std::int32_t index = 0; index < mGUIWarriorManager->WarriorCount(); ++index) {
        mGUIWarriorManager->GetWarrior(index)->Editor()->hide();
    }
    QMainWindow::closeEvent(ParaEvent);
}

// ------------------------------------------------------------------- Core Views

TFormCoreView* TFormMain::NewCoreView() {
    auto* view = new TFormCoreView(nullptr, mSimulator.get());
    const int number = static_cast<int>(mCoreViews.size()) + 1;
    view->setObjectName(QStringLiteral("CoreView%1").arg(number));
    auto* dock = new QDockWidget(QStringLiteral("Core View %1").arg(number), this);
    dock->setObjectName(QStringLiteral("DockCoreView%1").arg(number));
    dock->setWidget(view);
    dock->addActions(mBattleActions);
    // Beside the newest Core View still open, or at the top of the right-hand column.
    const std::vector<TFormCoreView*> open = CoreViews();
    QDockWidget* beside = open.empty() ? nullptr : CoreViewDock(open.back());
    if (beside != nullptr && !beside->isFloating()) {
        splitDockWidget(beside, dock, Qt::Horizontal);
        dock->show();
    } else {
        addDockWidget(Qt::RightDockWidgetArea, dock);
        dock->show();
        // Added below the other docks of the column, it gets half of it to list in.
        if (isVisible()) {
            resizeDocks({dock}, {height() / 2}, Qt::Vertical);
        }
    }
    connect(view, &TFormCoreView::Activated, this,
            [this](TFormCoreView* ParaView) { SetActiveFormCoreView(ParaView); });
    connect(view, &TFormCoreView::RangeChanged, this, &TFormMain::CoreViewRangeChanged);
    // A breakpoint set or cleared shows in the picture and the other views at once.
    connect(view, &TFormCoreView::BreakpointsChanged, this, &TFormMain::CoreViewRangeChanged);
    connect(dock->toggleViewAction(), &QAction::toggled, this,
            [this, view](bool ParaOpen) { CoreViewClosedOrOpened(view, ParaOpen); });
    mViewMenu->addAction(dock->toggleViewAction());
    mCoreViews.emplace_back(view);
    // The newest view is the one the picture steers, focused or not.
    mActiveFormCoreView = view;
    return view;
}

TFormCoreView* TFormMain::ActiveFormCoreView() const {
    return mActiveFormCoreView.data();
}

void TFormMain::SetActiveFormCoreView(TFormCoreView* ParaView) {
    mActiveFormCoreView = ParaView;
}

QDockWidget* TFormMain::CoreViewDock(const TFormCoreView* ParaView) const {
    return ParaView != nullptr ? qobject_cast<QDockWidget*>(ParaView->parentWidget()) : nullptr;
}

std::vector<TFormCoreView*> TFormMain::CoreViews() const {
    std::vector<TFormCoreView*> views;
    for (const QPointer<TFormCoreView>& view : mCoreViews) {
        QDockWidget* dock = CoreViewDock(view.data());
        // Closed is hidden by the user (or by a restored layout), not merely behind
        // another dock's tab.
        if (dock != nullptr && !dock->isHidden()) {
            views.push_back(view.data());
        }
    }
    return views;
}

void TFormMain::CoreViewClosedOrOpened(TFormCoreView* ParaView, bool ParaOpen) {
    if (mClosingDown) {
        return;
    }
    if (ParaOpen) {
        ParaView->ApplySimulatorSettings();
        mActiveFormCoreView = ParaView;
    } else if (mActiveFormCoreView == ParaView) {
        // Clicks in the picture steer the most recently made view still open.
        const std::vector<TFormCoreView*> open = CoreViews();
        mActiveFormCoreView = open.empty() ? nullptr : open.back();
    }
    RedrawWhileIdle();
}

void TFormMain::MenuItemCoreViewClick() {
    // A closed Core View comes back before a new one is made.
    for (const QPointer<TFormCoreView>& view : mCoreViews) {
        QDockWidget* dock = CoreViewDock(view.data());
        if (dock != nullptr && dock->isHidden()) {
            dock->show();
            dock->raise();
            mActiveFormCoreView = view.data();
            RedrawWhileIdle();
            return;
        }
    }
    TFormCoreView* view = NewCoreView();
    CoreViewDock(view)->raise();
    RedrawWhileIdle();
}

void TFormMain::RedrawWhileIdle() {
    // While a battle runs the tick redraws everything anyway.
    if (mTimerVisualization != nullptr && !VisualizationTimerActive()) {
        TimerVisualizationTimer();
    }
}

void TFormMain::CoreViewRangeChanged() {
    RedrawWhileIdle();
}

void TFormMain::SteerActiveCoreView(int ParaX, int ParaY) {
    if (mActiveFormCoreView.isNull()) {
        return;
    }
    const std::int32_t cell = mFrameVisualizer.GetCoreIndex(ParaX, ParaY);
    // Moving the view by hand ends following the step.
    mActiveFormCoreView->SetFollowing(false);
    mActiveFormCoreView->SetCellRangeStart(cell);
    mActiveFormCoreView->SetCellRangeStop(cell + mActiveFormCoreView->MaxCellCount());
    RedrawWhileIdle();
}

bool TFormMain::eventFilter(QObject* ParaWatched, QEvent* ParaEvent) {
    if (ParaWatched == mPixelMapControlCore && ParaEvent->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(ParaEvent);
        const QPoint at = mPixelMapControlCore->MapToPicture(help->pos());
        QToolTip::showText(help->globalPos(), CellToolTip(at.x(), at.y()), mPixelMapControlCore);
        return true;
    }
    return QMainWindow::eventFilter(ParaWatched, ParaEvent);
}

QString TFormMain::CellToolTip(int ParaX, int ParaY) {
    const QString hint = QStringLiteral("Click or drag to move the most recent Core View.");
    const std::int32_t cell = mFrameVisualizer.GetCoreIndex(ParaX, ParaY);
    if (cell < 0 || cell >= mFrameVisualizer.CoreSize()) {
        return hint;
    }
    QString text = QStringLiteral("Cell %1").arg(cell);
    mSimulator->Lock();
    const bool held = mSimulator->CoreSize() == mFrameVisualizer.CoreSize();
    const Tinstruction instruction = held ? mSimulator->GetCoreInstruction(cell) : Tinstruction{};
    mSimulator->UnLock();
    if (held) {
        text += QStringLiteral(": %1").arg(InstructionText(cell, instruction));
    }
    const auto index = static_cast<std::size_t>(cell);
    const auto owner = static_cast<std::uint8_t>(mFrameVisualizer.CellWarriorIndexData()[index]);
    const auto kind =
        static_cast<std::uint8_t>(mFrameVisualizer.CellOperationTypeData()[index] & 0x7Fu);
    static const char* const kinds[] = {"touched", "read",        "loaded",     "executed",
                                        "written", "decremented", "incremented"};
    if (owner == TSimulatorCoreVisualizer::NoWarrior || owner >= mFrameVisualizer.WarriorCount() ||
        kind == scv_cot_none || static_cast<std::size_t>(kind) >= std::size(kinds)) {
        text += QStringLiteral("\nNo warrior has touched it.");
    } else {
        const QString name = WarriorName(owner);
        text += QStringLiteral("\nLast %1 by warrior %2%3")
                    .arg(QLatin1String(kinds[kind]))
                    .arg(owner + 1)
                    .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name));
    }
    return text + QStringLiteral("\n") + hint;
}

void TFormMain::PixelMapControlCoreMouseDown(int ParaX, int ParaY) {
    mMouseDownX = ParaX;
    mMouseDownY = ParaY;
    mMouseDown = true;
    SteerActiveCoreView(mMouseDownX, mMouseDownY);
}

void TFormMain::PixelMapControlCoreMouseMove(int ParaX, int ParaY) {
    if (!mMouseDown || mActiveFormCoreView.isNull()) {
        return;
    }
    mMouseDownX = ParaX;
    mMouseDownY = ParaY;
    SteerActiveCoreView(mMouseDownX, mMouseDownY);
}

void TFormMain::PixelMapControlCoreMouseUp(int ParaX, int ParaY) {
    mMouseUpX = ParaX;
    mMouseUpY = ParaY;
    mMouseDown = false;
    SteerActiveCoreView(mMouseDownX, mMouseDownY);
}

void TFormMain::LayOutCorePicture() {
    FitCorePicture(mFrameVisualizer, mPixelMapControlCore->width(), mPixelMapControlCore->height());
    RedrawWhileIdle();
}

// ------------------------------------------------------------------- speed controls

TSpeedThrottle& TFormMain::Throttle(TGranularity ParaGranularity) {
    switch (ParaGranularity) {
    case g_action:
        return mSimulator->ActionThrottle();
    case g_warrior:
        return mSimulator->WarriorThrottle();
    case g_process:
        return mSimulator->ProcessThrottle();
    case g_round:
        return mSimulator->RoundThrottle();
    case g_cycle:
    case g_count:
        break;
    }
    return mSimulator->CycleThrottle();
}

void TFormMain::ActivateThrottle(TGranularity ParaGranularity) {
    for (TGranularity granularity : {g_action, g_warrior, g_process, g_cycle, g_round}) {
        Throttle(granularity).SetEnabled(granularity == ParaGranularity);
    }
}

void TFormMain::UnCheckAutomaticExecutionRadioButtons() {
    mSpeedControls->UnCheckAll();
}

void TFormMain::TrackBarChange(TGranularity ParaGranularity) {
    if (mChangingSpeedSettings) {
        return;
    }
    mChangingSpeedSettings = true;
    const TSpeedControls::TSpeedRow& row = mSpeedControls->Row(ParaGranularity);
    const int position = row.mTrackBar->value();
    row.mEdit->setText(QString::number(position));
    Throttle(ParaGranularity).SetSpeed(position);
    mChangingSpeedSettings = false;
}

void TFormMain::EditChange(TGranularity ParaGranularity) {
    if (mChangingSpeedSettings) {
        return;
    }
    mChangingSpeedSettings = true;
    const TSpeedControls::TSpeedRow& row = mSpeedControls->Row(ParaGranularity);
    if (const std::optional<double> value =
            TNumberFieldRule::Of(row.mEdit)->Accept(row.mEdit->text())) {
        // The trackbar keeps to its range; the speed takes the typed value as it is.
        row.mTrackBar->setValue(static_cast<int>(*value));
        Throttle(ParaGranularity).SetSpeed(*value);
    }
    mChangingSpeedSettings = false;
}

void TFormMain::RadioButtonMouseUp(TGranularity ParaGranularity) {
    if (!mSpeedControls->Row(ParaGranularity).mRadioButton->isChecked()) {
        return;
    }
    if (mPaused) {
        // Chosen for when the battle continues; the pause and any stepping stand.
        return;
    }
    ActivateThrottle(ParaGranularity);
    EditChange(ParaGranularity);
}

void TFormMain::RestoreChosenSpeed() {
    const TGranularity chosen = mSpeedControls->ChosenGranularity();
    ActivateThrottle(chosen);
    Throttle(chosen).SetSpeed(mSpeedControls->RowSpeed(chosen));
}

void TFormMain::SetPaused(bool ParaPaused) {
    mPaused = ParaPaused;
    mSpeedControls->PauseButton()->setText(ParaPaused ? QStringLiteral("Continue")
                                                      : QStringLiteral("Pause"));
}

void TFormMain::CheckBoxParallelExecutionClick() {
    mSimulator->SetParallelExecution(mSpeedControls->ParallelExecutionBox()->isChecked());
}

// ------------------------------------------------------------------- stepping

void TFormMain::ButtonManualCyclesClick() {
    auto* button = qobject_cast<QPushButton*>(sender());
    if (button == nullptr) {
        return;
    }
    StepAt(g_cycle, button->property("tag").toInt());
}

bool TFormMain::StepQuantity(TGranularity ParaGranularity, int ParaTag,
                             double& ParaQuantity) const {
    ParaQuantity = 0;
    if (ParaTag > 0) {
        ParaQuantity = ParaTag;
        return true;
    }
    if (ParaTag == CustomStepTag) {
        const QLineEdit* edit = mSteppingControls->CustomCountEdit(ParaGranularity);
        if (edit == nullptr) {
            return false;
        }
        const std::optional<double> count = TNumberFieldRule::Of(edit)->Accept(edit->text());
        ParaQuantity = count.value_or(0);
        return count.has_value();
    }
    return ParaTag == AllStepTag;
}

void TFormMain::StepAt(TGranularity ParaGranularity, int ParaTag) {
    double quantity = 0;
    if (!StepQuantity(ParaGranularity, ParaTag, quantity)) {
        // A count the box refuses steps nothing; the box says why and shows its last.
        if (QLineEdit* edit = mSteppingControls->CustomCountEdit(ParaGranularity);
            ParaTag == CustomStepTag && edit != nullptr) {
            TNumberFieldRule::Of(edit)->Settle();
        }
        return;
    }
    if (!mRunning) {
        // A step while no battle runs starts one and holds it at its first gate of
        // this granularity, the way a debugger stops at a program's entry; with
        // nothing to run it says why, as Start does.
        const QString refusal = StartRefusal();
        if (!refusal.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Step"), refusal);
            return;
        }
        HoldAt(ParaGranularity, [](TSpeedThrottle&) {});
        StartBattle();
        return;
    }
    HoldAt(ParaGranularity, [ParaGranularity, ParaTag, quantity](TSpeedThrottle& ParaThrottle) {
        if (ParaGranularity == g_cycle) {
            // Cycles keep to the round: the throttle lowers a count to its cap, and the
            // round's start empties it; "All" is as much as it holds, the rest of the
            // round.
            ParaThrottle.SetQuantity(
                ParaTag == AllStepTag ? ParaThrottle.MaximumExtractionQuantity() : quantity);
        } else if (ParaTag == AllStepTag) {
            ParaThrottle.GrantUntilReset();
        } else {
            ParaThrottle.Grant(quantity);
        }
    });
    // Counted rounds end held before the next round's first step (FinishRoundStep).
    mRoundStepPending = ParaGranularity == g_round && ParaTag != AllStepTag;
    mSimulator->ContinueFromBreakpoint();
}

void TFormMain::HoldAt(TGranularity ParaGranularity,
                       const std::function<void(TSpeedThrottle&)>& ParaGrant) {
    // Stepping holds the battle: every throttle is paused except the one of the
    // granularity stepped, which runs at speed 0 and grants only what is asked for.
    // The chosen granularity and speed stay ticked for Continue.
    mRoundStepPending = false;
    mRoundStepLeftRound = -1;
    TSpeedThrottle& throttle = Throttle(ParaGranularity);
    mSimulator->Pause();
    // The grant stands before the other throttles let go: a worker slipping through
    // a gate just disabled then spends the new grant on the unit under way, as it
    // should, rather than finishing that unit for free.
    throttle.SetEnabled(true);
    throttle.SetSpeed(0);
    throttle.SetPaused(false);
    ParaGrant(throttle);
    ActivateThrottle(ParaGranularity);
    WakeThrottles();
    SetPaused(true);
}

void TFormMain::WakeThrottles() {
    // A worker asleep at a gate would finish its sleep (up to a second) before it
    // looks again at a gate just disabled or a stop; writing the waiting time wakes it
    // at once.
    for (TGranularity granularity : {g_action, g_warrior, g_process, g_cycle, g_round}) {
        TSpeedThrottle& throttle = Throttle(granularity);
        throttle.SetMaximumWaitingTime(throttle.MaximumWaitingTime());
    }
}

void TFormMain::FinishRoundStep() {
    if (!mRoundStepPending) {
        return;
    }
    TSpeedThrottle& rounds = Throttle(g_round);
    if (!mRunning || !rounds.Enabled() || rounds.Speed() != 0.0) {
        mRoundStepPending = false; // ended by a stop, Continue or another step
        return;
    }
    if (rounds.Quantity() >= 1.0) {
        return; // rounds still to run
    }
    // The worker waits at the next round's gate, the last round's end still in the
    // core. Held at that round's first cycle instead, it places the warriors first:
    // the next step shown is then the one that really comes.
    mSimulator->Lock();
    const std::int32_t over = mSimulator->Round();
    mSimulator->UnLock();
    HoldAt(g_cycle, [](TSpeedThrottle&) {});
    mRoundStepLeftRound = over;
}

// The action the step about to run holds before; addressing A between steps.
TStepAction TFormMain::NextAction() {
    mSimulator->Lock();
    const TStepPreview next = mSimulator->PreviewStep();
    mSimulator->UnLock();
    return next.mWarrior >= 0 ? next.mNextAction : sa_addressing_a;
}

void TFormMain::StepToAction(TStepAction ParaAction) {
    if (!mRunning) {
        StepAt(g_action, 1);
        return;
    }
    // Up to and including the action asked for: from before addressing B, the
    // "Operation" button takes two actions and "Addressing A" three.
    const int from = NextAction();
    StepAt(g_action, (static_cast<int>(ParaAction) - from + 3) % 3 + 1);
}

void TFormMain::StepOneAction() {
    StepToAction(mRunning ? NextAction() : sa_addressing_a);
}

// ------------------------------------------------------------------- settings

void TFormMain::RestoreBattleSettings() {
    const QStringList problems = ReadBattleSettings(BattleSettingsFilePath(), *mSimulatorSettings);
    if (!problems.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("Settings file %1: %2")
                                     .arg(QDir::toNativeSeparators(BattleSettingsFilePath()),
                                          problems.join(QLatin1Char(' '))),
                                 SettingsMessageMilliseconds);
    }
}

std::vector<TSettingsWarrior> TFormMain::CompiledWarriorLengths() const {
    std::vector<TSettingsWarrior> warriors;
    for (std::int32_t index = 0; index < mGUIWarriorManager->WarriorCount(); ++index) {
        const TGUIWarrior& entry = *mGUIWarriorManager->GetWarrior(index);
        const bool compiled = entry.Editor()->HasCompiledWarrior();
        const TRedcodeWarrior& warrior = CompiledWarrior(entry);
        // One not compiled still needs its place in the core; its length is unknown.
        warriors.push_back({compiled ? warrior.Name() : WarriorDisplayName(index).toStdString(),
                            compiled ? warrior.Size() : 0});
    }
    return warriors;
}

void TFormMain::MenuItemBattleSettingsClick() {
    if (mRunning) {
        return; // the worker reads the settings while a battle runs
    }
    TBattleSettingsDialog dialog(*mSimulatorSettings, this);
    dialog.SetListedWarriors(CompiledWarriorLengths());
    if (dialog.exec() != QDialog::Accepted || mRunning) {
        return;
    }
    dialog.ApplyTo(*mSimulatorSettings);
    mGUIWarriorManager->RecompileAll(*mSimulatorSettings);
    ForgetLastBattle();
    if (!WriteBattleSettings(BattleSettingsFilePath(), *mSimulatorSettings)) {
        statusBar()->showMessage(QStringLiteral("The battle settings could not be saved to %1")
                                     .arg(QDir::toNativeSeparators(BattleSettingsFilePath())),
                                 SettingsMessageMilliseconds);
    }
    ApplySettingsToViews();
}

void TFormMain::ForgetLastBattle() {
    // The last battle was fought under other settings: its picture, status, scores and
    // processes are no longer about anything the list can run.
    mBattleRoster.Clear();
    mBattleOver = false;
    mBattleFrame.Restart(0);
    mSimulatorCoreVisualizer->Reset();
    mImageProcesses->Restart({}, mSimulatorSettings->MaxCycles(),
                             mSimulatorSettings->MaxProcesses());
    mImagePSpace->Restart({}, mSimulatorSettings->CoreSize());
    statusBar()->clearMessage();
    RefreshWarriorListView();
}

void TFormMain::ApplySettingsToViews() {
    const std::int32_t coreSize = mSimulatorSettings->CoreSize();
    for (TSimulatorCoreVisualizer* visualizer :
         {mSimulatorCoreVisualizer.get(), &mFrameVisualizer}) {
        visualizer->SetCoreSize(coreSize);
    }
    // Before the first battle the picture shows the empty core, not a grey box.
    if (mFrameVisualizer.WarriorCount() < 1) {
        mFrameVisualizer.SetWarriorCount(1);
    }
    mFrameVisualizer.Reset();
    mStatusFormatter->SetCoreSize(coreSize);
    for (const QPointer<TFormCoreView>& view : mCoreViews) {
        if (!view.isNull()) {
            view->ApplySimulatorSettings();
        }
    }
    mImageProcesses->SetMaxCycles(mSimulatorSettings->MaxCycles());
    LayOutCorePicture();
    ShowSettingsSummary();
}

void TFormMain::ShowSettingsSummary() {
    const TsimulatorSettings& settings = *mSimulatorSettings;
    mSettingsSummary->setText(QStringLiteral("Core %1 cells, %2 rounds of %3 cycles, %4")
                                  .arg(settings.CoreSize())
                                  .arg(settings.MaxRounds())
                                  .arg(settings.MaxCycles())
                                  .arg(DuelOrMulti(settings.BattleType())));
}

void TFormMain::MenuItemAboutClick() {
    QMessageBox::about(
        this, QStringLiteral("About Quorvane"),
        QStringLiteral("<b>Quorvane</b> %1<br>A simulator for Core War: write Redcode warriors, "
                       "watch their battles cell by cell, slow them down, step them and "
                       "listen to them.")
            .arg(QLatin1String(QuorvaneVersion())));
}

// ------------------------------------------------------------------- battle control

void TFormMain::ButtonStartStopClick() {
    if (mRunning) {
        StopBattle();
        return;
    }
    // A battle started by Start runs at the chosen speed, whatever held the last one.
    SetPaused(false);
    RestoreChosenSpeed();
    mSimulator->UnPause();
    StartBattle();
}

QString TFormMain::WarriorDisplayName(std::int32_t ParaIndex) const {
    const TGUIWarrior* entry = mGUIWarriorManager->GetWarrior(ParaIndex);
    if (entry == nullptr) {
        return QString();
    }
    const QString fileName = entry->Editor()->CurrentFileName();
    if (!fileName.isEmpty()) {
        return QFileInfo(fileName).fileName();
    }
    return QStringLiteral("warrior %1").arg(ParaIndex + 1);
}

QString TFormMain::WarriorName(std::int32_t ParaRosterIndex) const {
    // The battle's warrior, as it was at Start: what was compiled since is not fighting.
    const TRedcodeWarrior* fought = mBattleRoster.Warrior(ParaRosterIndex);
    return fought != nullptr ? Latin1(fought->Name()) : QString();
}

QString TFormMain::StartRefusal() const {
    const std::int32_t count = mGUIWarriorManager->WarriorCount();
    if (count == 0) {
        return QStringLiteral("Nothing to run: %1.").arg(QLatin1String(NothingToRun));
    }
    // Every warrior that cannot fight, each with its own cause: a failed ;assert is the
    // battle settings' doing, not the source's.
    QStringList notCompiled;
    for (std::int32_t index = 0; index < count; ++index) {
        const TFormEditorMain* editor = mGUIWarriorManager->GetWarrior(index)->Editor();
        if (editor->HasCompiledWarrior()) {
            continue;
        }
        const QString reason = editor->NotCompiledReason();
        const QString remedy =
            reason.contains(QStringLiteral("assertion failed"))
                ? QStringLiteral("Its ;assert does not hold for the battle settings in force: "
                                 "change them (Battle settings…) or the assertion.")
                : QStringLiteral("Compile it in its editor first.");
        notCompiled << QStringLiteral("Warrior %1 (%2) is not compiled: %3. %4")
                           .arg(index + 1)
                           .arg(WarriorDisplayName(index), reason, remedy);
    }
    if (!notCompiled.isEmpty()) {
        return notCompiled.join(QLatin1Char('\n'));
    }
    QString reason;
    CheckWarriorsFit(reason);
    return reason;
}

bool TFormMain::CheckWarriorsFit(QString& ParaReason) const {
    std::string settingsProblem;
    if (!mSimulatorSettings->IsValid(&settingsProblem)) {
        ParaReason = QString::fromStdString(settingsProblem);
        return false;
    }
    QStringList faults;
    for (const std::string& fault :
         SettingsFitFaults(*mSimulatorSettings, CompiledWarriorLengths())) {
        faults << QString::fromStdString(fault);
    }
    ParaReason = faults.join(QLatin1Char('\n'));
    return faults.isEmpty();
}

void TFormMain::BuildBattleWarriors() {
    TSimulatorBattle& battle = mSimulator->Battle();
    battle.Reset();
    // Until the worker begins the series, nothing of the last one is read as this one's.
    mSimulator->ClearBattleResults();
    battle.ClearScores();
    const std::int32_t coreSize = mSimulatorSettings->CoreSize();
    std::vector<TRedcodeWarrior> roster;
    for (std::int32_t index = 0; index < mGUIWarriorManager->WarriorCount(); ++index) {
        const TGUIWarrior& entry = *mGUIWarriorManager->GetWarrior(index);
        const TRedcodeWarrior& compiled = CompiledWarrior(entry);
        // Codes and numbers out of range are folded back, never copied into the core.
        TSimulatorWarrior& fighter = *battle.AddWarrior(*mSimulatorSettings);
        PackRedcodeWarrior(compiled, fighter, coreSize);
        // Warriors of the same PIN share their P-space, as in quorvane-battle.
        fighter.SetPSpacePin(compiled.PSpacePin());
        roster.push_back(compiled);
    }
    mBattleRoster.Start(std::move(roster));
}

void TFormMain::SetUpVisualizer() {
    const std::int32_t count = mGUIWarriorManager->WarriorCount();
    std::vector<TColor> colors;
    for (std::int32_t index = 0; index < count; ++index) {
        colors.push_back(
            WarriorDisplayColor(index, mGUIWarriorManager->GetWarrior(index)->Color()));
    }
    // The simulator marks one visualizer; every tick copies its marks into the other,
    // which draws the frame after the lock is released. Both are set up alike.
    for (TSimulatorCoreVisualizer* visualizer :
         {mSimulatorCoreVisualizer.get(), &mFrameVisualizer}) {
        visualizer->SetCoreSize(mSimulatorSettings->CoreSize());
        visualizer->SetWarriorCount(count);
        for (std::int32_t index = 0; index < count; ++index) {
            visualizer->SetWarriorColor(index, colors[static_cast<std::size_t>(index)]);
        }
    }
    // Only the frame is drawn; the simulator's visualizer keeps the marks alone.
    LayOutCorePicture();
    mStatusFormatter->SetCoreSize(mSimulatorSettings->CoreSize());
    for (TFormCoreView* view : CoreViews()) {
        view->ApplySimulatorSettings();
    }
    mSimulatorCoreVisualizer->Reset();
    mFrameVisualizer.Reset();
    mBattleFrame.Restart(count);

    mImageProcesses->Restart(colors, mSimulatorSettings->MaxCycles(),
                             mSimulatorSettings->MaxProcesses());
    mImagePSpace->Restart(colors, mSimulatorSettings->CoreSize());
}

void TFormMain::StartBattle() {
    const QString refusal = StartRefusal();
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Start"), refusal);
        return;
    }
    mRunning = true;
    mBattleOver = false;
    mSpeedControls->StartStopButton()->setText(QStringLiteral("Stop"));
    mMenuItemBattleSettings->setEnabled(false);
    // What the last battle's breakpoint said is not about this one.
    statusBar()->clearMessage();
    BuildBattleWarriors();
    SetUpVisualizer();
    RefreshWarriorListView();
    mWarriorListView->ClearScores();
    TimerVisualizationTimer();
    emit BattleStarting();
    mSimulator->Start();
    SetVisualizationTimerEnabled(true);
}

void TFormMain::StopBattle() {
    emit BattleStopping();
    mSimulator->Stop();
    WakeThrottles();
    mSimulator->WaitForDone();
    BattleOver();
    // A breakpoint's line was about the battle that is gone.
    statusBar()->clearMessage();
}

void TFormMain::BattleOver() {
    mRunning = false;
    mBattleOver = true;
    mSpeedControls->StartStopButton()->setText(QStringLiteral("Start"));
    mMenuItemBattleSettings->setEnabled(true);
    // Nothing is held once the battle is over: the next Start runs, and the button
    // offers to pause it.
    mRoundStepPending = false;
    mRoundStepLeftRound = -1;
    mSimulator->UnPause();
    RestoreChosenSpeed();
    SetPaused(false);
    SetVisualizationTimerEnabled(false);
    TimerVisualizationTimer();
    ClearBattleBreakpoints();
    // The rows name the warriors as compiled now, no longer the battle's; the results
    // of the rounds that ended stay beside them, after Stop too.
    RefreshWarriorListView();
    ReportRefusal();
}

void TFormMain::ButtonPauseUnpauseClick() {
    if (!mRunning) {
        return;
    }
    if (!mPaused) {
        mSimulator->Pause();
        SetPaused(true);
    } else {
        // Stepping may have left another throttle in charge: the chosen granularity
        // and speed take over again, also after a breakpoint.
        mRoundStepPending = false;
        mRoundStepLeftRound = -1;
        RestoreChosenSpeed();
        mSimulator->UnPause();
        mSimulator->ContinueFromBreakpoint();
        SetPaused(false);
    }
}

void TFormMain::Timer1Timer() {
    FinishRoundStep();
    if (!mRunning || !mSimulator->WaitForDone(0)) {
        return;
    }
    BattleOver();
}

void TFormMain::ReportRefusal() {
    // A series the simulator would not run ends at once; say why instead of showing
    // an empty battle.
    const std::string refusal = mSimulator->RefusalReason();
    if (!refusal.empty()) {
        QMessageBox::warning(
            this, QStringLiteral("Start"),
            QStringLiteral("The battle was not run: %1").arg(QString::fromStdString(refusal)));
    }
}

// ------------------------------------------------------------------- drawing

void TFormMain::TimerVisualizationTimer() {
    if (mDrawing) {
        return;
    }
    mDrawing = true;
    FinishRoundStep();
    // Everything that reads the battle happens under one short hold of the lock;
    // drawing text and repainting follow after it, from copies.
    mSimulator->Lock();
    CaptureFrame();
    mSimulator->UnLock();
    ShowFrame();
    mDrawing = false;
}

void TFormMain::CaptureFrame() {
    CaptureCoreMarks();
    DrawCoreViews();
    TBattleFrame::TView view;
    view.mBattleOver = mBattleOver;
    // Below the cycle level, or held, the step about to run is what the user follows.
    const TGranularity chosen = mSpeedControls->ChosenGranularity();
    view.mShowNextStep =
        chosen == g_action || chosen == g_warrior || chosen == g_process || mPaused;
    view.mRoundLeft = mRoundStepLeftRound;
    view.mMaxCycles = mSimulatorSettings->MaxCycles();
    view.mMaxRounds = mSimulatorSettings->MaxRounds();
    mBattleFrame.Capture(*mSimulator, view);
    // Once the new round's warriors are placed, its first step is known.
    if (mRoundStepLeftRound >= 0 && mBattleFrame.Status().mRound != mRoundStepLeftRound) {
        mRoundStepLeftRound = -1;
    }
}

void TFormMain::CaptureCoreMarks() {
    TSimulatorCoreVisualizer& live = *mSimulatorCoreVisualizer;
    const std::int32_t cells = std::min(live.CoreSize(), mFrameVisualizer.CoreSize());
    if (cells > 0) {
        std::memcpy(mFrameVisualizer.CellWarriorIndexData(), live.CellWarriorIndexData(),
                    static_cast<std::size_t>(cells) * sizeof(TSimulatorCoreVisualizerCellOwner));
        std::memcpy(mFrameVisualizer.CellOperationTypeData(), live.CellOperationTypeData(),
                    static_cast<std::size_t>(cells) *
                        sizeof(TSimulatorCoreVisualizerCellOperationType));
    }
    const std::int32_t warriors = std::min(live.WarriorCount(), mFrameVisualizer.WarriorCount());
    for (std::int32_t warrior = 0; warrior < warriors; ++warrior) {
        mFrameVisualizer.SetWarriorInstructionPointer(warrior,
                                                      live.WarriorInstructionPointer(warrior));
    }
}

void TFormMain::DrawCoreViews() {
    // A view keeps the colour of its place among those made: closing another one
    // does not recolour it.
    for (std::size_t index = 0; index < mCoreViews.size(); ++index) {
        TFormCoreView* view = mCoreViews[index].data();
        QDockWidget* dock = CoreViewDock(view);
        if (dock == nullptr || dock->isHidden()) {
            continue;
        }
        if (index < CoreViewLineColors.size()) {
            view->SetCoreVisualizerLineColor(TPixel::FromValue(CoreViewLineColors[index]));
        }
        view->DrawUnderLock();
    }
}

void TFormMain::ShowFrame() {
    mFrameVisualizer.Draw();
    mFrameVisualizer.DrawBreakpoints(mBattleFrame.BreakpointKinds());
    for (TFormCoreView* view : CoreViews()) {
        view->UnderlineIn(mFrameVisualizer);
        view->RenderAndShow();
    }
    mPixelMapControlCore->repaint();
    ShowExecutionStatus();
    ShowHistory();
    ReportBreakpointHit();
    if (mBattleFrame.WarriorCount() > 0) {
        mImageProcesses->Sample(mBattleFrame.Cycle(), mBattleFrame.ProcessCounts());
        mImagePSpace->Sample(mBattleFrame.PSpaces());
        ShowWarriorResults();
    }
}

// An instruction as the Core View lists it, without the cell's index.
QString TFormMain::InstructionText(std::int32_t ParaCell,
                                   const Tinstruction& ParaInstruction) const {
    return mStatusFormatter->CellText(ParaCell, ParaInstruction)
        .simplified()
        .section(QLatin1Char(' '), 1);
}

QStringList TFormMain::ExecutionStatusLines() const {
    TExecutionStatus status = mBattleFrame.Status();
    status.mWarrior = WarriorName(status.mWarriorIndex);
    return ::ExecutionStatusLines(status,
                                  [this](std::int32_t ParaCell, const Tinstruction& ParaCode) {
                                      return InstructionText(ParaCell, ParaCode);
                                  });
}

void TFormMain::ShowExecutionStatus() {
    mExecutionStatusView->ShowLines(ExecutionStatusLines());
    // The button of the action the step holds before is bold.
    const TExecutionStatus& status = mBattleFrame.Status();
    const TStepPreview& next = status.mNext;
    const bool known = status.mState == TExecutionStatus::es_running &&
                       status.mNextNote.isEmpty() && next.mWarrior >= 0;
    mSteppingControls->ShowNextAction(known ? next.mNextAction : -1);
}

QList<QStringList> TFormMain::HistoryRows() const {
    QList<QStringList> rows;
    for (const TStepHistoryEntry& entry : mBattleFrame.History()) {
        rows.append(
            {entry.mWarrior >= 0 ? QString::number(entry.mWarrior + 1) : QStringLiteral("-"),
             QString::number(entry.mAddress), InstructionText(entry.mAddress, entry.mInstruction),
             QString::number(entry.mCycle)});
    }
    return rows;
}

void TFormMain::ShowHistory() {
    // The list follows single steps; at full cycles and rounds a second it would only
    // flicker, so it waits for a pause.
    const TGranularity chosen = mSpeedControls->ChosenGranularity();
    const bool following =
        mPaused || chosen == g_action || chosen == g_warrior || chosen == g_process;
    if (!following || !mBattleFrame.TakeHistoryChange()) {
        return;
    }
    mHistoryView->ShowRows(HistoryRows());
}

void TFormMain::ReportBreakpointHit() {
    TBreakpointHit hit;
    if (!mBattleFrame.TakeBreakpointHit(hit)) {
        return;
    }
    QString warrior = QStringLiteral("warrior %1").arg(hit.mWarrior + 1);
    const QString name = WarriorName(hit.mWarrior);
    if (!name.isEmpty()) {
        warrior += QStringLiteral(" (%1)").arg(name);
    }
    const QString what =
        hit.mKind == bk_executed
            ? QStringLiteral("executed")
            : QStringLiteral("written by the instruction at %1").arg(hit.mProgramCounter);
    statusBar()->showMessage(QStringLiteral("Breakpoint: cell %1 %2, %3, cycle %4")
                                 .arg(hit.mCell)
                                 .arg(what)
                                 .arg(warrior)
                                 .arg(hit.mCycle));
    // The worker holds already; paused, it holds on after Continue or a step's grant
    // is used up, and the step under way ends here.
    if (mRunning) {
        mSimulator->Pause();
        SetPaused(true);
    }
}

void TFormMain::ClearBattleBreakpoints() {
    mSimulator->Lock();
    mSimulator->ClearBreakpoints();
    mSimulator->UnLock();
}

void TFormMain::SetVisualizationTimerEnabled(bool ParaEnabled) {
    mVisualizationEnabled = ParaEnabled;
    // An interval of 0 stops the tick, as a rate above 1000 per second asks.
    if (ParaEnabled && mVisualizationInterval > 0) {
        mTimerVisualization->start(mVisualizationInterval);
    } else {
        mTimerVisualization->stop();
    }
}

bool TFormMain::VisualizationTimerActive() const {
    return mTimerVisualization->isActive();
}

void TFormMain::LabeledEditVisualizerRefreshRateChange() {
    const QLineEdit* edit = mSpeedControls->RefreshRateEdit();
    const std::optional<double> accepted = TNumberFieldRule::Of(edit)->Accept(edit->text());
    if (!accepted) {
        return;
    }
    const double rate = *accepted;
    const double interval = std::floor(1000.0 / rate);
    mVisualizationInterval = interval > INT_MAX ? INT_MAX : static_cast<int>(interval);
    SetVisualizationTimerEnabled(mVisualizationEnabled);
}

// ------------------------------------------------------------------- warrior list

void TFormMain::RefreshWarriorListView() {
    std::vector<TWarriorListView::TRow> rows;
    std::vector<bool> sameCode;
    const std::int32_t count = mGUIWarriorManager->WarriorCount();
    for (std::int32_t index = 0; index < count; ++index) {
        TGUIWarrior& entry = *mGUIWarriorManager->GetWarrior(index);
        const TRedcodeWarrior& warrior = CompiledWarrior(entry);
        const bool compiled = entry.Editor()->HasCompiledWarrior();
        // The entry goes by its compiled warrior's name in captions and questions.
        entry.SetName(compiled ? warrior.Name() : WarriorDisplayName(index).toStdString());
        TWarriorListView::TRow row;
        row.mCompiled = compiled;
        row.mName = compiled ? Latin1(warrior.Name()) : WarriorDisplayName(index);
        row.mAuthor = compiled ? Latin1(warrior.Author()) : QString();
        row.mSize = compiled ? warrior.Size() : 0;
        row.mColor = WarriorDisplayColor(index, entry.Color());
        const bool same = mBattleRoster.SameCode(index, compiled, warrior);
        if (mRunning) {
            // The battle fights on with the warriors it started with: the row names
            // the one that fights, and says what waits for the next Start.
            if (const TRedcodeWarrior* fought = mBattleRoster.Warrior(index)) {
                row.mCompiled = true;
                row.mName = Latin1(fought->Name());
                row.mAuthor = Latin1(fought->Author());
                row.mSize = fought->Size();
                if (!same) {
                    row.mNote = QStringLiteral("new code from next Start");
                }
            } else {
                row.mNote = QStringLiteral("joins at next Start");
            }
        }
        rows.push_back(row);
        sameCode.push_back(same);
    }
    mWarriorListView->ShowWarriors(rows);
    ShowWarriorResults();
    UpdateEditorCaptions();
}

QStringList TFormMain::WarriorNames() const {
    QStringList names;
    for (int index = 0; index < mBattleRoster.Count(); ++index) {
        names << WarriorName(index);
    }
    return names;
}

void TFormMain::ShowWarriorResults() {
    // The results as the last tick copied them, beside the warriors that earned them:
    // while the battle runs, the rows name its warriors; after it, a warrior compiled
    // anew since is not the one that earned them. The process count only for the
    // warriors of the battle under way (or the last).
    const std::vector<TBattleFrame::TWarriorResult>& results = mBattleFrame.WarriorResults();
    const std::vector<std::int32_t>& counts = mBattleFrame.ProcessCounts();
    const bool begun = !mBattleFrame.BattleResults().empty();
    std::vector<std::optional<TWarriorListView::TResults>> shown;
    std::vector<std::optional<int>> processes;
    for (std::int32_t index = 0; index < mGUIWarriorManager->WarriorCount(); ++index) {
        const auto at = static_cast<std::size_t>(index);
        bool fought = begun && at < results.size();
        if (fought && !mRunning) {
            const TGUIWarrior& entry = *mGUIWarriorManager->GetWarrior(index);
            fought = mBattleRoster.SameCode(index, entry.Editor()->HasCompiledWarrior(),
                                            CompiledWarrior(entry));
        }
        if (fought) {
            const TBattleFrame::TWarriorResult& result = results[at];
            shown.push_back(TWarriorListView::TResults{result.mScore, result.mWins, result.mLosses,
                                                       result.mTies});
        } else {
            shown.emplace_back(std::nullopt);
        }
        if (fought && at < counts.size() && mBattleFrame.InCurrentBattle(index)) {
            processes.emplace_back(counts[at]);
        } else {
            processes.emplace_back(std::nullopt);
        }
    }
    mWarriorListView->ShowResults(shown);
    mWarriorListView->ShowProcessCounts(processes);
    mPairResultsView->ShowBattles(mBattleFrame.BattleResults(), WarriorNames());
}

void TFormMain::UpdateEditorCaptions() {
    for (std::int32_t index = 0; index < mGUIWarriorManager->WarriorCount(); ++index) {
        TGUIWarrior& entry = *mGUIWarriorManager->GetWarrior(index);
        TFormEditorMain* editor = entry.Editor();
        editor->SetUntitledName(QStringLiteral("warrior %1").arg(index + 1));
        // "[*]" shows the editor's unsaved-changes mark.
        editor->setWindowTitle(QStringLiteral("Quorvane, Editing warrior %1: %2[*]")
                                   .arg(index + 1)
                                   .arg(Latin1(entry.Name())));
    }
}

void TFormMain::ConnectEditor(std::int32_t ParaIndex) {
    TFormEditorMain* editor = mGUIWarriorManager->GetWarrior(ParaIndex)->Editor();
    editor->SetBattleSettings(mSimulatorSettings.get());
    connect(editor, &TFormEditorMain::Compiled, this, &TFormMain::WarriorCompiled,
            Qt::UniqueConnection);
    // A load or an edit makes the warrior not compiled: its row says so at once.
    connect(editor, &TFormEditorMain::CompileStateChanged, this, &TFormMain::WarriorCompiled,
            Qt::UniqueConnection);
    connect(editor, &TFormEditorMain::Closing, this, &TFormMain::EditorClose, Qt::UniqueConnection);
}

void TFormMain::WarriorCompiled() {
    RefreshWarriorListView();
}

void TFormMain::UpdateMaxSounds() {
    if (mChangingSoundSettings) {
        return;
    }
    mChangingSoundSettings = true;
    emit WarriorCountChanged(mGUIWarriorManager->WarriorCount());
    mChangingSoundSettings = false;
}

void TFormMain::WarriorNewClick() {
    mGUIWarriorManager->Add();
    const std::int32_t index = mGUIWarriorManager->WarriorCount() - 1;
    ConnectEditor(index);
    RefreshWarriorListView();
    mWarriorListView->SelectRow(index);
    UpdateMaxSounds();
}

bool TFormMain::AddWarriorFromFile(const QString& ParaFileName) {
    mGUIWarriorManager->Add();
    const int index = mGUIWarriorManager->WarriorCount() - 1;
    if (!mGUIWarriorManager->GetWarrior(index)->Editor()->LoadFromFile(ParaFileName)) {
        mGUIWarriorManager->Delete(index);
        return false;
    }
    RefreshWarriorListView();
    UpdateMaxSounds();
    mWarriorListView->SelectRow(index);
    WarriorOpenClick();
    return true;
}

int TFormMain::AddWarriorsFromFiles(const QStringList& ParaFileNames, bool ParaOpenEditors) {
    QStringList refused;
    int added = 0;
    for (const QString& fileName : ParaFileNames) {
        mGUIWarriorManager->Add();
        const std::int32_t index = mGUIWarriorManager->WarriorCount() - 1;
        ConnectEditor(index);
        TFormEditorMain* editor = mGUIWarriorManager->GetWarrior(index)->Editor();
        QString why;
        TRedcodeWarrior binary;
        if (LoadWholeWarriorFile(fileName.toStdString(), binary)) {
            // A warrior the assembler wrote: it comes as the Redcode it holds.
            editor->SynEditMain()->setText(Latin1(RedcodeSourceOfWarrior(binary)));
            editor->SynEditMain()->setModified(false);
            editor->SetUntitledName(QFileInfo(fileName).completeBaseName() +
                                    QStringLiteral(".red"));
        } else if (!editor->LoadFromFile(fileName, &why)) {
            refused << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), why);
            mGUIWarriorManager->Delete(index);
            continue;
        }
        ++added;
        editor->StartCompile(TFormEditorMain::ecr_settings);
        if (ParaOpenEditors) {
            RefreshWarriorListView();
            mWarriorListView->SelectRow(index);
            WarriorOpenClick();
        }
    }
    RefreshWarriorListView();
    UpdateMaxSounds();
    if (added > 0) {
        mWarriorListView->SelectRow(mGUIWarriorManager->WarriorCount() - 1);
    }
    if (!refused.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Add warriors"),
                             QStringLiteral("These files could not be added:\n%1")
                                 .arg(refused.join(QLatin1Char('\n'))));
    }
    return added;
}

bool TFormMain::SaveSetup(const QString& ParaPath) {
    std::vector<TBattleSetupWarrior> warriors;
    for (std::int32_t index = 0; index < mGUIWarriorManager->WarriorCount(); ++index) {
        const TFormEditorMain* editor = mGUIWarriorManager->GetWarrior(index)->Editor();
        TBattleSetupWarrior warrior;
        warrior.mFile = editor->CurrentFileName().isEmpty()
                            ? QString()
                            : QFileInfo(editor->CurrentFileName()).absoluteFilePath();
        // Unsaved work goes into the setup itself.
        if (warrior.mFile.isEmpty() || editor->IsModified()) {
            warrior.mSource = editor->SynEditMain()->text();
        }
        warriors.push_back(warrior);
    }
    QString path = ParaPath;
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + QLatin1String(BattleSetupSuffix);
    }
    if (!WriteBattleSetup(path, *mSimulatorSettings, warriors)) {
        QMessageBox::warning(this, QStringLiteral("Save setup"),
                             QStringLiteral("The setup could not be written to %1.")
                                 .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    statusBar()->showMessage(
        QStringLiteral("Setup saved to %1").arg(QDir::toNativeSeparators(path)),
        SettingsMessageMilliseconds);
    return true;
}

bool TFormMain::LoadSetup(const QString& ParaPath) {
    if (mRunning) {
        QMessageBox::information(this, QStringLiteral("Load setup"),
                                 QStringLiteral("A battle is running. Stop it before loading a "
                                                "setup."));
        return false;
    }
    TsimulatorSettings settings(*mSimulatorSettings);
    std::vector<TBattleSetupWarrior> warriors;
    QStringList problems = ReadBattleSetup(ParaPath, settings, warriors);
    if (warriors.empty() && !problems.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Load setup"), problems.join(QLatin1Char('\n')));
        return false;
    }
    const std::int32_t listed = mGUIWarriorManager->WarriorCount();
    bool unsaved = false;
    for (std::int32_t index = 0; index < listed; ++index) {
        unsaved = unsaved || mGUIWarriorManager->GetWarrior(index)->Editor()->IsModified();
    }
    if (listed > 0 &&
        QMessageBox::question(
            this, QStringLiteral("Load setup"),
            QStringLiteral("Replace the %1 listed warriors by the setup's?%2")
                .arg(listed)
                .arg(unsaved ? QStringLiteral(" Unsaved changes in their editors are lost.")
                             : QString())) != QMessageBox::Yes) {
        return false;
    }
    while (mGUIWarriorManager->WarriorCount() > 0) {
        mGUIWarriorManager->Delete(0);
        mSimulator->Battle().DeleteWarrior(0);
    }
    *mSimulatorSettings = settings;
    WriteBattleSettings(BattleSettingsFilePath(), *mSimulatorSettings);
    for (const TBattleSetupWarrior& warrior : warriors) {
        mGUIWarriorManager->Add();
        const std::int32_t index = mGUIWarriorManager->WarriorCount() - 1;
        ConnectEditor(index);
        TFormEditorMain* editor = mGUIWarriorManager->GetWarrior(index)->Editor();
        QString why;
        const bool read = !warrior.mFile.isEmpty() && editor->LoadFromFile(warrior.mFile, &why);
        if (!warrior.mFile.isEmpty() && !read && warrior.mSource.isEmpty()) {
            problems << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(warrior.mFile), why);
            mGUIWarriorManager->Delete(index);
            continue;
        }
        if (!warrior.mSource.isEmpty()) {
            // The setup's own copy: unsaved work as it was when the setup was saved.
            editor->SynEditMain()->setText(warrior.mSource);
            editor->SynEditMain()->setModified(read);
        }
    }
    ForgetLastBattle();
    ApplySettingsToViews();
    mGUIWarriorManager->RecompileAll(*mSimulatorSettings);
    RefreshWarriorListView();
    UpdateMaxSounds();
    if (!problems.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Load setup"),
                             QStringLiteral("Some of the setup could not be used:\n%1")
                                 .arg(problems.join(QLatin1Char('\n'))));
    }
    return true;
}

void TFormMain::WarriorAddFromFilesClick() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Add warriors from files"), ShippedWarriorsFolder(),
        QStringLiteral("Redcode warriors (*.red *.rc *.txt);;Binary warrior files (*.bin);;"
                       "All files (*)"));
    if (!files.isEmpty()) {
        AddWarriorsFromFiles(files);
    }
}

void TFormMain::WarriorOpenClick() {
    const int index = mWarriorListView->SelectedIndex();
    TGUIWarrior* entry = mGUIWarriorManager->GetWarrior(index);
    if (entry == nullptr) {
        return;
    }
    TFormEditorMain* editor = entry->Editor();
    ConnectEditor(index);
    UpdateEditorCaptions();
    if (!editor->isVisible() && !editor->property("placed").toBool()) {
        // Editors open cascaded from the main window, not on top of each other, and
        // whole on the main window's screen.
        editor->setProperty("placed", true);
        const int step = 32 * (index % 8);
        QPoint place = frameGeometry().topLeft() + QPoint(60 + step, 60 + step);
        if (const QScreen* shown = screen()) {
            const QRect available = shown->availableGeometry();
            const QSize frame(16, 40);
            editor->resize(editor->size().boundedTo(available.size() * 4 / 5));
            place.setX(std::min(place.x(), available.right() - editor->width() - frame.width()));
            place.setY(std::min(place.y(), available.bottom() - editor->height() - frame.height()));
            place =
                QPoint(std::max(place.x(), available.left()), std::max(place.y(), available.top()));
        }
        editor->move(place);
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void TFormMain::EditorClose() {
    RefreshWarriorListView();
}

void TFormMain::WarriorDeleteClick() {
    const int index = mWarriorListView->SelectedIndex();
    TGUIWarrior* entry = mGUIWarriorManager->GetWarrior(index);
    bool deleted = false;
    if (entry != nullptr && mRunning) {
        // The worker uses the battle's warriors until the battle ends.
        QMessageBox::information(this, QStringLiteral("Delete"),
                                 QStringLiteral("A battle is running. Stop it before deleting "
                                                "a warrior."));
    } else if (entry != nullptr) {
        const QMessageBox::StandardButton answer = QMessageBox::warning(
            this, QStringLiteral("Delete"),
            QStringLiteral("Delete warrior %1: %2 ?").arg(index + 1).arg(Latin1(entry->Name())),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes && entry->Editor()->IsModified() &&
            !entry->Editor()->ConfirmDiscardChanges()) {
            // Kept: the user cancelled losing the unsaved source.
        } else if (answer == QMessageBox::Yes) {
            mGUIWarriorManager->Delete(index);
            mSimulator->Battle().DeleteWarrior(index);
            mBattleFrame.DeleteWarrior(index);
            mBattleRoster.DeleteWarrior(index);
            deleted = true;
        }
    }
    RefreshWarriorListView();
    if (deleted) {
        // The row below moved up into the deleted one's place: left selected, a second
        // Delete would offer it without the user having chosen it.
        mWarriorListView->SelectRow(-1);
    }
    UpdateMaxSounds();
}
