#include "mainwindow/UnitMain.h"

#include "authoring/UnitEditorMain.h"
#include "authoring/redcode_warrior_packing.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "core/quorvane_version.h"
#include "core/unit_Tinstruction_version_001.h"
#include "mainwindow/battle_images.h"
#include "mainwindow/battle_settings_dialog.h"
#include "simulation/unit_TSimulatorWarrior_version_001.h"
#include "simulation/unit_TSpeedThrottle_version_020.h"
#include "simulation/unit_TsimulatorBattle_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/UnitCoreView.h"
#include "visualization/unit_TPixelMapControl_version_001.h"
#include "visualization/unit_TSimulatorCoreViewer_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr int DesignedVisualizationInterval = 16;
// Largest pitch (cell plus gap) of the core picture: beyond it a small core would
// become a few huge squares.
constexpr int LargestCellPitch = 24;
// The speed edits take whole units per second, at least one (0 would stop the battle
// while it still counts as running); the throttles cap what is granted at once at this.
constexpr int LargestSpeed = 80000;
constexpr double LowestRefreshRate = 0.1;
constexpr double HighestRefreshRate = 1000.0;

// The first five warriors always show in these colours, so that a battle of a few
// warriors is told apart at a glance; later ones keep their own light colour.
constexpr std::array<TColor, 5> FixedWarriorColors = {0x00FFFF, 0xFFFF00, 0xFFFFFF, 0x00FF00,
                                                      0xFF00FF};
// The first three Core Views are recoloured red, blue and green on every tick.
constexpr std::array<std::uint32_t, 3> CoreViewLineColors = {0x0000FF, 0xFF0000, 0x00FF00};

struct TSpeedRowDesign {
    const char* mRadioName;
    const char* mCaption;
    const char* mEditName;
    const char* mEditText;
    const char* mTrackBarName;
    int mMaximum;
    int mPosition;
};

constexpr std::array<TSpeedRowDesign, TFormMain::g_count> SpeedRowDesigns = {{
    {"RadioButtonActionsPerSecond", "At the instruction level, actions per second:",
     "EditActionsPerSecond", "1", "TrackBarActionsPerSecond", 3, 1},
    {"RadioButtonWarriorsPerSecond", "At the process level, warriors per second:",
     "EditWarriorsPerSecond", "1", "TrackBarWarriorsPerSecond", 10, 1},
    {"RadioButtonProcessesPerSecond", "At the warrior level, processes per second:",
     "EditProcessesPerSecond", "1", "TrackBarProcessesPerSecond", 8000, 1},
    {"RadioButtonCyclesPerSecond", "At the cycle level, full cycles per second:",
     "EditCyclesPerSecond", "25", "TrackBarCyclesPerSecond", 80000, 25},
    {"RadioButtonRoundsPerSecond", "At the round level, rounds per second:", "EditRoundsPerSecond",
     "1", "TrackBarRoundsPerSecond", 80000, 1},
}};

// The stepping buttons of a row: a caption, a tag (a count, or one of the two
// special tags below) and an object name.
constexpr int CustomStepTag = -1;
constexpr int AllStepTag = -2;
// Counts a step may ask for at once; as many as a round has cycles.
constexpr int LargestStepCount = 80000;

struct TStepButtonDesign {
    QString mCaption;
    QString mName;
    int mTag;
};

// The cycle-level row's buttons keep the names they have always had.
struct TCycleButtonName {
    int mTag;
    const char* mName;
};
constexpr std::array<TCycleButtonName, 9> CycleButtonNames = {{
    {1, "ButtonManualCycles1"},
    {5, "ButtonManualCycles5"},
    {10, "Button35"},
    {50, "Button36"},
    {250, "Button37"},
    {1000, "Button38"},
    {5000, "Button39"},
    {CustomStepTag, "Button32"},
    {AllStepTag, "Button33"},
}};

// One row of counted steps below the instruction level. The process level steps
// one warrior's process at a time (the warrior throttle), the warrior level one
// turn of every warrior (a pass; the process throttle), then whole cycles and
// rounds. "All" runs to the end of what encloses the row's unit: the cycle, the
// cycle, the round, the battle.
struct TStepRowDesign {
    TFormMain::TGranularity mGranularity;
    const char* mTitle;
    const char* mNamePrefix;
    const char* mCustomEditName;
    const char* mCustomText;
    const char* mUnits;
    const char* mAllToolTip;
    const char* mShortcut; // named in the tooltip of "1"
};

constexpr std::array<TStepRowDesign, 4> StepRowDesigns = {{
    {TFormMain::g_warrior, " At the process level (warriors, single process): ",
     "ButtonManualProcesses", "EditCustomProcesses", "10", "Single-process steps",
     "Step every warrior still due in this cycle, then hold", "F10"},
    {TFormMain::g_process, " At the warrior level (processes, all warriors): ",
     "ButtonManualWarriors", "EditCustomWarriors", "2000", "Turns of every warrior",
     "Run the rest of this cycle, then hold", nullptr},
    {TFormMain::g_cycle,
     " At the cycle level (all warriors, single (or all) processes(=full cycle)): ",
     "ButtonManualCycles", "EditCustomCycles", "20000", "Cycles",
     "Run the rest of the round, then hold", "F8"},
    {TFormMain::g_round, " At the round level: ", "ButtonManualRounds", "EditCustomRounds", "100",
     "Rounds", "Run the rest of the battle", nullptr},
}};

std::vector<TStepButtonDesign> StepButtonsOfRow(const TStepRowDesign& ParaRow) {
    std::vector<int> tags;
    if (ParaRow.mGranularity == TFormMain::g_warrior) {
        tags = {1, 2, 3, 4, 5, 6, 7};
    } else {
        tags = {1, 5, 10, 50, 250, 1000, 5000};
    }
    tags.push_back(CustomStepTag);
    tags.push_back(AllStepTag);
    std::vector<TStepButtonDesign> buttons;
    for (int tag : tags) {
        TStepButtonDesign button;
        button.mTag = tag;
        const QString word = tag == CustomStepTag ? QStringLiteral("Custom")
                             : tag == AllStepTag  ? QStringLiteral("All")
                                                  : QString::number(tag);
        button.mCaption = tag == CustomStepTag ? word + QLatin1Char(':') : word;
        button.mName = QLatin1String(ParaRow.mNamePrefix) + word;
        if (ParaRow.mGranularity == TFormMain::g_cycle) {
            for (const TCycleButtonName& name : CycleButtonNames) {
                if (name.mTag == tag) {
                    button.mName = QLatin1String(name.mName);
                }
            }
        }
        buttons.push_back(button);
    }
    return buttons;
}

QString StepToolTip(const TStepRowDesign& ParaRow, int ParaTag) {
    if (ParaTag == AllStepTag) {
        return QLatin1String(ParaRow.mAllToolTip);
    }
    if (ParaTag == CustomStepTag) {
        return QStringLiteral("%1: as many as the box beside says, then hold")
            .arg(QLatin1String(ParaRow.mUnits));
    }
    QString tip =
        QStringLiteral("%1: %2, then hold").arg(QLatin1String(ParaRow.mUnits)).arg(ParaTag);
    if (ParaTag == 1 && ParaRow.mShortcut != nullptr) {
        tip += QStringLiteral(" (%1)").arg(QLatin1String(ParaRow.mShortcut));
    }
    return tip;
}

// The instruction level: one button per action of a step.
struct TActionButtonDesign {
    const char* mName;
    const char* mCaption;
    const char* mToolTip;
};
constexpr std::array<TActionButtonDesign, 3> ActionButtons = {{
    {"ButtonManualAddressingA", "Addressing A",
     "Run the step up to and including its A operand (F11 takes one action)"},
    {"ButtonManualAddressingB", "Addressing B",
     "Run the step up to and including its B operand (F11 takes one action)"},
    {"ButtonManualOperation", "Operation",
     "Run the step to its end: the operation (F11 takes one action)"},
}};

constexpr const char* NothingToRun = "add and compile at least one warrior first";

