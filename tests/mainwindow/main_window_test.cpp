// The main window driven through its real controls: the warrior list, Start and Stop,
// Pause and Continue, stepping, the end of a battle and its scores, the speed controls,
// the refresh rate, and the Core Views it recolours and steers.

#include "authoring/UnitEditorMain.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"
#include "mainwindow/UnitMain.h"
#include "simulation/unit_TSpeedThrottle_version_020.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "tests/mainwindow/gui_test_helpers.h"
#include "visualization/UnitCoreView.h"
#include "visualization/unit_TPixelMapControl_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

const QString ImpSource = QStringLiteral(";name Imp\n;author test\n        MOV.I $0, $1\n");
const QString DuckSource = QStringLiteral(";name Duck\n;author test\n        DAT.F #0, #0\n");

} // namespace

class TMainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TFormMain> mWindow;

    template <typename T> T* Control(const char* ParaName) {
        T* control = mWindow->findChild<T*>(QLatin1String(ParaName));
        if (control == nullptr) {
            qFatal("no control %s", ParaName);
        }
        return control;
    }
    void Trigger(const char* ParaAction) { Control<QAction>(ParaAction)->trigger(); }
    void Click(const char* ParaButton) { Control<QPushButton>(ParaButton)->click(); }
    QTreeWidget* List() { return Control<QTreeWidget>("WarriorListView"); }
    QString Cell(int ParaRow, int ParaColumn) {
        QTreeWidgetItem* item = List()->topLevelItem(ParaRow);
        return item == nullptr ? QStringLiteral("<no row>") : item->text(ParaColumn);
    }
    void SelectRow(int ParaRow) { List()->setCurrentItem(List()->topLevelItem(ParaRow)); }
    QString StartStopText() { return Control<QPushButton>("ButtonStartStop")->text(); }

    // New, then type the source into the new warrior's editor and compile it there.
    bool AddWarrior(const QString& ParaSource) {
        Trigger("WarriorNew");
        TGUIWarriorManager& manager = mWindow->WarriorManager();
        TFormEditorMain* editor = manager.GetWarrior(manager.WarriorCount() - 1)->Editor();
        editor->SynEditMain()->setText(ParaSource);
        return editor->Compile();
    }

    // The cycle the battle stands at once the worker has used up the cycles granted
    // by a stepping button and stopped moving.
    int SteppedCycle() {
        const TSpeedThrottle& cycles = mWindow->Simulator().CycleThrottle();
        for (int waited = 0; waited < 5000 && cycles.Quantity() >= 1.0; waited += 10) {
            QTest::qWait(10);
        }
        return SettledCycle();
    }

    // The cycle the battle stands at once it has stopped moving.
    int SettledCycle() {
        int cycle = mWindow->Simulator().Cycle();
        for (int settled = 0; settled < 5;) {
            QTest::qWait(40);
            const int now = mWindow->Simulator().Cycle();
            settled = now == cycle ? settled + 1 : 0;
            cycle = now;
        }
        return cycle;
    }