// A decimal number as the user types it: with the locale's separator, or with a point.
bool ParseDecimal(const QString& ParaText, double& ParaValue) {
    bool ok = false;
    const QString text = ParaText.trimmed();
    ParaValue = QLocale().toDouble(text, &ok);
    if (!ok) {
        ParaValue = QLocale::c().toDouble(text, &ok);
    }
    return ok && std::isfinite(ParaValue);
}

QString Latin1(const std::string& ParaText) {
    return QString::fromLatin1(ParaText.data(), static_cast<qsizetype>(ParaText.size()));
}

const TRedcodeWarrior& CompiledWarrior(const TGUIWarrior& ParaWarrior) {
    return ParaWarrior.Editor()->RedcodeCompiler().Warrior();
}

// The colour a warrior shows in the picture: fixed for the first five.
TColor DisplayColor(std::int32_t ParaIndex, TColor ParaOwnColor) {
    if (ParaIndex >= 0 && ParaIndex < static_cast<std::int32_t>(FixedWarriorColors.size())) {
        return FixedWarriorColors[static_cast<std::size_t>(ParaIndex)];
    }
    return ParaOwnColor;
}

QIcon ColorSwatch(TColor ParaColor) {
    QPixmap swatch(12, 12);
    swatch.fill(Qt::black); // a rim, so that white shows on a white list
    QPainter painter(&swatch);
    painter.fillRect(1, 1, 10, 10, ColorFromTColor(ParaColor));
    painter.end();
    return QIcon(swatch);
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
    RestoreBattleSettings();
    mSimulatorCoreVisualizer = std::make_unique<TSimulatorCoreVisualizer>();
    for (TSimulatorCoreVisualizer* visualizer :
         {mSimulatorCoreVisualizer.get(), &mFrameVisualizer}) {
        visualizer->SetCoreSize(mSimulatorSettings->CoreSize());
        visualizer->SetDisplayWidth(visualizer->MinDisplayWidth());
        visualizer->SetDisplayHeight(visualizer->MinDisplayHeight());
    }
    mStatusFormatter = std::make_unique<TSimulatorCoreViewer>();
    mStatusFormatter->SetCoreSize(mSimulatorSettings->CoreSize());

    CreateMenus();
    auto* pageControl = new QTabWidget(this);
    pageControl->setObjectName(QStringLiteral("PageControl1"));
    pageControl->addTab(CreateMainPage(), QStringLiteral("&Main"));
    setCentralWidget(pageControl);
    mSettingsSummary = new QLabel;
    mSettingsSummary->setObjectName(QStringLiteral("SettingsSummary"));
    statusBar()->addPermanentWidget(mSettingsSummary);

    mPixelMapControlCore->SetPixelMap(&mFrameVisualizer.PixelMap());
    mPixelMapControlCore->SetFitPicture(true);

    mSimulator = std::make_unique<TSimulator>(*mSimulatorSettings);
    mSimulator->SetCoreVisualizer(mSimulatorCoreVisualizer.get());

    // The trackbars' designed positions become the edits' texts and the throttles'
    // speeds; only the cycle throttle is enabled, as the simulator creates it.
    for (TGranularity granularity : {g_action, g_process, g_warrior, g_cycle, g_round}) {
        TrackBarChange(granularity);
    }

    mGUIWarriorManager = std::make_unique<TGUIWarriorManager>();
    RefreshWarriorListView();
    ShowSettingsSummary();
    ShowExecutionStatus();

    mTimer1 = new QTimer(this);
    mTimer1->setInterval(1000);
    connect(mTimer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
    mTimer1->start();
    mTimerVisualization = new QTimer(this);
    mTimerVisualization->setInterval(DesignedVisualizationInterval);
    connect(mTimerVisualization, &QTimer::timeout, this, &TFormMain::TimerVisualizationTimer);
    SetVisualizationTimerEnabled(true);

    resize(sizeHint().expandedTo(QSize(1000, 700)));
}

TFormMain::~TFormMain() {
    mTimer1->stop();
    mTimerVisualization->stop();
    // The audio output lets go of the simulator before anything is freed.
    emit SimulationClosing();
    if (mRunning) {
        mSimulator->Stop();
        mSimulator->WaitForDone();
        mRunning = false;
    }
    // Core Views read the simulator; they go before it does.
    for (TFormCoreView* view : CoreViews()) {
        delete view;
    }
    mPixelMapControlCore->SetPixelMap(nullptr);
    mSimulator.reset();
    mSimulatorCoreVisualizer.reset();
    mSimulatorSettings.reset();
    mGUIWarriorManager.reset();
}

void TFormMain::showEvent(QShowEvent* ParaEvent) {
    if (!mPlacedOnScreen) {
        mPlacedOnScreen = true;
        FitOntoScreen();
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
    // As large as the screen allows, up to a size where the picture is plenty big.
    const QSize fitting = QSize(1600, 1000).boundedTo(available.size() - frame);
    resize(fitting.expandedTo(minimumSizeHint()).boundedTo(available.size()));
    if (offScreen || !available.contains(frameGeometry())) {
        QRect placed(QPoint(), size() + frame);
        placed.moveCenter(available.center());
        placed.moveTopLeft(QPoint(std::max(placed.left(), available.left()),
                                  std::max(placed.top(), available.top())));
        move(placed.topLeft());
    }
    // Once the controls are laid out (the audio output's are installed after the
    // window is made), their column gets the width they need.
    QTimer::singleShot(0, this, &TFormMain::FitControlsColumn);
}

void TFormMain::FitControlsColumn() {
    // As wide as the controls need: they scroll up and down, not sideways; the
    // picture's column takes what they leave.
    QWidget* controls = mScrollBox4->widget();
    const int controlsWidth = controls->minimumSizeHint().width() +
                              style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                              2 * mScrollBox4->frameWidth() + 4;
    mScrollBox4->setMinimumWidth(controlsWidth);
    if (auto* columns = findChild<QSplitter*>(QStringLiteral("MainColumns"))) {
        columns->setSizes({std::max(columns->width() - controlsWidth, 1), controlsWidth});
    }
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
    // The editors and Core Views go with the main window, so that closing it ends the
    // program.
    for (std::int32_t index = 0; index < mGUIWarriorManager->WarriorCount(); ++index) {
        mGUIWarriorManager->GetWarrior(index)->Editor()->hide();
    }
    for (TFormCoreView* view : CoreViews()) {
        view->close();
    }
    QMainWindow::closeEvent(ParaEvent);
}

void TFormMain::CreateMenus() {
    QMenu* warriorMenu = menuBar()->addMenu(QStringLiteral("&Warrior"));
    mWarriorNew = warriorMenu->addAction(QStringLiteral("&New"), this, &TFormMain::WarriorNewClick);
    mWarriorNew->setObjectName(QStringLiteral("WarriorNew"));
    mWarriorNew->setShortcut(QKeySequence::New);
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
    QAction* startStop = battleMenu->addAction(QStringLiteral("&Start / Stop"), this,
                                               [this] { mButtonStartStop->click(); });
    startStop->setObjectName(QStringLiteral("MenuItemStartStop"));
    startStop->setShortcut(Qt::Key_F5);
    QAction* pause = battleMenu->addAction(QStringLiteral("&Pause / Continue"), this,
                                           [this] { mButtonPauseUnpause->click(); });
    pause->setObjectName(QStringLiteral("MenuItemPauseContinue"));
    pause->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::Key_Space)});
    // The stepping keys work from every window of the program, the Core Views too.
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

    QMenu* formsMenu = menuBar()->addMenu(QStringLiteral("&Forms"));
    mMenuItemCoreView =
        formsMenu->addAction(QStringLiteral("&Core View"), this, &TFormMain::MenuItemCoreViewClick);
    mMenuItemCoreView->setObjectName(QStringLiteral("MenuItemCoreView"));

    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* about = helpMenu->addAction(QStringLiteral("&About Quorvane"), this,
                                         &TFormMain::MenuItemAboutClick);
    about->setObjectName(QStringLiteral("MenuItemAbout"));

    mPopupMenuWarriors = new QMenu(this);
    mPopupMenuWarriors->addAction(mWarriorNew);
    mPopupMenuWarriors->addAction(mWarriorOpen);
    mPopupMenuWarriors->addAction(mWarriorDelete);
}

namespace {

// A part of the page with a title above it, so the pictures say what they show.
QWidget* TitledPart(const QString& ParaTitle, QWidget* ParaContent, const char* ParaName) {
    auto* part = new QGroupBox(ParaTitle);
    part->setObjectName(QLatin1String(ParaName));
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->addWidget(ParaContent);
    return part;
}

} // namespace

QWidget* TFormMain::CreateMainPage() {
    // Left, top to bottom: the list, the core picture, the process and P-space
    // pictures; right, top to bottom: the execution controls and the audio controls.
    // The picture takes whatever room the window has to spare.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    auto* columns = new QSplitter(Qt::Horizontal, page);
    columns->setObjectName(QStringLiteral("MainColumns"));
    columns->setChildrenCollapsible(false);
    pageLayout->addWidget(columns);

    auto* parts = new QSplitter(Qt::Vertical, columns);
    parts->setObjectName(QStringLiteral("MainParts"));
    parts->setHandleWidth(5);
    parts->setChildrenCollapsible(false);

    mWarriorListView = new QTreeWidget(parts);
    mWarriorListView->setObjectName(QStringLiteral("WarriorListView"));
    mWarriorListView->setRootIsDecorated(false);
    mWarriorListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mWarriorListView->setSelectionMode(QAbstractItemView::SingleSelection);
    mWarriorListView->setHeaderLabels({QStringLiteral("Nr.:"), QStringLiteral("Name:"),
                                       QStringLiteral("Author:"), QStringLiteral("Size:"),
                                       QStringLiteral("Score:"), QStringLiteral("Processes:")});
    // Narrower than the designed 200 pixels for name and author, so that scores and
    // process counts show beside the picture without scrolling.
    const int columnWidths[] = {40, 120, 100, 40, 50, 70};
    for (int column = 0; column < 6; ++column) {
        mWarriorListView->setColumnWidth(column, columnWidths[column]);
    }
    mWarriorListView->setMinimumHeight(80);
    mWarriorListView->setContextMenuPolicy(Qt::CustomContextMenu);
    mWarriorListView->addAction(mWarriorDelete);
    connect(mWarriorListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& where) {
                mPopupMenuWarriors->popup(mWarriorListView->viewport()->mapToGlobal(where));
            });
    connect(mWarriorListView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* ParaItem) {
                mWarriorListView->setCurrentItem(ParaItem);
                WarriorOpenClick();
            });

    mPixelMapControlCore = new TPixelMapControl;
    mPixelMapControlCore->setObjectName(QStringLiteral("PixelMapControlCore"));
    mPixelMapControlCore->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mPixelMapControlCore->setToolTip(QStringLiteral(
        "The core: each cell in the colour of the warrior that touched it last. Click or "
        "drag to move the most recent Core View."));
    parts->addWidget(TitledPart(QStringLiteral("Core"), mPixelMapControlCore, "ScrollBox1"));
    connect(mPixelMapControlCore, &TPixelMapControl::MouseDown, this,
            &TFormMain::PixelMapControlCoreMouseDown);
    connect(mPixelMapControlCore, &TPixelMapControl::MouseMove, this,
            &TFormMain::PixelMapControlCoreMouseMove);
    connect(mPixelMapControlCore, &TPixelMapControl::MouseUp, this,
            &TFormMain::PixelMapControlCoreMouseUp);
    connect(mPixelMapControlCore, &TPixelMapControl::Resized, this,
            [this] { LayOutCorePicture(); });

    mImageProcesses = new TProcessHistoryImage;
    mImageProcesses->setObjectName(QStringLiteral("ImageProcesses"));
    parts->addWidget(TitledPart(QStringLiteral("Processes per warrior over the round's cycles"),
                                mImageProcesses, "ScrollBox2"));
    mImagePSpace = new TPSpaceImage;
    mImagePSpace->setObjectName(QStringLiteral("ImagePSpace"));
    parts->addWidget(TitledPart(QStringLiteral("P-space per warrior, cell 0 at the left"),
                                mImagePSpace, "ScrollBox3"));
    parts->setStretchFactor(0, 0);
    parts->setStretchFactor(1, 1);
    parts->setStretchFactor(2, 0);
    parts->setStretchFactor(3, 0);

    // The controls keep their natural sizes; on a screen too short for all of them
    // they scroll rather than squeeze.
    mScrollBox4 = new QScrollArea(columns);
    mScrollBox4->setObjectName(QStringLiteral("ScrollBox4"));
    mScrollBox4->setWidgetResizable(true);

    mScrollBox4->setFrameShape(QFrame::NoFrame);
    auto* controls = new QWidget;
    auto* controlsLayout = new QVBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->addWidget(CreateExecutionPanel());
    controlsLayout->addStretch();
    mScrollBox4->setWidget(controls);
    columns->setStretchFactor(0, 1);
    columns->setStretchFactor(1, 0);
    return page;
}

QSize TFormMain::sizeHint() const {
    return {1340, 720};
}

QWidget* TFormMain::CreateExecutionPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("PanelExecution"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CreateManualExecutionGroup());

    auto* lower = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(CreateAutomaticExecutionGroup());

    auto* buttons = new QHBoxLayout;
    mButtonStartStop = new QPushButton(QStringLiteral("Start"));
    mButtonStartStop->setObjectName(QStringLiteral("ButtonStartStop"));
    mButtonStartStop->setToolTip(QStringLiteral("Start or stop the battle (F5)"));
    connect(mButtonStartStop, &QPushButton::clicked, this, &TFormMain::ButtonStartStopClick);
    mButtonPauseUnpause = new QPushButton(QStringLiteral("Pause"));
    mButtonPauseUnpause->setObjectName(QStringLiteral("ButtonPauseUnpause"));
    mButtonPauseUnpause->setToolTip(QStringLiteral("Pause or continue the battle (Space, F6)"));
    connect(mButtonPauseUnpause, &QPushButton::clicked, this, &TFormMain::ButtonPauseUnpauseClick);
    buttons->addWidget(mButtonStartStop);
    buttons->addWidget(mButtonPauseUnpause);
    mCheckBoxParallelExecution = new QCheckBox(QStringLiteral("(Semi-) Parallel Execution"));
    mCheckBoxParallelExecution->setObjectName(QStringLiteral("CheckBoxParallelExecution"));
    connect(mCheckBoxParallelExecution, &QCheckBox::clicked, this,
            &TFormMain::CheckBoxParallelExecutionClick);
    buttons->addWidget(mCheckBoxParallelExecution);
    buttons->addStretch();
    left->addLayout(buttons);

    auto* refresh = new QHBoxLayout;
    refresh->addWidget(new QLabel(QStringLiteral("Visualizer Refresh Rate:")));
    mLabeledEditVisualizerRefreshRate = new QLineEdit(QStringLiteral("60"));
    mLabeledEditVisualizerRefreshRate->setObjectName(
        QStringLiteral("LabeledEditVisualizerRefreshRate"));
    auto* rateValidator = new QDoubleValidator(LowestRefreshRate, HighestRefreshRate, 2, this);
    rateValidator->setNotation(QDoubleValidator::StandardNotation);
    mLabeledEditVisualizerRefreshRate->setValidator(rateValidator);
    mLabeledEditVisualizerRefreshRate->setToolTip(QStringLiteral("Pictures per second, %1 to %2")
                                                      .arg(LowestRefreshRate)
                                                      .arg(HighestRefreshRate));
    mLabeledEditVisualizerRefreshRate->setMaximumWidth(80);
    connect(mLabeledEditVisualizerRefreshRate, &QLineEdit::textChanged, this,
            &TFormMain::LabeledEditVisualizerRefreshRateChange);
    refresh->addWidget(mLabeledEditVisualizerRefreshRate);
    refresh->addStretch();
    left->addLayout(refresh);
    // The history fills the room below the speed controls, beside the status box.
    left->addWidget(CreateHistoryGroup(), 1);

    // The status box and, below it, the audio controls share the column beside the
    // speed controls, so that everything shows on a screen 768 pixels high.
    auto* right = new QVBoxLayout;
    right->addWidget(CreateExecutionStatusGroup(), 1);
    mAudioPanel = new QWidget;
    mAudioPanel->setObjectName(QStringLiteral("AudioPanel"));
    right->addWidget(mAudioPanel);
    lower->addLayout(left);
    lower->addLayout(right, 1);
    layout->addLayout(lower);
    return panel;
}