private slots:
    void init() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not on the search path");
        }
        mWindow = std::make_unique<TFormMain>();
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    }
    void cleanup() { mWindow.reset(); }

    void startsIdleWithTheDesignedSpeeds() {
        QVERIFY(mWindow->windowTitle().startsWith(QStringLiteral("Quorvane (")));
        QCOMPARE(StartStopText(), QStringLiteral("Start"));
        QCOMPARE(List()->topLevelItemCount(), 0);
        const char* edits[] = {"EditActionsPerSecond", "EditWarriorsPerSecond",
                               "EditProcessesPerSecond", "EditCyclesPerSecond",
                               "EditRoundsPerSecond"};
        const char* texts[] = {"1", "1", "1", "25", "1"};
        for (int row = 0; row < TFormMain::g_count; ++row) {
            QCOMPARE(Control<QLineEdit>(edits[row])->text(), QLatin1String(texts[row]));
            const TSpeedThrottle& throttle =
                mWindow->Throttle(static_cast<TFormMain::TGranularity>(row));
            QCOMPARE(throttle.Speed(), QString(texts[row]).toDouble());
            QCOMPARE(throttle.Enabled(), row == TFormMain::g_cycle);
        }
        QVERIFY(Control<QRadioButton>("RadioButtonCyclesPerSecond")->isChecked());
        QCOMPARE(mWindow->VisualizationInterval(), 16);
        QVERIFY(mWindow->VisualizationTimerActive());
    }

    void newOpenAndDeleteWarriors() {
        Trigger("WarriorNew");
        Trigger("WarriorNew");
        QCOMPARE(List()->topLevelItemCount(), 2);
        QCOMPARE(Cell(1, 0), QStringLiteral("2"));
        QCOMPARE(Cell(1, 1), QStringLiteral("unknown"));

        SelectRow(1);
        Trigger("WarriorOpen");
        TFormEditorMain* editor = mWindow->WarriorManager().GetWarrior(1)->Editor();
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->windowTitle(), QStringLiteral("Quorvane, Editing warrior 2: unknown"));
        editor->SynEditMain()->setText(ImpSource);
        QVERIFY(editor->Compile());
        QVERIFY(editor->close());
        QCOMPARE(Cell(1, 1), QStringLiteral("Imp")); // closing the editor refreshed the list
        QCOMPARE(Cell(1, 2), QStringLiteral("test"));
        QCOMPARE(Cell(1, 3), QStringLiteral("1"));

        SelectRow(1);
        auto answer = AnswerNextMessageBox(QMessageBox::No);
        Trigger("WarriorDelete");
        QVERIFY(answer->mAnswered);
        QCOMPARE(answer->mText, QStringLiteral("Delete warrior 2: Imp ?"));
        QCOMPARE(List()->topLevelItemCount(), 2);

        SelectRow(0);
        answer = AnswerNextMessageBox(QMessageBox::Yes);
        Trigger("WarriorDelete");
        QVERIFY(answer->mAnswered);
        QCOMPARE(List()->topLevelItemCount(), 1);
        QCOMPARE(Cell(0, 0), QStringLiteral("1"));
        QCOMPARE(Cell(0, 1), QStringLiteral("Imp"));

        // Nothing selected: Open and Delete do nothing (no question is asked).
        List()->clearSelection();
        Trigger("WarriorOpen");
        Trigger("WarriorDelete");
        QCOMPARE(List()->topLevelItemCount(), 1);
    }

    void refreshRate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("ticking");
        QTest::newRow("60") << QStringLiteral("60") << 16 << true;
        QTest::newRow("1000") << QStringLiteral("1000") << 1 << true;
        QTest::newRow("0.5") << QStringLiteral("0.5") << 2000 << true;
        QTest::newRow("0 is ignored") << QStringLiteral("0") << 16 << true;
        QTest::newRow("-5 is ignored") << QStringLiteral("-5") << 16 << true;
        QTest::newRow("x is ignored") << QStringLiteral("x") << 16 << true;
        QTest::newRow("above 1000 stops the tick") << QStringLiteral("2000") << 0 << false;
        QTest::newRow("tiny rate stays in range") << QStringLiteral("1e-12") << INT_MAX << true;
    }
    void refreshRate() {
        QFETCH(QString, text);
        QFETCH(int, interval);
        QFETCH(bool, ticking);
        auto* edit = Control<QLineEdit>("LabeledEditVisualizerRefreshRate");
        edit->clear();
        QTest::keyClicks(edit, text);
        QCOMPARE(mWindow->VisualizationInterval(), interval);
        QCOMPARE(mWindow->VisualizationTimerActive(), ticking);
    }

    void trackbarsEditsAndGranularities() {
        auto* cycles = Control<QSlider>("TrackBarCyclesPerSecond");
        auto* cyclesEdit = Control<QLineEdit>("EditCyclesPerSecond");
        TSpeedThrottle& cycleThrottle = mWindow->Simulator().CycleThrottle();
        cycles->setValue(80000);
        QCOMPARE(cyclesEdit->text(), QStringLiteral("80000"));
        QCOMPARE(cycleThrottle.Speed(), 80000.0);

        cyclesEdit->setText(QStringLiteral("fast"));
        QCOMPARE(cycles->value(), 80000);
        QCOMPARE(cycleThrottle.Speed(), 80000.0);
        cyclesEdit->setText(QStringLiteral("-5"));
        QCOMPARE(cycles->value(), 0);
        QCOMPARE(cycleThrottle.Speed(), -5.0);
        QCOMPARE(cyclesEdit->text(), QStringLiteral("-5")); // no echo from the trackbar

        Control<QLineEdit>("EditActionsPerSecond")->setText(QStringLiteral("100"));
        QCOMPARE(Control<QSlider>("TrackBarActionsPerSecond")->value(), 3);
        QCOMPARE(mWindow->Simulator().ActionThrottle().Speed(), 100.0);

        Control<QLineEdit>("EditRoundsPerSecond")->setText(QStringLiteral("2"));
        QTest::mouseClick(Control<QRadioButton>("RadioButtonRoundsPerSecond"), Qt::LeftButton);
        for (int row = 0; row < TFormMain::g_count; ++row) {
            QCOMPARE(mWindow->Throttle(static_cast<TFormMain::TGranularity>(row)).Enabled(),
                     row == TFormMain::g_round);
        }
        QCOMPARE(mWindow->Simulator().RoundThrottle().Speed(), 2.0);

        Control<QCheckBox>("CheckBoxParallelExecution")->click();
        QVERIFY(mWindow->Simulator().ParallelExecution());
        Control<QCheckBox>("CheckBoxParallelExecution")->click();
        QVERIFY(!mWindow->Simulator().ParallelExecution());
    }

    void cycleStepButtonsGrantCycles_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<double>("quantity");
        QTest::newRow("1") << QStringLiteral("ButtonManualCycles1") << QString() << 1.0;
        QTest::newRow("5000") << QStringLiteral("Button39") << QString() << 5000.0;
        QTest::newRow("Custom: 20000")
            << QStringLiteral("Button32") << QStringLiteral("20000") << 20000.0;
        QTest::newRow("Custom: capped")
            << QStringLiteral("Button32") << QStringLiteral("100000") << 80000.0;
        QTest::newRow("Custom: 2.5") << QStringLiteral("Button32") << QStringLiteral("2.5") << 2.5;
        QTest::newRow("Custom: text keeps the credit")
            << QStringLiteral("Button32") << QStringLiteral("many") << 0.0;
        QTest::newRow("All") << QStringLiteral("Button33") << QString() << 80000.0;
    }
    void cycleStepButtonsGrantCycles() {
        QFETCH(QString, button);
        QFETCH(QString, custom);
        QFETCH(double, quantity);
        if (!custom.isEmpty()) {
            Control<QLineEdit>("EditCustomCycles")->setText(custom);
        }
        Control<QPushButton>(qPrintable(button))->click();
        TSpeedThrottle& cycles = mWindow->Simulator().CycleThrottle();
        QCOMPARE(cycles.Speed(), 0.0);
        QVERIFY(cycles.Enabled());
        QCOMPARE(cycles.Quantity(), quantity);
        QVERIFY(!Control<QRadioButton>("RadioButtonCyclesPerSecond")->isChecked());
        QCOMPARE(Control<QLineEdit>("EditCyclesPerSecond")->text(), QStringLiteral("25"));

        // Back to metered running at the edit's speed.
        QTest::mouseClick(Control<QRadioButton>("RadioButtonCyclesPerSecond"), Qt::LeftButton);
        QCOMPARE(cycles.Speed(), 25.0);
    }

    void battleStepsPausesAndStops() {
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(AddWarrior(ImpSource));
        Click("ButtonStartStop");
        QVERIFY(mWindow->Running());
        QCOMPARE(StartStopText(), QStringLiteral("Stop"));
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().Cycle() > 0, 3000);

        Click("ButtonManualCycles5");
        const int before = SteppedCycle();
        Click("ButtonManualCycles5");
        QCOMPARE(SteppedCycle(), before + 5);
        Click("ButtonManualCycles1");
        QCOMPARE(SteppedCycle(), before + 6);

        // Metered again, then paused: the battle stands still until Continue.
        QTest::mouseClick(Control<QRadioButton>("RadioButtonCyclesPerSecond"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().Cycle() > before + 6, 3000);
        Click("ButtonPauseUnpause");
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Continue"));
        const int paused = SettledCycle();
        QTest::qWait(200);
        QCOMPARE(mWindow->Simulator().Cycle(), paused);
        Click("ButtonPauseUnpause");
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Pause"));
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().Cycle() > paused, 3000);

        Click("ButtonStartStop");
        QVERIFY(!mWindow->Running());
        QCOMPARE(StartStopText(), QStringLiteral("Start"));
        QVERIFY(!mWindow->VisualizationTimerActive());
    }

    void pauseWhileIdleDoesNothingAndAPausedStopStartsPaused() {
        Click("ButtonPauseUnpause");
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Pause"));
        QVERIFY(AddWarrior(ImpSource));
        Click("ButtonStartStop");
        Click("ButtonPauseUnpause");
        Click("ButtonStartStop");
        Click("ButtonStartStop");
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Continue"));
        const int standing = SettledCycle();
        QVERIFY(standing <= 1);
        Click("ButtonPauseUnpause");
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().Cycle() > standing, 3000);
        Click("ButtonStartStop");
    }

    void battleEndsByItselfAndShowsTheScores() {
        mWindow->SimulatorSettings().SetMaxRounds(2);
        mWindow->SimulatorSettings().SetMaxCycles(300);
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(AddWarrior(DuckSource));
        QVERIFY(AddWarrior(ImpSource));
        Control<QLineEdit>("EditCyclesPerSecond")->setText(QStringLiteral("100000"));
        Click("ButtonStartStop");
        // The one-second timer notices the end.
        QTRY_COMPARE_WITH_TIMEOUT(StartStopText(), QStringLiteral("Start"), 5000);
        QVERIFY(!mWindow->Running());
        // Both imps survive every round and share it; the duck dies at once.
        QCOMPARE(Cell(0, 4), QStringLiteral("2"));
        QCOMPARE(Cell(1, 4), QStringLiteral("0"));
        QCOMPARE(Cell(2, 4), QStringLiteral("2"));
        // And the processes each had at the end: one imp each, none for the duck.
        QCOMPARE(Cell(0, 5), QStringLiteral("1"));
        QCOMPARE(Cell(1, 5), QStringLiteral("0"));

        // Deleting the duck: the last imp moves up with its own score.
        SelectRow(1);
        const auto answer = AnswerNextMessageBox(QMessageBox::Yes);
        Trigger("WarriorDelete");
        QVERIFY(answer->mAnswered);
        QCOMPARE(List()->topLevelItemCount(), 2);
        QCOMPARE(Cell(1, 0), QStringLiteral("2"));
        QCOMPARE(Cell(1, 1), QStringLiteral("Imp"));
        QCOMPARE(Cell(1, 4), QStringLiteral("2"));
        QCOMPARE(Cell(1, 5), QStringLiteral("1"));
    }

    void deletingDuringABattleIsRefused() {
        QVERIFY(AddWarrior(ImpSource));
        Click("ButtonStartStop");
        SelectRow(0);
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        Trigger("WarriorDelete");
        QVERIFY(answer->mAnswered);
        QVERIFY(answer->mText.contains(QStringLiteral("Stop it")));
        QCOMPARE(List()->topLevelItemCount(), 1);
        QCOMPARE(mWindow->Simulator().Battle().WarriorCount(), 1);
        Click("ButtonStartStop");
    }

    void settingsTheSimulatorRefusesAreReportedInsteadOfRun() {
        mWindow->SimulatorSettings().SetMaxRounds(-1);
        QVERIFY(AddWarrior(ImpSource));
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        Click("ButtonStartStop");
        QVERIFY(answer->mAnswered);
        QVERIFY(!answer->mText.isEmpty());
        QVERIFY(!mWindow->Running());
        QCOMPARE(StartStopText(), QStringLiteral("Start"));
    }

    void theFirstFiveWarriorsGetFixedColours() {
        for (int count = 0; count < 6; ++count) {
            QVERIFY(AddWarrior(ImpSource));
        }
        Click("ButtonStartStop");
        const TSimulatorCoreVisualizer& visualizer = mWindow->CoreVisualizer();
        QCOMPARE(visualizer.WarriorCount(), 6);
        const TColor fixed[] = {0x00FFFF, 0xFFFF00, 0xFFFFFF, 0x00FF00, 0xFF00FF};
        for (int index = 0; index < 5; ++index) {
            QCOMPARE(visualizer.WarriorColor(index), fixed[index]);
        }
        QCOMPARE(visualizer.WarriorColor(5), mWindow->WarriorManager().GetWarrior(5)->Color());
        QCOMPARE(Cell(5, 0), QStringLiteral("6"));
        Click("ButtonStartStop");
    }

    void coreViewsAreRecolouredInTheOrderTheyWereOpened() {
        Trigger("MenuItemCoreView");
        Trigger("MenuItemCoreView");
        std::vector<TFormCoreView*> views = mWindow->CoreViews();
        QCOMPARE(views.size(), std::size_t{2});
        mWindow->TimerVisualizationTimer();
        QCOMPARE(views[0]->CoreVisualizerLineColor().Value(), 0x0000FFu);
        QCOMPARE(views[1]->CoreVisualizerLineColor().Value(), 0xFF0000u);
        QCOMPARE(views[1]->Viewer().Bitmap().pixelColor(0, 0), QColor(0, 0, 255));
        // Both list cell 0; the later view's underline lies on top.
        const TPixelMap& image = mWindow->FrameVisualizer().PixelMap();
        QCOMPARE(image.PixelAt(1, 4), (TPixel{0, 0, 255, 0}));

        QVERIFY(views[0]->close());
        mWindow->TimerVisualizationTimer();
        views = mWindow->CoreViews();
        QCOMPARE(views.size(), std::size_t{1});
        QCOMPARE(views[0]->CoreVisualizerLineColor().Value(), 0x0000FFu);
        QCOMPARE(image.PixelAt(1, 4), (TPixel{255, 0, 0, 0}));
    }

    void clicksInTheImageSteerTheActiveCoreView() {
        Trigger("MenuItemCoreView");
        TFormCoreView* view = mWindow->CoreViews().at(0);
        QTRY_COMPARE(mWindow->ActiveFormCoreView(), view); // a new window comes up active
        auto* image = Control<TPixelMapControl>("PixelMapControlCore");
        const int start = view->CellRangeStart();
        mWindow->SetActiveFormCoreView(nullptr); // as if no Core View had been activated
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(5, 1));
        QCOMPARE(view->CellRangeStart(), start);

        mWindow->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), mWindow->windowHandle());
        QCOMPARE(mWindow->ActiveFormCoreView(), nullptr);
        view->activateWindow();
        QTRY_COMPARE(mWindow->ActiveFormCoreView(), view);
        QTest::mousePress(image, Qt::LeftButton, {}, QPoint(5, 1));
        QCOMPARE(view->CellRangeStart(), 1);
        QCOMPARE(view->CellRangeStop(), 1 + view->MaxCellCount());
        QTest::mouseMove(image, QPoint(1, 5)); // one row down: cell 128
        QCOMPARE(view->CellRangeStart(), 128);
        QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(1, 5));
        QCOMPARE(view->CellRangeStart(), 128);

        QVERIFY(view->close());
        QCOMPARE(mWindow->ActiveFormCoreView(), nullptr);
    }
};

QTEST_MAIN(TMainWindowTest)
#include "main_window_test.moc"