QGroupBox* TFormMain::CreateManualExecutionGroup() {
    auto* group = new QGroupBox(QStringLiteral(" Manual Execution (Granularity): "));
    group->setObjectName(QStringLiteral("GroupBoxManualExecution"));
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(2);

    auto addRow = [&](const QString& ParaTitle) {
        auto* row = new QGroupBox(ParaTitle);
        row->setFlat(true);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 0, 4, 0);
        rowLayout->setSpacing(3);
        layout->addWidget(row);
        return rowLayout;
    };
    auto addButton = [&](QHBoxLayout* ParaRow, const QString& ParaCaption, const QString& ParaName,
                         const QString& ParaToolTip) {
        auto* button = new QPushButton(ParaCaption);
        button->setObjectName(ParaName);
        button->setToolTip(ParaToolTip);
        // Wide enough for its caption and no wider: ten of them share a row.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(ParaCaption) + 16);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        ParaRow->addWidget(button);
        return button;
    };
    auto addCountEdit = [&](QHBoxLayout* ParaRow, const TStepRowDesign& ParaDesign) {
        auto* edit = new QLineEdit(QLatin1String(ParaDesign.mCustomText));
        edit->setObjectName(QLatin1String(ParaDesign.mCustomEditName));
        edit->setValidator(new QIntValidator(1, LargestStepCount, edit));
        edit->setToolTip(QStringLiteral("%1 for Custom, 1 to %2")
                             .arg(QLatin1String(ParaDesign.mUnits))
                             .arg(LargestStepCount));
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
        edit->setMaximumWidth(edit->minimumWidth());
        ParaRow->addWidget(edit);
        return edit;
    };

    QHBoxLayout* actions = addRow(QStringLiteral(" At the instruction level (action): "));
    for (int action = 0; action < 3; ++action) {
        if (action > 0) {
            auto* arrow = new QLabel(QStringLiteral("-&gt;"));
            arrow->setTextFormat(Qt::RichText);
            arrow->setObjectName(QStringLiteral("LabelActionArrow%1").arg(action));
            actions->addWidget(arrow);
            mActionArrows[static_cast<std::size_t>(action - 1)] = arrow;
        }
        const TActionButtonDesign& design = ActionButtons[static_cast<std::size_t>(action)];
        QPushButton* button =
            addButton(actions, QLatin1String(design.mCaption), QLatin1String(design.mName),
                      QLatin1String(design.mToolTip));
        // The next action's caption turns bold: room for that from the start.
        QFont bold = button->font();
        bold.setBold(true);
        button->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(button->text()) + 16);
        connect(button, &QPushButton::clicked, this,
                [this, action] { StepToAction(static_cast<TStepAction>(action)); });
        mActionButtons[static_cast<std::size_t>(action)] = button;
    }
    actions->addStretch();

    for (const TStepRowDesign& design : StepRowDesigns) {
        QHBoxLayout* row = addRow(QLatin1String(design.mTitle));
        const TGranularity granularity = design.mGranularity;
        for (const TStepButtonDesign& button : StepButtonsOfRow(design)) {
            QPushButton* widget =
                addButton(row, button.mCaption, button.mName, StepToolTip(design, button.mTag));
            widget->setProperty("tag", button.mTag);
            if (granularity == g_cycle) {
                connect(widget, &QPushButton::clicked, this, &TFormMain::ButtonManualCyclesClick);
            } else {
                const int tag = button.mTag;
                connect(widget, &QPushButton::clicked, this,
                        [this, granularity, tag] { StepAt(granularity, tag); });
            }
            if (button.mTag == CustomStepTag) {
                mCustomStepEdits[static_cast<std::size_t>(granularity)] = addCountEdit(row, design);
            }
        }
    }
    return group;
}

QGroupBox* TFormMain::CreateAutomaticExecutionGroup() {
    auto* group = new QGroupBox(QStringLiteral(" Automatic execution:"));
    group->setObjectName(QStringLiteral("GroupBoxAutomaticExecution"));
    auto* outer = new QVBoxLayout(group);
    auto* granularity = new QGroupBox(QStringLiteral(" Granularity: "));
    outer->addWidget(granularity);
    auto* grid = new QGridLayout(granularity);
    grid->setVerticalSpacing(2);
    auto* radioGroup = new QButtonGroup(this);
    radioGroup->setObjectName(QStringLiteral("AutomaticExecutionRadioButtons"));
    static const char* const units[] = {"actions", "warriors", "processes", "cycles", "rounds"};
    for (int row = 0; row < g_count; ++row) {
        const TSpeedRowDesign& design = SpeedRowDesigns[static_cast<std::size_t>(row)];
        TSpeedRow& controls = mSpeedRows[static_cast<std::size_t>(row)];
        const auto granularityOfRow = static_cast<TGranularity>(row);
        controls.mRadioButton = new QRadioButton(QLatin1String(design.mCaption));
        controls.mRadioButton->setObjectName(QLatin1String(design.mRadioName));
        radioGroup->addButton(controls.mRadioButton, row);
        controls.mEdit = new QLineEdit(QLatin1String(design.mEditText));
        controls.mEdit->setObjectName(QLatin1String(design.mEditName));
        controls.mEdit->setValidator(new QIntValidator(1, LargestSpeed, controls.mEdit));
        controls.mEdit->setToolTip(QStringLiteral("%1 per second, 1 to %2")
                                       .arg(QLatin1String(units[row]))
                                       .arg(LargestSpeed));
        controls.mEdit->setFixedWidth(
            controls.mEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
        controls.mTrackBar = new QSlider(Qt::Horizontal);
        controls.mTrackBar->setObjectName(QLatin1String(design.mTrackBarName));
        controls.mTrackBar->setRange(1, design.mMaximum);
        controls.mTrackBar->setValue(design.mPosition);
        controls.mTrackBar->setTickPosition(QSlider::NoTicks);
        controls.mTrackBar->setMinimumWidth(70);
        controls.mTrackBar->setToolTip(controls.mEdit->toolTip());
        grid->addWidget(controls.mRadioButton, row, 0);
        grid->addWidget(controls.mEdit, row, 1);
        grid->addWidget(controls.mTrackBar, row, 2);
        connect(controls.mTrackBar, &QSlider::valueChanged, this,
                [this, granularityOfRow] { TrackBarChange(granularityOfRow); });
        connect(controls.mEdit, &QLineEdit::textChanged, this,
                [this, granularityOfRow] { EditChange(granularityOfRow); });
        // An edit left empty shows the speed in use again.
        connect(controls.mEdit, &QLineEdit::editingFinished, this, [this, granularityOfRow] {
            TSpeedRow& edited = mSpeedRows[static_cast<std::size_t>(granularityOfRow)];
            if (!edited.mEdit->hasAcceptableInput()) {
                edited.mEdit->setText(
                    QString::number(static_cast<int>(Throttle(granularityOfRow).Speed())));
            }
        });
        // A click (by mouse, or by keyboard, which the platform treats alike) chooses
        // the granularity.
        connect(controls.mRadioButton, &QRadioButton::clicked, this,
                [this, granularityOfRow] { RadioButtonMouseUp(granularityOfRow); });
    }
    mSpeedRows[g_cycle].mRadioButton->setChecked(true);
    return group;
}

QGroupBox* TFormMain::CreateExecutionStatusGroup() {
    auto* group = new QGroupBox(QStringLiteral(" Execution status: "));
    auto* layout = new QVBoxLayout(group);
    mMemo3 = new QPlainTextEdit;
    mMemo3->setObjectName(QStringLiteral("Memo3"));
    mMemo3->setReadOnly(true);
    mMemo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    mMemo3->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mMemo3->setMinimumWidth(mMemo3->fontMetrics().horizontalAdvance(
                                QStringLiteral("Instruction: MOV.AB $0000, $0000")) +
                            12);
    mMemo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the ten lines it shows while stepping.
    mMemo3->setMinimumHeight(mMemo3->fontMetrics().lineSpacing() * 10 + 12);

    layout->addWidget(mMemo3);
    return group;
}

QGroupBox* TFormMain::CreateHistoryGroup() {
    auto* group = new QGroupBox(
        QStringLiteral(" Last %1 instructions, newest first: ").arg(TSimulator::HistoryLength));
    auto* layout = new QVBoxLayout(group);
    mHistoryList = new QTreeWidget;
    mHistoryList->setObjectName(QStringLiteral("HistoryList"));
    mHistoryList->setRootIsDecorated(false);
    mHistoryList->setUniformRowHeights(true);
    mHistoryList->setSelectionMode(QAbstractItemView::NoSelection);
    mHistoryList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mHistoryList->setHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Address"),
                                   QStringLiteral("Instruction"), QStringLiteral("Cycle")});
    mHistoryList->setToolTip(
        QStringLiteral(
            "The last %1 instructions executed, newest first, while stepping or running below "
            "the cycle level")
            .arg(TSimulator::HistoryLength));
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const int columnWidths[] = {metrics.horizontalAdvance(QStringLiteral("Nr.00")),
                                metrics.horizontalAdvance(QStringLiteral("Address0")),
                                metrics.horizontalAdvance(QStringLiteral("MOV.AB $0000, $0000 ")),
                                metrics.horizontalAdvance(QStringLiteral("000000"))};
    int listWidth = 8;
    for (int column = 0; column < 4; ++column) {
        mHistoryList->setColumnWidth(column, columnWidths[column]);
        listWidth += columnWidths[column];
    }
    // Narrower than its columns if need be: it scrolls rather than widen the window.
    mHistoryList->setMinimumWidth(std::min(listWidth, 200));
    mHistoryList->setMinimumHeight(metrics.lineSpacing() * 6);
    mHistoryList->header()->setStretchLastSection(true);

    layout->addWidget(mHistoryList);
    return group;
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
    QButtonGroup* group = mSpeedRows[g_cycle].mRadioButton->group();
    group->setExclusive(false);
    for (TSpeedRow& row : mSpeedRows) {
        row.mRadioButton->setChecked(false);
    }
    group->setExclusive(true);
}

void TFormMain::TrackBarChange(TGranularity ParaGranularity) {
    if (mChangingSpeedSettings) {
        return;
    }
    mChangingSpeedSettings = true;
    TSpeedRow& row = mSpeedRows[static_cast<std::size_t>(ParaGranularity)];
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
    TSpeedRow& row = mSpeedRows[static_cast<std::size_t>(ParaGranularity)];
    bool ok = false;
    const int value = row.mEdit->text().trimmed().toInt(&ok);
    if (ok && value >= 1 && value <= LargestSpeed) {
        // The trackbar keeps to its range; the speed takes the typed value as it is.
        row.mTrackBar->setValue(value);
        Throttle(ParaGranularity).SetSpeed(value);
    }
    mChangingSpeedSettings = false;
}

void TFormMain::RadioButtonMouseUp(TGranularity ParaGranularity) {
    if (!mSpeedRows[static_cast<std::size_t>(ParaGranularity)].mRadioButton->isChecked()) {
        return;
    }
    if (mPaused) {
        // Chosen for when the battle continues; the pause and any stepping stand.
        return;
    }
    ActivateThrottle(ParaGranularity);
    EditChange(ParaGranularity);
}

TFormMain::TGranularity TFormMain::ChosenGranularity() const {
    for (int row = 0; row < g_count; ++row) {
        if (mSpeedRows[static_cast<std::size_t>(row)].mRadioButton->isChecked()) {
            return static_cast<TGranularity>(row);
        }
    }
    return g_cycle;
}

void TFormMain::RestoreChosenSpeed() {
    const TGranularity chosen = ChosenGranularity();
    ActivateThrottle(chosen);
    TSpeedRow& row = mSpeedRows[static_cast<std::size_t>(chosen)];
    bool ok = false;
    const int value = row.mEdit->text().trimmed().toInt(&ok);
    Throttle(chosen).SetSpeed(ok && value >= 1 ? value : row.mTrackBar->value());
}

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
        const QLineEdit* edit = mCustomStepEdits[static_cast<std::size_t>(ParaGranularity)];
        return edit != nullptr && ParseDecimal(edit->text(), ParaQuantity) && ParaQuantity >= 1;
    }
    return ParaTag == AllStepTag;
}

void TFormMain::StepAt(TGranularity ParaGranularity, int ParaTag) {
    double quantity = 0;
    if (!StepQuantity(ParaGranularity, ParaTag, quantity)) {
        return;
    }
    // A step while no battle runs starts one and holds it at its first gate of this
    // granularity, the way a debugger stops at a program's entry.
    if (!mRunning && StartRefusal().isEmpty()) {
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
    mSimulator->ContinueFromBreakpoint();
}

void TFormMain::HoldAt(TGranularity ParaGranularity,
                       const std::function<void(TSpeedThrottle&)>& ParaGrant) {
    // Stepping holds the battle: every throttle is paused except the one of the
    // granularity stepped, which runs at speed 0 and grants only what is asked for.
    // The chosen granularity and speed stay ticked for Continue.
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
    // A worker asleep at a gate just disabled would finish its sleep before it looks
    // again; writing the waiting time wakes it at once.
    for (TGranularity granularity : {g_action, g_warrior, g_process, g_cycle, g_round}) {
        TSpeedThrottle& other = Throttle(granularity);
        other.SetMaximumWaitingTime(other.MaximumWaitingTime());
    }
    mPaused = true;
    mButtonPauseUnpause->setText(QStringLiteral("Continue"));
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

void TFormMain::CheckBoxParallelExecutionClick() {
    mSimulator->SetParallelExecution(mCheckBoxParallelExecution->isChecked());
}

// ------------------------------------------------------------------- settings

void TFormMain::RestoreBattleSettings() {
    ReadBattleSettings(BattleSettingsFilePath(), *mSimulatorSettings);
}

void TFormMain::MenuItemBattleSettingsClick() {
    if (mRunning) {
        return; // the worker reads the settings while a battle runs
    }
    TBattleSettingsDialog dialog(*mSimulatorSettings, this);
    if (dialog.exec() != QDialog::Accepted || mRunning) {
        return;
    }
    dialog.ApplyTo(*mSimulatorSettings);
    mGUIWarriorManager->RecompileAll(*mSimulatorSettings);
    if (!WriteBattleSettings(BattleSettingsFilePath(), *mSimulatorSettings)) {
        statusBar()->showMessage(QStringLiteral("The battle settings could not be saved to %1")
                                     .arg(QDir::toNativeSeparators(BattleSettingsFilePath())),
                                 10000);
    }
    for (TSimulatorCoreVisualizer* visualizer :
         {mSimulatorCoreVisualizer.get(), &mFrameVisualizer}) {
        visualizer->SetCoreSize(mSimulatorSettings->CoreSize());
    }
    mFrameVisualizer.Reset();
    mStatusFormatter->SetCoreSize(mSimulatorSettings->CoreSize());
    ApplySimulatorSettingsToCoreViews();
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
    } else {
        StartBattle();
    }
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

QString TFormMain::StartRefusal() const {
    const std::int32_t count = mGUIWarriorManager->WarriorCount();
    if (count == 0) {
        return QStringLiteral("Nothing to run: %1.").arg(QLatin1String(NothingToRun));
    }
    for (std::int32_t index = 0; index < count; ++index) {
        const TFormEditorMain* editor = mGUIWarriorManager->GetWarrior(index)->Editor();
        if (!editor->HasCompiledWarrior()) {
            return QStringLiteral("Warrior %1 (%2) is not compiled: %3. Compile it in its "
                                  "editor first.")
                .arg(index + 1)
                .arg(WarriorDisplayName(index), editor->NotCompiledReason());
        }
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
    const std::int32_t count = mGUIWarriorManager->WarriorCount();
    if (count > mSimulatorSettings->MaxWarriorCount()) {
        ParaReason = QStringLiteral("At most %1 warriors fit into the core; the list holds %2.")
                         .arg(mSimulatorSettings->MaxWarriorCount())
                         .arg(count);
        return false;
    }
    for (std::int32_t index = 0; index < count; ++index) {
        const TRedcodeWarrior& warrior = CompiledWarrior(*mGUIWarriorManager->GetWarrior(index));
        if (warrior.Size() > mSimulatorSettings->MaxWarriorSize()) {
            ParaReason = QStringLiteral("Warrior %1 (%2) has %3 instructions; a warrior may have "
                                        "at most %4.")
                             .arg(index + 1)
                             .arg(Latin1(warrior.Name()))
                             .arg(warrior.Size())
                             .arg(mSimulatorSettings->MaxWarriorSize());
            return false;
        }
    }
    return true;
}

void TFormMain::BuildBattleWarriors() {
    TSimulatorBattle& battle = mSimulator->Battle();
    battle.Reset();
    const std::int32_t coreSize = mSimulatorSettings->CoreSize();
    for (std::int32_t index = 0; index < mGUIWarriorManager->WarriorCount(); ++index) {
        const TRedcodeWarrior& compiled = CompiledWarrior(*mGUIWarriorManager->GetWarrior(index));
        // Codes and numbers out of range are folded back, never copied into the core.
        PackRedcodeWarrior(compiled, *battle.AddWarrior(*mSimulatorSettings), coreSize);
    }
    mBattleWarriorCount = battle.WarriorCount();
}

void TFormMain::SetUpVisualizer() {
    const std::int32_t count = mGUIWarriorManager->WarriorCount();
    std::vector<TColor> colors;
    for (std::int32_t index = 0; index < count; ++index) {
        colors.push_back(DisplayColor(index, mGUIWarriorManager->GetWarrior(index)->Color()));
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
    ApplySimulatorSettingsToCoreViews();
    mSimulatorCoreVisualizer->Reset();
    mFrameVisualizer.Reset();
    mExecutionStatus = TExecutionStatus();

    mImageProcesses->Restart(colors, mSimulatorSettings->MaxCycles(),
                             mSimulatorSettings->MaxProcesses());
    mImagePSpace->Restart(colors, mSimulatorSettings->CoreSize());
    mProcessCounts.assign(colors.size(), 0);
    mPSpaces.assign(colors.size(), {});
}

void TFormMain::StartBattle() {
    const QString refusal = StartRefusal();
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Start"), refusal);
        return;
    }
    mRunning = true;
    mButtonStartStop->setText(QStringLiteral("Stop"));
    mMenuItemBattleSettings->setEnabled(false);
    BuildBattleWarriors();
    SetUpVisualizer();
    ClearScores();
    TimerVisualizationTimer();
    emit BattleStarting();
    mSimulator->Start();
    SetVisualizationTimerEnabled(true);
}

void TFormMain::ClearScores() {
    // Last battle's scores and process counts do not belong to this one.
    for (int row = 0; row < mWarriorListView->topLevelItemCount(); ++row) {
        mWarriorListView->topLevelItem(row)->setText(4, QString());
        mWarriorListView->topLevelItem(row)->setText(5, QString());
    }
}

void TFormMain::StopBattle() {
    emit BattleStopping();
    mSimulator->Stop();
    mSimulator->WaitForDone();
    mButtonStartStop->setText(QStringLiteral("Start"));
    mRunning = false;
    mMenuItemBattleSettings->setEnabled(true);
    SetVisualizationTimerEnabled(false);
    TimerVisualizationTimer();
    ClearBattleBreakpoints();
    ReportRefusal();
}

void TFormMain::ButtonPauseUnpauseClick() {
    if (!mRunning) {
        return;
    }
    if (!mPaused) {
        mSimulator->Pause();
        mButtonPauseUnpause->setText(QStringLiteral("Continue"));
        mPaused = true;
    } else {
        // Stepping may have left another throttle in charge: the chosen granularity
        // and speed take over again, also after a breakpoint.
        RestoreChosenSpeed();
        mSimulator->UnPause();
        mSimulator->ContinueFromBreakpoint();
        mButtonPauseUnpause->setText(QStringLiteral("Pause"));
        mPaused = false;
    }
}

void TFormMain::Timer1Timer() {
    if (!mRunning || !mSimulator->WaitForDone(0)) {
        return;
    }
    SetVisualizationTimerEnabled(false);
    mRunning = false;
    mButtonStartStop->setText(QStringLiteral("Start"));
    mMenuItemBattleSettings->setEnabled(true);
    TimerVisualizationTimer();
    ClearBattleBreakpoints();
    RefreshWarriorListView();
    ReportRefusal();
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
    CaptureBattleImages();
    CaptureExecutionStatus();
    CaptureHistory();
    CaptureBreakpoints();
}

// In a series of duels the working warriors are two of the roster's.
std::int32_t TFormMain::RosterIndexOfWorkingWarrior(std::int32_t ParaWorkingIndex) {
    if (ParaWorkingIndex < 0 || ParaWorkingIndex >= mSimulator->WarriorCount()) {
        return -1;
    }
    const TSimulatorWarrior* warrior = mSimulator->Warrior(ParaWorkingIndex);
    TSimulatorBattle& battle = mSimulator->Battle();
    for (std::int32_t index = 0; index < battle.WarriorCount(); ++index) {
        if (battle.GetWarrior(index) == warrior) {
            return index;
        }
    }
    return -1;
}

void TFormMain::CaptureExecutionStatus() {
    // Between series the worker has no working warriors: the box keeps the last state.
    const std::int32_t working = mSimulator->WarriorCount();
    if (mBattleWarriorCount <= 0 || working <= 0) {
        return;
    }
    TExecutionStatus status;
    status.mValid = true;
    status.mCycle = mSimulator->Cycle();
    status.mRound = mSimulator->Round();
    status.mBattle = mSimulator->BattleNumber();
    // The warrior about to execute; when none has a process left, the one that
    // took the last turn.
    status.mNext = mSimulator->PreviewStep();
    const std::int32_t shown = status.mNext.mWarrior >= 0
                                   ? status.mNext.mWarrior
                                   : std::clamp(mSimulator->CurrentWarriorIndex(), 0, working - 1);
    status.mWarrior = RosterIndexOfWorkingWarrior(shown);
    const std::int32_t coreSize = mSimulator->CoreSize();
    const auto cellAt = [&](std::int32_t ParaCell) {
        return ParaCell >= 0 && ParaCell < coreSize ? mSimulator->GetCoreInstruction(ParaCell)
                                                    : Tinstruction{};
    };
    status.mAtPointerA = cellAt(status.mNext.mPointerA);
    status.mAtPointerB = cellAt(status.mNext.mPointerB);
    // The process of a step under way is off the queue until the step ends, yet
    // still the warrior's, here and in the list.
    const bool stepUnderWay = status.mNext.mUnderWay && shown == status.mNext.mWarrior;
    status.mProcesses =
        mSimulator->Warrior(shown)->ProcessQueue().Processes() + (stepUnderWay ? 1 : 0);
    if (stepUnderWay && status.mWarrior >= 0 &&
        static_cast<std::size_t>(status.mWarrior) < mProcessCounts.size()) {
        ++mProcessCounts[static_cast<std::size_t>(status.mWarrior)];
    }
    mExecutionStatus = status;
}

void TFormMain::CaptureHistory() {
    if (mSimulator->HistorySerial() == mHistorySerial) {
        return;
    }
    mHistorySerial = mSimulator->HistorySerial();
    mHistory = mSimulator->History();
    for (TStepHistoryEntry& entry : mHistory) {
        entry.mWarrior = RosterIndexOfWorkingWarrior(entry.mWarrior);
    }
    mHistoryChanged = true;
}

void TFormMain::CaptureBreakpoints() {
    if (mSimulator->HasBreakpoints()) {
        mBreakpointKinds = mSimulator->BreakpointKindsOfCells();
    } else {
        mBreakpointKinds.clear();
    }
    const std::uint32_t hits = mSimulator->BreakpointHitCount();
    if (hits != mBreakpointHitsSeen) {
        mBreakpointHitsSeen = hits;
        mBreakpointHit = mSimulator->LastBreakpointHit();
        mBreakpointHit.mWarrior = RosterIndexOfWorkingWarrior(mBreakpointHit.mWarrior);
        mBreakpointHitPending = true;
    }
}

void TFormMain::ReportBreakpointHit() {
    if (!mBreakpointHitPending) {
        return;
    }
    mBreakpointHitPending = false;
    const TBreakpointHit& hit = mBreakpointHit;
    QString warrior = QStringLiteral("warrior %1").arg(hit.mWarrior + 1);
    if (const TGUIWarrior* entry = mGUIWarriorManager->GetWarrior(hit.mWarrior)) {
        warrior += QStringLiteral(" (%1)").arg(Latin1(CompiledWarrior(*entry).Name()));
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
        mPaused = true;
        mButtonPauseUnpause->setText(QStringLiteral("Continue"));
    }
}

void TFormMain::ClearBattleBreakpoints() {
    mSimulator->Lock();
    mSimulator->ClearBreakpoints();
    mSimulator->UnLock();
    mBreakpointKinds.clear();
}

QStringList TFormMain::ExecutionStatusLines() const {
    const TExecutionStatus& status = mExecutionStatus;
    QStringList lines;
    if (!status.mValid) {
        lines << QStringLiteral("Cycle: -") << QStringLiteral("Round: -")
              << QStringLiteral("Battle: -") << QStringLiteral("Warrior: -");
        return lines;
    }
    lines
        << QStringLiteral("Cycle: %1 of %2").arg(status.mCycle).arg(mSimulatorSettings->MaxCycles())
        << QStringLiteral("Round: %1 of %2")
               .arg(status.mRound + 1)
               .arg(mSimulatorSettings->MaxRounds())
        << QStringLiteral("Battle: %1").arg(status.mBattle);
    QString warrior = QStringLiteral("-");
    if (const TGUIWarrior* entry = mGUIWarriorManager->GetWarrior(status.mWarrior)) {
        warrior = QStringLiteral("%1 (%2)")
                      .arg(status.mWarrior + 1)
                      .arg(Latin1(CompiledWarrior(*entry).Name()));
    }
    lines << QStringLiteral("Warrior: %1").arg(warrior)
          << QStringLiteral("Processes: %1").arg(status.mProcesses);
    // Below the cycle level, or held, the step about to run is what the user follows.
    const TGranularity chosen = ChosenGranularity();
    const TStepPreview& next = status.mNext;
    if ((chosen == g_action || chosen == g_warrior || chosen == g_process || mPaused) &&
        next.mWarrior >= 0) {
        lines << QStringLiteral("Next: %1")
                     .arg(QLatin1String(ActionButtons[next.mNextAction].mCaption))
              << QStringLiteral("InstructionPointer: %1").arg(next.mProgramCounter)
              << QStringLiteral("Instruction: %1")
                     .arg(InstructionText(next.mProgramCounter, next.mInstruction))
              << QStringLiteral("PointerA: %1  %2")
                     .arg(next.mPointerA)
                     .arg(InstructionText(next.mPointerA, status.mAtPointerA))
              << QStringLiteral("PointerB: %1  %2")
                     .arg(next.mPointerB)
                     .arg(InstructionText(next.mPointerB, status.mAtPointerB));
    }
    return lines;
}

void TFormMain::ShowExecutionStatus() {
    const QString text = ExecutionStatusLines().join(QLatin1Char('\n'));
    if (mMemo3->toPlainText() != text) {
        mMemo3->setPlainText(text);
    }
    ShowNextAction();
}

void TFormMain::ShowNextAction() {
    // The button of the action the step holds before is bold, and so is the arrow
    // that leads to it.
    const TStepPreview& next = mExecutionStatus.mNext;
    const int action = mExecutionStatus.mValid && next.mWarrior >= 0 ? next.mNextAction : -1;
    for (int index = 0; index < 3; ++index) {
        QPushButton* button = mActionButtons[static_cast<std::size_t>(index)];
        QFont font = button->font();
        if (font.bold() != (index == action)) {
            font.setBold(index == action);
            button->setFont(font);
        }
    }
    for (int index = 0; index < 2; ++index) {
        QLabel* arrow = mActionArrows[static_cast<std::size_t>(index)];
        const QString text =
            index + 1 == action ? QStringLiteral("<b>=&gt;</b>") : QStringLiteral("-&gt;");
        if (arrow->text() != text) {
            arrow->setText(text);
        }
    }
}

// An instruction as the Core View lists it, without the cell's index.
QString TFormMain::InstructionText(std::int32_t ParaCell,
                                   const Tinstruction& ParaInstruction) const {
    return mStatusFormatter->CellText(ParaCell, ParaInstruction)
        .simplified()
        .section(QLatin1Char(' '), 1);
}

QList<QStringList> TFormMain::HistoryRows() const {
    QList<QStringList> rows;
    for (const TStepHistoryEntry& entry : mHistory) {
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
    const TGranularity chosen = ChosenGranularity();
    const bool following =
        mPaused || chosen == g_action || chosen == g_warrior || chosen == g_process;
    if (!mHistoryChanged || !following) {
        return;
    }
    mHistoryChanged = false;
    const QList<QStringList> rows = HistoryRows();
    while (mHistoryList->topLevelItemCount() > rows.size()) {
        delete mHistoryList->takeTopLevelItem(mHistoryList->topLevelItemCount() - 1);
    }
    for (int row = 0; row < rows.size(); ++row) {
        QTreeWidgetItem* item = mHistoryList->topLevelItem(row);
        if (item == nullptr) {
            item = new QTreeWidgetItem(mHistoryList);
        }
        for (int column = 0; column < 4; ++column) {
            item->setText(column, rows[row][column]);
        }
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

void TFormMain::ShowFrame() {
    mFrameVisualizer.Draw();
    mFrameVisualizer.DrawBreakpoints(mBreakpointKinds);
    for (TFormCoreView* view : CoreViews()) {
        view->UnderlineIn(mFrameVisualizer);
        view->RenderAndShow();
    }
    mPixelMapControlCore->repaint();
    ShowExecutionStatus();
    ShowHistory();
    ReportBreakpointHit();
    if (mBattleWarriorCount > 0) {
        mImageProcesses->Sample(mCapturedCycle, mProcessCounts);
        mImagePSpace->Sample(mPSpaces);
        ShowProcessCounts();
    }
}

void TFormMain::ShowProcessCounts() {
    const int rows =
        std::min(mWarriorListView->topLevelItemCount(), static_cast<int>(mProcessCounts.size()));
    for (int row = 0; row < rows; ++row) {
        const QString count = QString::number(mProcessCounts[static_cast<std::size_t>(row)]);
        QTreeWidgetItem* item = mWarriorListView->topLevelItem(row);
        if (item->text(5) != count) {
            item->setText(5, count);
        }
    }
}

void TFormMain::DrawCoreViews() {
    std::size_t index = 0;
    for (TFormCoreView* view : CoreViews()) {
        if (index < CoreViewLineColors.size()) {
            view->SetCoreVisualizerLineColor(TPixel::FromValue(CoreViewLineColors[index]));
        }
        view->DrawUnderLock();
        ++index;
    }
}

void TFormMain::CaptureBattleImages() {
    TSimulatorBattle& battle = mSimulator->Battle();
    const std::int32_t count = std::min(mBattleWarriorCount, battle.WarriorCount());
    if (count <= 0) {
        return;
    }
    mProcessCounts.resize(static_cast<std::size_t>(count));
    mPSpaces.resize(static_cast<std::size_t>(count));
    for (std::int32_t index = 0; index < count; ++index) {
        TSimulatorWarrior& warrior = *battle.GetWarrior(index);
        mProcessCounts[static_cast<std::size_t>(index)] = warrior.ProcessQueue().Processes();
        const TPSpaceArray& pspace = warrior.PSpace();
        mPSpaces[static_cast<std::size_t>(index)].assign(pspace.begin(), pspace.end());
    }
    mCapturedCycle = mSimulator->Cycle();
}

void TFormMain::ApplySimulatorSettingsToCoreViews() {
    for (TFormCoreView* view : CoreViews()) {
        view->ApplySimulatorSettings();
    }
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
    double rate = 0;
    if (!ParseDecimal(mLabeledEditVisualizerRefreshRate->text(), rate) ||
        !(rate >= LowestRefreshRate && rate <= HighestRefreshRate)) {
        return;
    }
    const double interval = std::floor(1000.0 / rate);
    mVisualizationInterval = interval > INT_MAX ? INT_MAX : static_cast<int>(interval);
    SetVisualizationTimerEnabled(mVisualizationEnabled);
}

// ------------------------------------------------------------------- warrior list

void TFormMain::RefreshWarriorListView() {
    // The list is rebuilt; the row the user had selected stays selected.
    const int selected = SelectedWarriorIndex();
    mWarriorListView->clear();
    const std::int32_t count = mGUIWarriorManager->WarriorCount();
    for (std::int32_t index = 0; index < count; ++index) {
        TGUIWarrior& entry = *mGUIWarriorManager->GetWarrior(index);
        const TRedcodeWarrior& warrior = CompiledWarrior(entry);
        const bool compiled = entry.Editor()->HasCompiledWarrior();
        // The entry goes by its compiled warrior's name in captions and questions.
        entry.SetName(compiled ? warrior.Name() : WarriorDisplayName(index).toStdString());
        auto* item = new QTreeWidgetItem(mWarriorListView);
        item->setText(0, QString::number(index + 1));
        item->setIcon(0, ColorSwatch(DisplayColor(index, entry.Color())));
        if (compiled) {
            item->setText(1, Latin1(warrior.Name()));
            item->setText(2, Latin1(warrior.Author()));
            item->setText(3, QString::number(warrior.Size()));
        } else {
            item->setText(1, QStringLiteral("%1 (not compiled)").arg(WarriorDisplayName(index)));
            item->setForeground(1, QBrush(Qt::darkRed));
            item->setToolTip(1, QStringLiteral("Compile this warrior in its editor before "
                                               "starting a battle"));
        }
    }
    // Scores are written by the worker under the lock, also while a battle runs.
    mSimulator->Lock();
    TSimulatorBattle& battle = mSimulator->Battle();
    const std::int32_t scored = std::min(battle.WarriorCount(), count);
    for (std::int32_t index = 0; index < scored && !mRunning; ++index) {
        mWarriorListView->topLevelItem(index)->setText(
            4, QString::number(battle.GetWarrior(index)->Score()));
    }
    mSimulator->UnLock();
    if (mRunning || scored > 0) {
        ShowProcessCounts();
    }
    if (QTreeWidgetItem* item = mWarriorListView->topLevelItem(selected)) {
        mWarriorListView->setCurrentItem(item);
    }
    UpdateEditorCaptions();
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

int TFormMain::SelectedWarriorIndex() const {
    const QList<QTreeWidgetItem*> selected = mWarriorListView->selectedItems();
    if (selected.isEmpty()) {
        return -1;
    }
    return mWarriorListView->indexOfTopLevelItem(selected.first());
}

void TFormMain::WarriorNewClick() {
    mGUIWarriorManager->Add();
    const std::int32_t index = mGUIWarriorManager->WarriorCount() - 1;
    ConnectEditor(index);
    RefreshWarriorListView();
    mWarriorListView->setCurrentItem(mWarriorListView->topLevelItem(index));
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
    mWarriorListView->setCurrentItem(mWarriorListView->topLevelItem(index));
    WarriorOpenClick();
    return true;
}

void TFormMain::WarriorOpenClick() {
    const int index = SelectedWarriorIndex();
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
    const int index = SelectedWarriorIndex();
    TGUIWarrior* entry = mGUIWarriorManager->GetWarrior(index);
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
            if (static_cast<std::size_t>(index) < mProcessCounts.size()) {
                mProcessCounts.erase(mProcessCounts.begin() + index);
            }
            if (static_cast<std::size_t>(index) < mPSpaces.size()) {
                mPSpaces.erase(mPSpaces.begin() + index);
            }
            mBattleWarriorCount =
                std::min(mBattleWarriorCount, mSimulator->Battle().WarriorCount());
        }
    }
    RefreshWarriorListView();
    UpdateMaxSounds();
}

// ------------------------------------------------------------------- Core Views

TFormCoreView* TFormMain::ActiveFormCoreView() const {
    return mActiveFormCoreView.data();
}

void TFormMain::SetActiveFormCoreView(TFormCoreView* ParaView) {
    mActiveFormCoreView = ParaView;
}

std::vector<TFormCoreView*> TFormMain::CoreViews() const {
    std::vector<TFormCoreView*> views;
    for (const QPointer<TFormCoreView>& view : mCoreViews) {
        if (!view.isNull()) {
            views.push_back(view.data());
        }
    }
    return views;
}

void TFormMain::ForgetCoreView(TFormCoreView* ParaView) {
    std::erase_if(mCoreViews, [ParaView](const QPointer<TFormCoreView>& view) {
        return view.isNull() || view.data() == ParaView;
    });
    if (mActiveFormCoreView == ParaView) {
        // Clicks in the picture steer the most recently opened view still open.
        mActiveFormCoreView = mCoreViews.empty() ? nullptr : mCoreViews.back().data();
    }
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

void TFormMain::MenuItemCoreViewClick() {
    auto* view = new TFormCoreView(this, mSimulator.get());
    connect(view, &TFormCoreView::Activated, this,
            [this](TFormCoreView* ParaView) { SetActiveFormCoreView(ParaView); });
    connect(view, &TFormCoreView::Closing, this,
            [this](TFormCoreView* ParaView) { ForgetCoreView(ParaView); });
    connect(view, &TFormCoreView::RangeChanged, this, &TFormMain::CoreViewRangeChanged);
    // A breakpoint set or cleared shows in the picture and the other views at once.
    connect(view, &TFormCoreView::BreakpointsChanged, this, &TFormMain::CoreViewRangeChanged);
    mCoreViews.emplace_back(view);
    // The newest view is the one the picture steers, focused or not.
    mActiveFormCoreView = view;
    view->move(geometry().center() - view->rect().center());
    view->show();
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

// ------------------------------------------------------------------- core picture

void TFormMain::LayOutCorePicture() {
    // The largest whole-pixel cells with which the core fits the picture's area, the
    // rows as wide as the area allows; where even the smallest cells do not fit, the
    // smallest are drawn and the control scales the picture down smoothly.
    TSimulatorCoreVisualizer& frame = mFrameVisualizer;
    const std::int32_t cells = std::max(frame.CoreSize(), 1);
    const int width = mPixelMapControlCore->width();
    const int height = mPixelMapControlCore->height();
    const int spacing = 1;
    const int smallestPitch = 4; // 3 x 3 cells: the smallest that show a mark's shape
    int pitch = smallestPitch;
    std::int32_t columns = 128;
    bool fits = false;
    for (int candidate = LargestCellPitch; candidate >= smallestPitch; --candidate) {
        const std::int32_t fitting = std::min<std::int32_t>((width - spacing) / candidate, cells);
        if (fitting < 1) {
            continue;
        }
        const std::int32_t rows = (cells + fitting - 1) / fitting;
        if (spacing + rows * candidate <= height) {
            pitch = candidate;
            columns = fitting;
            fits = true;
            break;
        }
    }
    if (!fits) {
        // Nothing fits at whole pixels: keep the proportions of the area.
        const double aspect = height > 0 ? static_cast<double>(width) / height : 2.0;
        columns = std::clamp<std::int32_t>(
            static_cast<std::int32_t>(std::ceil(std::sqrt(cells * std::max(aspect, 0.1)))), 1,
            cells);
    }
    const std::int32_t rows = (cells + columns - 1) / columns;
    frame.SetCellSpacingWidth(spacing);
    frame.SetCellSpacingHeight(spacing);
    frame.SetCellWidth(pitch - spacing);
    frame.SetCellHeight(pitch - spacing);
    frame.SetInstructionPointerWidth(pitch);
    frame.SetInstructionPointerHeight(pitch);
    frame.SetCoreWidth(columns);
    frame.SetCoreHeight(rows);
    if (frame.DisplayWidth() != frame.MinDisplayWidth() ||
        frame.DisplayHeight() != frame.MinDisplayHeight()) {
        frame.SetDisplayWidth(frame.MinDisplayWidth());
        frame.SetDisplayHeight(frame.MinDisplayHeight());
    }
    RedrawWhileIdle();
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
