// The main window driven through its real controls: the warrior list, Start and Stop,
// Pause and Continue, stepping, the end of a battle and its scores, the speed controls,
// the refresh rate, and the Core Views it recolours and steers.

#include "authoring/UnitEditorMain.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"
#include "mainwindow/UnitMain.h"
#include "mainwindow/battle_images.h"
#include "mainwindow/battle_settings_dialog.h"
#include "simulation/unit_TSpeedThrottle_version_020.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "tests/mainwindow/gui_test_helpers.h"
#include "tests/mainwindow/main_window_fixture.h"
#include "visualization/UnitCoreView.h"
#include "visualization/unit_TPixelMapControl_version_001.h"
#include "visualization/unit_TSimulatorCoreViewer_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

// Each private slot below is one Qt Test function, and QtTest runs init before it and cleanup
// after it, so every test starts from a fresh TFormMain held in the fixture's mWindow. The private
// base supplies Control, Trigger, Click, List, Cell and AddWarrior, and those helpers stop the run
// with qFatal when an object name is not found.
class TMainWindowTest : public QObject, private TMainWindowFixture {
    Q_OBJECT

    void SelectRow(int ParaRow) { List()->setCurrentItem(List()->topLevelItem(ParaRow)); }
    // The caption reads "Start" while no battle runs and "Stop" while one does, so several tests
    // use it as the visible sign of the running state.
    QString StartStopText() { return Control<QPushButton>("ButtonStartStop")->text(); }

    // The cycle the battle stands at once the worker has used up the cycles granted
    // by a stepping button: it then waits at the cycle gate.
    int SteppedCycle() {
        // Returns only after the worker has spent a step's grant. It waits until less than one
        // whole cycle of credit is left, then goes through ParkedCycle so the cycle it reads is
        // one the worker has stopped at, not one it is still passing.
        const TSpeedThrottle& cycles = mWindow->Simulator().CycleThrottle();
        // qWaitFor processes events while it polls and returns false after 10 seconds. A timeout
        // only warns, so the caller's QCOMPARE on the returned cycle is what reports the failure.
        if (!QTest::qWaitFor([&] { return cycles.Quantity() < 1.0; }, 10000)) {
            qWarning("the worker never used up its cycles");
        }
        return ParkedCycle();
    }

    // The cycle the battle stands at once the worker waits at the cycle gate with
    // nothing to spend (paused, or a grant used up). A wake-up signal, once the worker
    // has taken it, proves it was asleep at the gate and looked again: any credit
    // would have moved it on.
    int ParkedCycle() {
        // This is not const, unlike in SteppedCycle, because the setter below is called to wake
        // the worker.
        TSpeedThrottle& cycles = mWindow->Simulator().CycleThrottle();
        // Setting the waiting time to the value it already has leaves the metering unchanged. Its
        // only effect is the wake-up signal at the gate.
        cycles.SetMaximumWaitingTime(cycles.MaximumWaitingTime()); // signals the gate
        // The flag drops once the worker has taken the signal. A worker with credit would then
        // move on, so the cycle read afterwards is one it is parked at.
        if (!QTest::qWaitFor([&] { return !cycles.ContinueSignalled(); }, 10000)) {
            qWarning("the worker never came to the cycle gate");
        }
        return LockedCycle();
    }

    // Reads the cycle while holding the simulator's lock, so the worker cannot advance it halfway
    // through the read. Every Lock here is paired with an UnLock before the method returns.
    int LockedCycle() {
        TSimulator& simulator = mWindow->Simulator();
        simulator.Lock();
        const int cycle = simulator.Cycle();
        simulator.UnLock();
        return cycle;
    }

    // Closing a Core View's dock is expected to remove that view from CoreViews(). The QVERIFY
    // checks this, but inside a helper it only returns from the helper; the test itself goes on
    // with the failure recorded.
    void CloseCoreViews() {
        for (TFormCoreView* view : mWindow->CoreViews()) {
            mWindow->CoreViewDock(view)->close();
        }
        QVERIFY(mWindow->CoreViews().empty());
    }

private slots:
    // AddWarrior compiles through the external assembler, so without it no test here can run.
    // QSKIP in init skips the test function that was about to start.
    void init() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not on the search path");
        }
        mWindow = std::make_unique<TFormMain>();
        // The window must be exposed before geometry, focus, grabs and mouse events mean anything,
        // hence the wait after show.
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    }
    // Destroying the window after each test keeps a battle, a Core View or a dock layout from one
    // test out of the next. Tests that replace mWindow themselves get their replacement destroyed
    // here.
    void cleanup() { mWindow.reset(); }

    // The two arrays are indexed by TGranularity, from actions up to rounds, so they must keep
    // TFormMain::g_count entries in that order. Only the cycle throttle starts enabled, matching
    // the ticked cycles radio button. An interval of 16 ms is 1000 / 60 truncated, which is the
    // same value the "60" row of refreshRate expects.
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
            // The edit's default text and the throttle's speed must agree: "25" becomes 25.0 on
            // the cycle row and 1.0 on the others.
            QCOMPARE(throttle.Speed(), QString(texts[row]).toDouble());
            QCOMPARE(throttle.Enabled(), row == TFormMain::g_cycle);
        }
        QVERIFY(Control<QRadioButton>("RadioButtonCyclesPerSecond")->isChecked());
        QCOMPARE(mWindow->VisualizationInterval(), 16);
        QVERIFY(mWindow->VisualizationTimerActive());
    }

    // Two News give rows 0 and 1. Column 0 holds the warrior's number and column 1 a placeholder
    // name marked "(not compiled)" until a compile succeeds.
    void newOpenAndDeleteWarriors() {
        Trigger("WarriorNew");
        Trigger("WarriorNew");
        QCOMPARE(List()->topLevelItemCount(), 2);
        QCOMPARE(Cell(1, 0), QStringLiteral("2"));
        QCOMPARE(Cell(1, 1), QStringLiteral("warrior 2 (not compiled)"));

        SelectRow(1);
        Trigger("WarriorOpen");
        TFormEditorMain* editor = mWindow->WarriorManager().GetWarrior(1)->Editor();
        QVERIFY(editor->isVisible());
        // "[*]" is Qt's placeholder for the window-modified marker. The number in the caption is
        // the warrior's list position and the name after the colon is its current name.
        QCOMPARE(editor->windowTitle(),
                 QStringLiteral("Quorvane, Editing warrior 2: warrior 2[*]"));
        editor->SynEditMain()->setText(ImpSource);
        QVERIFY(editor->Compile());
        // The compile alone refreshes the row and the caption, and keeps the selection.
        QCOMPARE(Cell(1, 1), QStringLiteral("Imp"));
        QCOMPARE(Cell(1, 2), QStringLiteral("test"));
        QCOMPARE(Cell(1, 3), QStringLiteral("1"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Quorvane, Editing warrior 2: Imp[*]"));
        QCOMPARE(List()->currentItem(), List()->topLevelItem(1));
        QVERIFY(editor->close());
        QVERIFY(!editor->isVisible());

        SelectRow(1);
        // The answerer is armed before Trigger, because the delete question is modal and Trigger
        // does not return until someone presses a button in it.
        auto answer = AnswerNextMessageBox(QMessageBox::No);
        Trigger("WarriorDelete");
        QVERIFY(answer->mAnswered);
        // The question names the warrior by number and name. Answering No leaves both rows in
        // place.
        QCOMPARE(answer->mText, QStringLiteral("Delete warrior 2: Imp ?"));
        QCOMPARE(List()->topLevelItemCount(), 2);

        // Deleting row 0 renumbers the remaining warrior to 1, and its open editor's caption
        // follows the new number.
        SelectRow(0);
        answer = AnswerNextMessageBox(QMessageBox::Yes);
        Trigger("WarriorDelete");
        QVERIFY(answer->mAnswered);
        QCOMPARE(List()->topLevelItemCount(), 1);
        QCOMPARE(Cell(0, 0), QStringLiteral("1"));
        QCOMPARE(Cell(0, 1), QStringLiteral("Imp"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Quorvane, Editing warrior 1: Imp[*]"));
        // The warrior that moved up into the deleted one's row is not chosen for the
        // next Delete.
        QVERIFY(List()->selectedItems().isEmpty());

        // A double click on a row opens its editor.
        editor->hide();
        // Emitting the signal directly stands in for the double click. Clearing the selection
        // first shows that the row passed with the signal is enough to open its editor.
        List()->clearSelection();
        emit List()->itemDoubleClicked(List()->topLevelItem(0), 1);
        QVERIFY(editor->isVisible());

        // Nothing selected: Open and Delete do nothing (no question is asked).
        List()->clearSelection();
        Trigger("WarriorOpen");
        Trigger("WarriorDelete");
        QCOMPARE(List()->topLevelItemCount(), 1);
    }

    // The interval is 1000 / rate in milliseconds, truncated: 60 gives 16, 1000 gives 1 and 0.5
    // gives 2000. A fresh window starts at 16, and that value stays when a text is refused or
    // ignored. The timer keeps ticking in every row.
    void refreshRate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("ticking");
        QTest::newRow("60") << QStringLiteral("60") << 16 << true;
        QTest::newRow("1000") << QStringLiteral("1000") << 1 << true;
        QTest::newRow("0.5") << QStringLiteral("0.5") << 2000 << true;
        QTest::newRow("0 is ignored") << QStringLiteral("0") << 16 << true;
        // What cannot be a rate is refused as it is typed, and the rate in use stays: a
        // negative rate, letters, a rate above 1000 (the 200 typed on the way counts), an
        // exponent (the 1 before it counts).
        QTest::newRow("-5 is refused") << QStringLiteral("-5") << 16 << true;
        QTest::newRow("x is refused") << QStringLiteral("x") << 16 << true;
        // Typed one key at a time, "2" gives 500, "20" gives 50 and "200" gives 5. The final
        // "2000" is above 1000 and refused, so 5 stays.
        QTest::newRow("above 1000 is refused") << QStringLiteral("2000") << 5 << true;
        // "1" alone gives 1000 ms. The "e" that follows is refused, so the interval stays at 1000.
        QTest::newRow("exponent is refused") << QStringLiteral("1e-12") << 1000 << true;
    }
    // keyClicks sends each character as its own key press, so every prefix of the text passes
    // through the edit's validation and the window's handling, as it would when a player types it.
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

    // Moving the trackbar writes its value into the edit and the throttle; 80000 is its maximum.
    void trackbarsEditsAndGranularities() {
        auto* cycles = Control<QSlider>("TrackBarCyclesPerSecond");
        auto* cyclesEdit = Control<QLineEdit>("EditCyclesPerSecond");
        TSpeedThrottle& cycleThrottle = mWindow->Simulator().CycleThrottle();
        cycles->setValue(80000);
        QCOMPARE(cyclesEdit->text(), QStringLiteral("80000"));
        QCOMPARE(cycleThrottle.Speed(), 80000.0);

        // Texts that are no speed change nothing, typed or set; a speed of 0 would stop
        // the battle while it still counts as running.
        for (const char* text : {"fast", "-5", "0", "", "80001"}) {
            cyclesEdit->setText(QLatin1String(text));
            QCOMPARE(cycles->value(), 80000);
            QCOMPARE(cycleThrottle.Speed(), 80000.0);
        }
        // Typed, such text stays in the field, marked, until it is left: then the field
        // shows the speed in use again.
        cyclesEdit->clear();
        // A refused typed text is not erased while the field has focus. The tooltip states the
        // allowed range, and leaving the field (editingFinished emitted by hand here) restores the
        // speed in use.
        QTest::keyClicks(cyclesEdit, QStringLiteral("-x"));
        QCOMPARE(cyclesEdit->text(), QStringLiteral("-x"));
        QVERIFY(cyclesEdit->toolTip().contains(QStringLiteral("1 to 80000")));
        emit cyclesEdit->editingFinished();
        QCOMPARE(cyclesEdit->text(), QStringLiteral("80000"));
        QCOMPARE(cycles->minimum(), 1);
        // A valid text moves the trackbar and the throttle. The trackbar's change must not write
        // back into the edit, which would rewrite what the player is typing.
        cyclesEdit->setText(QStringLiteral("7"));
        QCOMPARE(cycles->value(), 7);
        QCOMPARE(cycleThrottle.Speed(), 7.0);
        QCOMPARE(cyclesEdit->text(), QStringLiteral("7")); // no echo from the trackbar

        Control<QLineEdit>("EditActionsPerSecond")->setText(QStringLiteral("100"));
        // The actions trackbar position is not the speed itself: a speed of 100 sits at position
        // 3.
        QCOMPARE(Control<QSlider>("TrackBarActionsPerSecond")->value(), 3);
        QCOMPARE(mWindow->Simulator().ActionThrottle().Speed(), 100.0);

        Control<QLineEdit>("EditRoundsPerSecond")->setText(QStringLiteral("2"));
        // A real mouse click is used so the radio button's click handling runs. Afterwards the
        // round throttle is the only one enabled, and it uses the rounds speed typed just before.
        QTest::mouseClick(Control<QRadioButton>("RadioButtonRoundsPerSecond"), Qt::LeftButton);
        for (int row = 0; row < TFormMain::g_count; ++row) {
            QCOMPARE(mWindow->Throttle(static_cast<TFormMain::TGranularity>(row)).Enabled(),
                     row == TFormMain::g_round);
        }
        QCOMPARE(mWindow->Simulator().RoundThrottle().Speed(), 2.0);

        // Each click flips the simulator's parallel execution setting, so two clicks restore it.
        Control<QCheckBox>("CheckBoxParallelExecution")->click();
        QVERIFY(mWindow->Simulator().ParallelExecution());
        Control<QCheckBox>("CheckBoxParallelExecution")->click();
        QVERIFY(!mWindow->Simulator().ParallelExecution());
    }

    // Each cycle button runs a held battle exactly its count of cycles; what goes
    // beyond the round ends with it, held before the next round's first cycle.
    void cycleStepButtonsRunTheirCycles_data() {
        // button is the object name to click, custom the text for EditCustomCycles (empty means
        // nothing is typed), and round and cycle say where the battle must stand after the grant.
        // Button39 grants 5000, Button32 grants the custom count and Button33 grants the rest of
        // the round.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<int>("round");
        QTest::addColumn<int>("cycle");
        QTest::newRow("1") << QStringLiteral("ButtonManualCycles1") << QString() << 0 << 1;
        QTest::newRow("5000") << QStringLiteral("Button39") << QString() << 0 << 5000;
        QTest::newRow("Custom: 20000")
            << QStringLiteral("Button32") << QStringLiteral("20000") << 0 << 20000;
        // With the default limit of 80000 cycles, a grant of 80000 uses up round 0 and holds at
        // round 1, cycle 0, like "All".
        QTest::newRow("Custom: the whole round")
            << QStringLiteral("Button32") << QStringLiteral("80000") << 1 << 0;
        QTest::newRow("All") << QStringLiteral("Button33") << QString() << 1 << 0;
    }
    // Two imps keep the round from ending early, so only the grant or the cycle limit decides
    // where it stops. SetMaxRounds(2) makes sure a following round exists to be held at.
    void cycleStepButtonsRunTheirCycles() {
        QFETCH(QString, button);
        QFETCH(QString, custom);
        QFETCH(int, round);
        QFETCH(int, cycle);
        mWindow->SimulatorSettings().SetMaxRounds(2);
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(AddWarrior(ImpSource));
        // Stepping while idle starts a battle. The first SteppedCycle confirms it holds at cycle 0
        // before the grant is given.
        Click("ButtonManualCycles1"); // starts the battle held before its first cycle
        QCOMPARE(SteppedCycle(), 0);
        if (!custom.isEmpty()) {
            Control<QLineEdit>("EditCustomCycles")->setText(custom);
        }
        Click(qPrintable(button));
        TSpeedThrottle& cycles = mWindow->Simulator().CycleThrottle();
        // While holding, the cycle throttle runs at speed 0 but stays enabled, so the worker
        // spends only the granted cycles. The edit still shows 25, which is the speed Continue
        // goes back to.
        QCOMPARE(cycles.Speed(), 0.0);
        QVERIFY(cycles.Enabled());
        QCOMPARE(SteppedCycle(), cycle);
        mWindow->Simulator().Lock();
        QCOMPARE(mWindow->Simulator().Round(), round);
        mWindow->Simulator().UnLock();
        // The chosen speed stays ticked for Continue, and the battle holds meanwhile.
        QVERIFY(Control<QRadioButton>("RadioButtonCyclesPerSecond")->isChecked());
        QCOMPARE(Control<QLineEdit>("EditCyclesPerSecond")->text(), QStringLiteral("25"));
        QVERIFY(mWindow->Paused());
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Continue"));
        // Stops the battle before cleanup destroys the window.
        Click("ButtonStartStop");
    }

    // Nothing is compiled here and no answerer is armed, so the count must be refused before
    // anything asks about warriors; a message box would block the test. Nothing is held and the
    // speed stays at 25.
    void customStepThatIsNoCountGrantsNothing() {
        Control<QLineEdit>("EditCustomCycles")->setText(QStringLiteral("many"));
        Click("Button32");
        QVERIFY(!mWindow->Paused());
        QCOMPARE(mWindow->Simulator().CycleThrottle().Speed(), 25.0);
    }

    // Start runs metered at 25 cycles per second. The QTRY waits for the worker's first cycle so
    // the steps below begin from a running battle.
    void battleStepsPausesAndStops() {
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(AddWarrior(ImpSource));
        Click("ButtonStartStop");
        QVERIFY(mWindow->Running());
        QCOMPARE(StartStopText(), QStringLiteral("Stop"));
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().Cycle() > 0, 3000);

        // The first step while running holds the battle. Its cycle becomes the base, and each
        // later step must add exactly its count: 5, then 1, giving base + 6.
        Click("ButtonManualCycles5");
        const int before = SteppedCycle();
        Click("ButtonManualCycles5");
        QCOMPARE(SteppedCycle(), before + 5);
        Click("ButtonManualCycles1");
        QCOMPARE(SteppedCycle(), before + 6);

        // Continue runs metered again; then paused, the battle stands still until Continue.
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Continue"));
        // The Continue caption shows the battle is held; clicking it resumes metering, so the
        // cycle passes base + 6 within 3 seconds.
        Click("ButtonPauseUnpause");
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().Cycle() > before + 6, 3000);
        Click("ButtonPauseUnpause");
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Continue"));
        // ParkedCycle wakes the worker and reads where it waits. A second wake-up must find the
        // same cycle, proving that a pause grants no credit.
        const int paused = ParkedCycle();
        // Woken again, the worker still finds nothing to spend.
        QCOMPARE(ParkedCycle(), paused);
        Click("ButtonPauseUnpause");
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Pause"));
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().Cycle() > paused, 3000);

        // Stopping also halts the visualization timer, since an idle window has nothing to redraw.
        Click("ButtonStartStop");
        QVERIFY(!mWindow->Running());
        QCOMPARE(StartStopText(), QStringLiteral("Start"));
        QVERIFY(!mWindow->VisualizationTimerActive());
    }

    // Nothing is held once a battle is over: Start runs the next one, and the second
    // button offers Pause whenever no battle is held.
    void aBattleStoppedWhileHeldStartsRunning_data() {
        QTest::addColumn<QString>("hold");
        QTest::newRow("paused") << QStringLiteral("ButtonPauseUnpause");
        QTest::newRow("stepped") << QStringLiteral("ButtonManualCycles5");
    }
    void aBattleStoppedWhileHeldStartsRunning() {
        QFETCH(QString, hold);
        // While idle the second button does nothing and keeps offering Pause.
        Click("ButtonPauseUnpause"); // while idle: nothing
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Pause"));
        QVERIFY(!mWindow->Paused());
        QVERIFY(AddWarrior(ImpSource));
        Click("ButtonStartStop");
        Click(qPrintable(hold));
        QVERIFY(mWindow->Paused());
        // The battle is stopped while held. Afterwards the button offers Pause again and nothing
        // counts as paused.
        Click("ButtonStartStop");
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Pause"));
        QVERIFY(!mWindow->Paused());
        // The next Start runs metered at the designed 25 cycles per second instead of holding:
        // more than one cycle must pass within 3 seconds, and the speed reads 25 again.
        Click("ButtonStartStop");
        QVERIFY(!mWindow->Paused());
        QTRY_VERIFY_WITH_TIMEOUT(LockedCycle() > 1, 3000);
        QCOMPARE(mWindow->Simulator().CycleThrottle().Speed(), 25.0);
        Click("ButtonStartStop");
    }

    // With no warriors, a step explains itself and starts nothing: no battle, no hold, and the
    // speed is left untouched.
    void aStepWithNothingToRunSaysWhyAndHoldsNothing() {
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        Click("ButtonManualCycles1");
        QVERIFY(answer->mAnswered);
        QVERIFY2(answer->mText.contains(QStringLiteral("add and compile at least one warrior")),
                 qPrintable(answer->mText));
        QVERIFY(!mWindow->Running());
        QVERIFY(!mWindow->Paused());
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Pause"));
        QCOMPARE(mWindow->Simulator().CycleThrottle().Speed(), 25.0);
    }

    // Five rounds of at most 300 cycles is 1500 cycles, which takes well under a second at 80000
    // per second. The end is seen by the one-second timer, so the wait allows 5 seconds.
    void battleEndsByItselfAndShowsTheScores() {
        mWindow->SimulatorSettings().SetMaxRounds(5);
        mWindow->SimulatorSettings().SetMaxCycles(300);
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(AddWarrior(DuckSource));
        QVERIFY(AddWarrior(ImpSource));
        Control<QLineEdit>("EditCyclesPerSecond")->setText(QStringLiteral("80000"));
        Click("ButtonStartStop");
        // The one-second timer notices the end.
        QTRY_COMPARE_WITH_TIMEOUT(StartStopText(), QStringLiteral("Start"), 5000);
        QVERIFY(!mWindow->Running());
        // The status tells where the battle ended: in its last round.
        const QStringList status = mWindow->ExecutionStatusLines();
        // The status counts rounds from 1, so the last of five rounds reads "Round: 5 of 5". Memo3
        // must hold exactly these lines joined by newlines.
        QVERIFY2(status.contains(QStringLiteral("Round: 5 of 5")),
                 qPrintable(status.join(QLatin1Char('|'))));
        QVERIFY(status.contains(QStringLiteral("The battle is over.")));
        QCOMPARE(Control<QPlainTextEdit>("Memo3")->toPlainText(), status.join(QLatin1Char('\n')));
        // Both imps survive every round and share it; the duck dies at once.
        QCOMPARE(Cell(0, 4), QStringLiteral("5"));
        // Column 4 holds the score and column 5 the process count at the end of the battle.
        QCOMPARE(Cell(1, 4), QStringLiteral("0"));
        QCOMPARE(Cell(2, 4), QStringLiteral("5"));
        // And the processes each had at the end: one imp each, none for the duck.
        QCOMPARE(Cell(0, 5), QStringLiteral("1"));
        QCOMPARE(Cell(1, 5), QStringLiteral("0"));

        // Deleting the duck: the last imp moves up with its own score.
        SelectRow(1);
        // Row 2 moves up to row 1 and is renumbered 2, and it keeps its own score of 5 and its
        // single process instead of inheriting the duck's.
        const auto answer = AnswerNextMessageBox(QMessageBox::Yes);
        Trigger("WarriorDelete");
        QVERIFY(answer->mAnswered);
        QCOMPARE(List()->topLevelItemCount(), 2);
        QCOMPARE(Cell(1, 0), QStringLiteral("2"));
        QCOMPARE(Cell(1, 1), QStringLiteral("Imp"));
        QCOMPARE(Cell(1, 4), QStringLiteral("5"));
        QCOMPARE(Cell(1, 5), QStringLiteral("1"));
    }

    // While a battle runs, Delete only explains that the battle must be stopped. The list and the
    // simulator's battle both still hold the single warrior.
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

    // The rounds limit is broken only after compiling, since the assembler would refuse to compile
    // under it too. Start must then report the simulator's refusal in a box instead of running.
    void settingsTheSimulatorRefusesAreReportedInsteadOfRun() {
        // Compiled first: the assembler refuses such settings as well.
        QVERIFY(AddWarrior(ImpSource));
        mWindow->SimulatorSettings().SetMaxRounds(-1);
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        Click("ButtonStartStop");
        QVERIFY(answer->mAnswered);
        QVERIFY(!answer->mText.isEmpty());
        QVERIFY(!mWindow->Running());
        QCOMPARE(StartStopText(), QStringLiteral("Start"));
    }

    // Eight warriors in eight colours told apart at a glance, the first five the
    // designed ones; the ninth in its own. The list shows each in the picture's colour.
    void theFirstEightWarriorsGetDistinctFixedColours() {
        // Nine warriors are added so both the eight fixed colours and the ninth warrior's own
        // colour are checked.
        for (int count = 0; count < 9; ++count) {
            QVERIFY(AddWarrior(ImpSource));
        }
        Click("ButtonStartStop");
        const TSimulatorCoreVisualizer& visualizer = mWindow->CoreVisualizer();
        QCOMPARE(visualizer.WarriorCount(), 9);
        // The first five warriors have exactly these TColor values, in list order.
        const TColor designed[] = {0x00FFFF, 0xFFFF00, 0xFFFFFF, 0x00FF00, 0xFF00FF};
        for (int index = 0; index < 5; ++index) {
            QCOMPARE(visualizer.WarriorColor(index), designed[index]);
        }
        // Takes the byte at ParaShift, so the loop below compares the three colour channels one by
        // one.
        const auto channel = [](TColor ParaColor, int ParaShift) {
            return static_cast<int>((ParaColor >> ParaShift) & 0xFF);
        };
        // Each pair of the first eight must differ by at least 96 in some channel, whichever
        // channel that is. For 0x00FFFF against 0xFFFF00 the lowest byte gives 255 - 0 = 255,
        // which passes.
        for (int first = 0; first < 8; ++first) {
            for (int second = first + 1; second < 8; ++second) {
                const TColor a = visualizer.WarriorColor(first);
                const TColor b = visualizer.WarriorColor(second);
                int apart = 0;
                for (int shift : {0, 8, 16}) {
                    apart = std::max(apart, std::abs(channel(a, shift) - channel(b, shift)));
                }
                QVERIFY2(apart >= 96, qPrintable(QStringLiteral("warriors %1 and %2 look alike")
                                                     .arg(first + 1)
                                                     .arg(second + 1)));
            }
        }
        // From the ninth warrior on, the visualizer uses the warrior's own Color() instead of a
        // fixed one.
        QCOMPARE(visualizer.WarriorColor(8), mWindow->WarriorManager().GetWarrior(8)->Color());
        for (int row = 0; row < 9; ++row) {
            // The frame visualizer and the list agree with the core visualizer. The icon is drawn
            // at 12 by 12 and its middle pixel (6, 6) must be the warrior's colour.
            QCOMPARE(mWindow->FrameVisualizer().WarriorColor(row), visualizer.WarriorColor(row));
            const QImage swatch = List()->topLevelItem(row)->icon(0).pixmap(12, 12).toImage();
            QCOMPARE(swatch.pixelColor(6, 6), ColorFromTColor(visualizer.WarriorColor(row)));
        }
        QCOMPARE(Cell(8, 0), QStringLiteral("9"));
        Click("ButtonStartStop");
    }

    void coreViewsKeepTheColourOfTheOrderTheyWereMadeIn() {
        // All views are closed first so the two opened next are numbered from the start of the
        // colour order.
        CloseCoreViews();
        Trigger("MenuItemCoreView"); // the window's own view comes back first
        Trigger("MenuItemCoreView");
        std::vector<TFormCoreView*> views = mWindow->CoreViews();
        QCOMPARE(views.size(), std::size_t{2});
        // Calling the tick handler directly applies the view colours now instead of waiting for
        // the timer.
        mWindow->TimerVisualizationTimer();
        QCOMPARE(views[0]->CoreVisualizerLineColor().Value(), 0x0000FFu);
        QCOMPARE(views[1]->CoreVisualizerLineColor().Value(), 0xFF0000u);
        QCOMPARE(views[1]->Viewer().Bitmap().pixelColor(0, 0), QColor(0, 0, 255));
        // Both list cell 0; the later view's underline lies on top.
        const TPixelMap& image = mWindow->FrameVisualizer().PixelMap();
        // Cell 0's underline lies one pixel below the cell's top spacing and its height, on the
        // row at 1 + CellHeight. Both views list cell 0, and the pixel holds the second view's
        // colour.
        const int underline = 1 + mWindow->FrameVisualizer().CellHeight();
        QCOMPARE(image.PixelAt(1, underline), (TPixel{0, 0, 255, 0}));

        // Closing one leaves the other its colour.
        QVERIFY(mWindow->CoreViewDock(views[0])->close());
        mWindow->TimerVisualizationTimer();
        views = mWindow->CoreViews();
        QCOMPARE(views.size(), std::size_t{1});
        QCOMPARE(views[0]->CoreVisualizerLineColor().Value(), 0xFF0000u);
        QCOMPARE(image.PixelAt(1, underline), (TPixel{0, 0, 255, 0}));
    }

    // Where cell ParaCell shows on the picture control, at its middle.
    QPoint ControlPointOfCell(int ParaCell) {
        const TSimulatorCoreVisualizer& frame = mWindow->FrameVisualizer();
        auto* control = Control<TPixelMapControl>("PixelMapControlCore");
        const int column = ParaCell % frame.CoreWidth();
        const int row = ParaCell / frame.CoreWidth();
        const double x = frame.CellSpacingWidth() +
                         column * (frame.CellWidth() + frame.CellSpacingWidth()) +
                         frame.CellWidth() / 2.0;
        const double y = frame.CellSpacingHeight() +
                         row * (frame.CellHeight() + frame.CellSpacingHeight()) +
                         frame.CellHeight() / 2.0;
        const QRectF shown = control->PictureRect();
        // The cast truncates. Aiming at the middle of the cell keeps the truncated point inside
        // the cell at any scale that leaves a cell at least a pixel or two wide.
        return QPoint(static_cast<int>(shown.left() + x * shown.width() / frame.DisplayWidth()),
                      static_cast<int>(shown.top() + y * shown.height() / frame.DisplayHeight()));
    }

    // The first click, with no Core View open, must do nothing and must not fail.
    void clicksInTheImageSteerTheMostRecentCoreView() {
        auto* image = Control<TPixelMapControl>("PixelMapControlCore");
        CloseCoreViews();
        QTest::mouseClick(image, Qt::LeftButton, {}, ControlPointOfCell(5)); // no view: nothing

        Trigger("MenuItemCoreView");
        Trigger("MenuItemCoreView");
        TFormCoreView* first = mWindow->CoreViews().at(0);
        TFormCoreView* second = mWindow->CoreViews().at(1);
        // The newest view is steered even though the main window keeps the focus.
        mWindow->activateWindow();
        // Activation goes through the window system, so the test waits for focus to arrive before
        // pressing.
        QTRY_COMPARE(QGuiApplication::focusWindow(), mWindow->windowHandle());
        QTest::mousePress(image, Qt::LeftButton, {}, ControlPointOfCell(1));
        // A press moves the steered view's range to begin at the cell under the mouse. The stop is
        // start + MaxCellCount, and the older view's range stays at 0.
        QCOMPARE(second->CellRangeStart(), 1);
        QCOMPARE(second->CellRangeStop(), 1 + second->MaxCellCount());
        QCOMPARE(first->CellRangeStart(), 0);
        const int nextRow = mWindow->FrameVisualizer().CoreWidth() + 1;
        // Moving with the button held drags the range along, here to the first cell of the next
        // core row. Releasing the button leaves it there.
        QTest::mouseMove(image, ControlPointOfCell(nextRow));
        QCOMPARE(second->CellRangeStart(), nextRow);
        QTest::mouseRelease(image, Qt::LeftButton, {}, ControlPointOfCell(nextRow));
        QCOMPARE(second->CellRangeStart(), nextRow);

        // An activated view takes over; closing it hands over to the newest left.
        first->setFocus();
        QTRY_COMPARE(mWindow->ActiveFormCoreView(), first);
        QVERIFY(mWindow->CoreViewDock(first)->close());
        QCOMPARE(mWindow->ActiveFormCoreView(), second);
        QVERIFY(mWindow->CoreViewDock(second)->close());
        QCOMPARE(mWindow->ActiveFormCoreView(), nullptr);
    }

    void pictureFollowsTheWindowAndClicksFindTheirCell_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(1150, 600);
        QTest::newRow("1366 x 768") << QSize(1366, 740);
        QTest::newRow("wide") << QSize(1900, 1000);
    }
    // The resize is waited for, and pending layout events are processed, before the picture's
    // rectangle is read.
    void pictureFollowsTheWindowAndClicksFindTheirCell() {
        QFETCH(QSize, size);
        mWindow->resize(size);
        QTRY_COMPARE(mWindow->size(), size);
        QCoreApplication::processEvents();
        auto* image = Control<TPixelMapControl>("PixelMapControlCore");
        const TSimulatorCoreVisualizer& frame = mWindow->FrameVisualizer();
        const QRectF shown = image->PictureRect();
        // The picture uses its area: it touches two opposite edges and stays inside.
        QVERIFY(shown.width() <= image->width() + 0.01 && shown.height() <= image->height() + 0.01);
        // The picture keeps its aspect. It must fill the control within the slack of one cell plus
        // one pixel on at least one axis, and never overflow either axis.
        QVERIFY(image->width() - shown.width() <= frame.CellWidth() + 1 + 0.01 ||
                image->height() - shown.height() <= frame.CellHeight() + 1 + 0.01);
        // And the whole core is in it.
        QVERIFY(frame.CoreWidth() * frame.CoreHeight() >= frame.CoreSize());

        // The window's own Core View is the one steered.
        TFormCoreView* view = mWindow->ActiveFormCoreView();
        QVERIFY(view != nullptr);
        // The cells cover the first, the second, both sides of a row boundary on a 128-wide grid,
        // and ones near the end of a default 8000-cell core. Each click must put that cell at the
        // start of the window's view.
        for (int cell : {0, 1, 127, 128, 4321, 7999}) {
            QTest::mouseClick(image, Qt::LeftButton, {}, ControlPointOfCell(cell));
            QCOMPARE(view->CellRangeStart(), cell);
        }
    }

    // The same two sizes as the picture test: the larger window must choose a wider cell, not only
    // larger spacing.
    void largerWindowsGetLargerCells() {
        mWindow->resize(1150, 600);
        QTRY_COMPARE(mWindow->size(), QSize(1150, 600));
        QCoreApplication::processEvents();
        const int small = mWindow->FrameVisualizer().CellWidth();
        mWindow->resize(1900, 1000);
        QTRY_COMPARE(mWindow->size(), QSize(1900, 1000));
        QCoreApplication::processEvents();
        QVERIFY(mWindow->FrameVisualizer().CellWidth() > small);
    }

    void coreViewRedrawsWhileIdle() {
        QVERIFY(AddWarrior(ImpSource));
        Click("ButtonStartStop");
        // After Stop the visualization timer is off, so whatever changes below must have been
        // drawn by the view's own handlers.
        Click("ButtonStartStop"); // idle now: no tick redraws anything
        QVERIFY(!mWindow->VisualizationTimerActive());
        TFormCoreView* view = mWindow->ActiveFormCoreView();
        QVERIFY(view != nullptr);
        const TPixelMap& image = mWindow->FrameVisualizer().PixelMap();
        const int underline = 1 + mWindow->FrameVisualizer().CellHeight();
        const TPixel red{255, 0, 0, 0};

        // Scrolling with the wheel: the listing and the underline follow at once.
        const QPointF where(20, 20);
        // An angle delta of (0, -120) is one wheel notch downwards. The view scrolls by one cell,
        // so both its range and its first listed line start at cell 1.
        QWheelEvent wheel(where, view->mapToGlobal(where), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QCOMPARE(view->CellRangeStart(), 1);
        QCOMPARE(view->Viewer().CapturedCellIndex(0), 1);
        // The pitch of one cell is its width plus one pixel of spacing. The red underline must
        // have left cell 0 and now lie under cell 1.
        const int pitch = mWindow->FrameVisualizer().CellWidth() + 1;
        QVERIFY(image.PixelAt(1, underline) != red);
        QCOMPARE(image.PixelAt(1 + pitch, underline), red);

        // A click in the picture.
        auto* control = Control<TPixelMapControl>("PixelMapControlCore");
        QTest::mouseClick(control, Qt::LeftButton, {}, ControlPointOfCell(300));
        QCOMPARE(view->Viewer().CapturedCellIndex(0), 300);

        // A resize keeps the listing instead of blanking it.
        QDockWidget* dock = mWindow->CoreViewDock(view);
        // Made floating, the dock can be resized freely. Taller, it must still list from cell 300,
        // and its bitmap must cover the whole area below the listing's top.
        dock->setFloating(true);
        dock->resize(dock->width(), dock->height() + 60);
        QTRY_VERIFY(view->Viewer().CapturedLineCount() > 0);
        QCOMPARE(view->Viewer().CapturedCellIndex(0), 300);
        QVERIFY(view->Viewer().Bitmap().height() >= view->height() - view->ListingTop());
    }

    void startRefusesWhatCannotRun_data() {
        // Each source is added in order; an empty entry becomes a warrior created by New and never
        // compiled.
        QTest::addColumn<QStringList>("sources"); // "" adds a warrior never compiled
        QTest::addColumn<QString>("message");
        QTest::newRow("no warriors")
            << QStringList() << QStringLiteral("add and compile at least one warrior first");
        QTest::newRow("never compiled") << QStringList{ImpSource, QString()}
                                        << QStringLiteral("Warrior 2 (warrior 2) is not compiled");
    }
    void startRefusesWhatCannotRun() {
        QFETCH(QStringList, sources);
        QFETCH(QString, message);
        for (const QString& source : sources) {
            if (source.isEmpty()) {
                Trigger("WarriorNew");
            } else {
                // AddWarrior's result is not checked here, because the loop right after checks
                // each row's compiled state instead.
                AddWarrior(source);
            }
        }
        for (int row = 0; row < sources.size(); ++row) {
            const bool compiled = !sources[row].isEmpty();
            // Only rows whose source was empty may carry the "(not compiled)" mark.
            QCOMPARE(Cell(row, 1).endsWith(QStringLiteral("(not compiled)")), !compiled);
        }
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        Click("ButtonStartStop");
        QVERIFY(answer->mAnswered);
        // With one uncompiled warrior among compiled ones, the refusal names the first uncompiled
        // one by number and by its placeholder name.
        QVERIFY2(answer->mText.contains(message), qPrintable(answer->mText));
        QVERIFY(!mWindow->Running());
        QCOMPARE(StartStopText(), QStringLiteral("Start"));
    }

    void aFailedCompileIsNotRun() {
        Trigger("WarriorNew");
        TFormEditorMain* editor = mWindow->WarriorManager().GetWarrior(0)->Editor();
        editor->SynEditMain()->setText(ImpSource);
        QVERIFY(editor->Compile());
        // A source the assembler rejects makes the compile fail, and the failure also discards the
        // warrior compiled from Imp just before. The row goes back to its placeholder name, and
        // Start refuses it.
        editor->SynEditMain()->setText(QStringLiteral(";name Broken\n        MOV.Q 0, 1\n"));
        QVERIFY(!editor->Compile());
        QVERIFY(!editor->HasCompiledWarrior());
        QCOMPARE(Cell(0, 1), QStringLiteral("warrior 1 (not compiled)"));
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        Click("ButtonStartStop");
        QVERIFY(answer->mAnswered);
        QVERIFY(answer->mText.contains(QStringLiteral("Warrior 1 (warrior 1) is not compiled")));
        QVERIFY(!mWindow->Running());
    }

    void stepWhilePausedAdvancesExactlyAndContinueResumes() {
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(AddWarrior(ImpSource));
        Click("ButtonStartStop");
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().Cycle() > 0, 3000);
        Click("ButtonPauseUnpause");
        const int paused = ParkedCycle();

        // Button38 grants 1000 cycles while paused. The battle must stand exactly 1000 cycles on,
        // still held, with the cycles speed kept for Continue.
        Click("Button38"); // 1000
        QCOMPARE(SteppedCycle(), paused + 1000);
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Continue"));
        QVERIFY(Control<QRadioButton>("RadioButtonCyclesPerSecond")->isChecked());
        QCOMPARE(ParkedCycle(), paused + 1000);

        // The status box shows where the battle stands.
        mWindow->TimerVisualizationTimer();
        const QStringList status = mWindow->ExecutionStatusLines();
        QVERIFY2(status.contains(QStringLiteral("Cycle: %1 of 80000").arg(paused + 1000)),
                 qPrintable(status.join(QLatin1Char('|'))));
        // The status counts rounds and battles from 1, and gives the round limit of 100. The
        // current warrior is named, and exactly one line shows an instruction, here the imp's
        // MOV.I.
        QVERIFY(status.contains(QStringLiteral("Round: 1 of 100")));
        QVERIFY(status.contains(QStringLiteral("Battle: 1")));
        QVERIFY(status.contains(QStringLiteral("Warrior: 1 (Imp)")));
        QVERIFY(status.filter(QStringLiteral("Instruction: MOV.I")).size() == 1);
        QCOMPARE(Control<QPlainTextEdit>("Memo3")->toPlainText(), status.join(QLatin1Char('\n')));

        // Continue restores 25 per second, and after one more tick the status no longer shows the
        // held cycle.
        Click("ButtonPauseUnpause");
        QCOMPARE(Control<QPushButton>("ButtonPauseUnpause")->text(), QStringLiteral("Pause"));
        QCOMPARE(mWindow->Simulator().CycleThrottle().Speed(), 25.0);
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().Cycle() > paused + 1000, 3000);
        mWindow->TimerVisualizationTimer();
        QVERIFY(!mWindow->ExecutionStatusLines().contains(
            QStringLiteral("Cycle: %1 of 80000").arg(paused + 1000)));
        Click("ButtonStartStop");
    }

    // A core of 55440 cells, as the large-core hill has it: the editor compiles for it
    // (its assertion holds, its numbers fold into it), stepping runs the battle there,
    // the status shows the core's five-digit numbers and the sound stays in range.
    void aBattleInTheLargeCore() {
        // The core size is set before compiling, since the ;assert lines check CORESIZE and both
        // warriors must compile against 55440 cells.
        constexpr int coreSize = 55440;
        mWindow->SimulatorSettings().SetCoreSize(coreSize);
        mWindow->SimulatorSettings().SetMaxRounds(1);
        const QString largeImp = QStringLiteral(";name Imp\n;author test\n;assert CORESIZE == "
                                                "55440\n        MOV.I $0, $1\n");
        QVERIFY(AddWarrior(largeImp));
        QVERIFY(AddWarrior(QStringLiteral(";name Gate\n;author test\n;assert CORESIZE == "
                                          "55440\nloop    JMP loop, <-1\n")));
        TGUIWarriorManager& manager = mWindow->WarriorManager();
        const TRedcodeInstruction* gate =
            manager.GetWarrior(1)->Editor()->RedcodeCompiler().Warrior().GetInstructionPointer(0);
        QVERIFY(gate != nullptr);
        // The gate's B operand of -1 is folded into the core: 55440 - 1 = 55439.
        QCOMPARE(gate->mValueB, coreSize - 1);

        Click("ButtonStartStop");
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().Cycle() > 0, 3000);
        Click("ButtonPauseUnpause");
        const int paused = ParkedCycle();
        Click("Button38"); // 1000
        QCOMPARE(SteppedCycle(), paused + 1000);
        QCOMPARE(mWindow->FrameVisualizer().CoreSize(), coreSize);

        mWindow->TimerVisualizationTimer();
        const QStringList status = mWindow->ExecutionStatusLines();
        QVERIFY2(status.contains(QStringLiteral("Cycle: %1 of 80000").arg(paused + 1000)),
                 qPrintable(status.join(QLatin1Char('|'))));
        const QStringList instruction = status.filter(QStringLiteral("Instruction: "));
        QCOMPARE(instruction.size(), 1);
        // The status shows addresses with five digits for a core this size, and either warrior may
        // be the current one: the imp's $0 and $1, or the gate's folded <55439.
        QVERIFY2(instruction.front().contains(QStringLiteral("MOV.I $00000, $00001")) ||
                     instruction.front().contains(QStringLiteral("JMP.B $00000, <55439")),
                 qPrintable(instruction.front()));

        TSimulator& simulator = mWindow->Simulator();
        // Under the lock, each warrior's instruction pointer as the frame visualizer sees it must
        // lie in [0, 55440), and every sample of its audio signal must lie in [-1, 3].
        simulator.Lock();
        for (int warrior = 0; warrior < 2; ++warrior) {
            const int pointer = mWindow->FrameVisualizer().WarriorInstructionPointer(warrior);
            QVERIFY2(pointer >= 0 && pointer < coreSize, qPrintable(QString::number(pointer)));
            for (const double sample : simulator.Battle().GetWarrior(warrior)->AudioSignal()) {
                QVERIFY2(sample >= -1.0 && sample <= 3.0, qPrintable(QString::number(sample)));
            }
        }
        simulator.UnLock();
        Click("ButtonStartStop");
    }

    // One round of at most 50 cycles at full speed ends at once and leaves a score in column 4.
    void scoresOfTheLastBattleAreClearedAtStart() {
        mWindow->SimulatorSettings().SetMaxRounds(1);
        mWindow->SimulatorSettings().SetMaxCycles(50);
        QVERIFY(AddWarrior(ImpSource));
        Control<QLineEdit>("EditCyclesPerSecond")->setText(QStringLiteral("80000"));
        Click("ButtonStartStop");
        QTRY_COMPARE_WITH_TIMEOUT(StartStopText(), QStringLiteral("Start"), 5000);
        QVERIFY(!Cell(0, 4).isEmpty());
        // The speed drops to 1 per second so the next battle cannot end, and write new scores,
        // before the cell is read. Start itself must blank the score.
        Control<QLineEdit>("EditCyclesPerSecond")->setText(QStringLiteral("1"));
        Click("ButtonStartStop");
        QCOMPARE(Cell(0, 4), QString());
        Click("ButtonStartStop");
    }

    void battleSettingsRoundTrip() {
        // Test mode points QStandardPaths at test locations, so the player's stored settings are
        // neither read nor overwritten. Removing the file first makes the defaults apply.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(BattleSettingsFilePath());
        auto* summary = Control<QLabel>("SettingsSummary");
        QVERIFY(summary->text().contains(QStringLiteral("Core 8000 cells, 100 rounds")));

        // First values the settings check refuses (no warrior fits), then good ones.
        auto refused = std::make_shared<QString>();
        // Trigger opens the settings dialog modally and returns only when it closes, so the dialog
        // is filled in from this timer, which runs inside the dialog's own event loop. A QVERIFY
        // failing in here returns only from the lambda.
        QTimer::singleShot(50, this, [refused] {
            auto* dialog = qobject_cast<TBattleSettingsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            // A 150-cell core with warriors of up to 100 cells leaves room for no warrior. accept
            // then opens a refusal box, which the nested answerer presses, and the dialog stays
            // open for new values.
            dialog->Field("CoreSize")->setText(QStringLiteral("150"));
            dialog->Field("MaxLength")->setText(QStringLiteral("100"));
            auto answer = AnswerNextMessageBox(QMessageBox::Ok);
            dialog->accept();
            QVERIFY(answer->mAnswered);
            *refused = answer->mText;
            QVERIFY(dialog->isVisible());
            dialog->Field("CoreSize")->setText(QStringLiteral("4000"));
            dialog->Field("MaxLength")->setText(QStringLiteral("50"));
            dialog->Field("Rounds")->setText(QStringLiteral("7"));
            dialog->Field("PSpaceSize")->setText(QStringLiteral("123"));
            dialog->accept();
        });
        Trigger("MenuItemBattleSettings");
        QVERIFY2(refused->contains(QStringLiteral("has room for 0 warriors")),
                 qPrintable(*refused));
        TsimulatorSettings& settings = mWindow->SimulatorSettings();
        QCOMPARE(settings.CoreSize(), 4000);
        QCOMPARE(settings.MaxWarriorSize(), 50);
        QCOMPARE(settings.MaxRounds(), 7);
        QCOMPARE(settings.PSpaceSize(), 123);
        // The dialog's fields leave the battle type as it was.
        QCOMPARE(settings.BattleType(), sbt_multi);
        QVERIFY(summary->text().contains(QStringLiteral("Core 4000 cells, 7 rounds")));
        QCOMPARE(mWindow->FrameVisualizer().CoreSize(), 4000);

        // Remembered: a new window starts with them, and other sections stay.
        QVERIFY(ReadTextFile(BattleSettingsFilePath()).contains(QStringLiteral("Rounds=7")));
        // The old window is destroyed when the new one takes its place. The new one must read the
        // stored file, and it is not shown: the checks below only need its settings and controls.
        mWindow = std::make_unique<TFormMain>();
        QCOMPARE(mWindow->SimulatorSettings().CoreSize(), 4000);
        QCOMPARE(mWindow->SimulatorSettings().MaxRounds(), 7);
        QCOMPARE(mWindow->SimulatorSettings().PSpaceSize(), 123);

        // Greyed out while a battle runs.
        QVERIFY(AddWarrior(ImpSource));
        Click("ButtonStartStop");
        // The settings are greyed out only while the battle runs and come back after Stop.
        QVERIFY(!Control<QAction>("MenuItemBattleSettings")->isEnabled());
        Click("ButtonStartStop");
        QVERIFY(Control<QAction>("MenuItemBattleSettings")->isEnabled());
        // The file and test mode are reset so later tests start from the defaults again.
        QFile::remove(BattleSettingsFilePath());
        QStandardPaths::setTestModeEnabled(false);
    }

    void keyboardShortcuts() {
        // Ctrl+N adds a warrior and Ctrl+O opens its editor.
        QTest::keyClick(mWindow.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(List()->topLevelItemCount(), 1);
        TFormEditorMain* editor = mWindow->WarriorManager().GetWarrior(0)->Editor();
        editor->SynEditMain()->setText(ImpSource);
        QVERIFY(editor->Compile());
        QTest::keyClick(mWindow.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(editor->isVisible());
        editor->hide();
        // The editor is hidden and the main window activated, so the function keys below reach the
        // main window.
        mWindow->activateWindow();
        // F5 starts and stops, F6 pauses, Space continues, and Delete in the list asks the delete
        // question, answered No.
        QTest::keyClick(mWindow.get(), Qt::Key_F5);
        QVERIFY(mWindow->Running());
        QTest::keyClick(mWindow.get(), Qt::Key_F6);
        QVERIFY(mWindow->Paused());
        QTest::keyClick(mWindow.get(), Qt::Key_Space);
        QVERIFY(!mWindow->Paused());
        QTest::keyClick(mWindow.get(), Qt::Key_F5);
        QVERIFY(!mWindow->Running());
        List()->setFocus();
        const auto answer = AnswerNextMessageBox(QMessageBox::No);
        QTest::keyClick(List(), Qt::Key_Delete);
        QVERIFY(answer->mAnswered);
    }

    void opensOnTheScreenWhateverPositionWasRemembered() {
        // A second, local window is used so the fixture's window keeps its position. It is moved
        // far off every screen before showing; once shown, its centre must be on a screen and it
        // must fit that screen's available area.
        auto window = std::make_unique<TFormMain>();
        window->move(-20000, -20000);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center());
        QVERIFY(screen != nullptr);
        QVERIFY(window->width() <= screen->availableGeometry().width());
        QVERIFY(window->height() <= screen->availableGeometry().height());
    }

    void quittingAsksAboutUnsavedSource() {
        QVERIFY(AddWarrior(ImpSource));
        TFormEditorMain* editor = mWindow->WarriorManager().GetWarrior(0)->Editor();
        // Scintilla only clears the modified state on request; an edit sets it.
        editor->SynEditMain()->insert(QStringLiteral("; edited\n"));
        auto answer = AnswerNextMessageBox(QMessageBox::Cancel);
        // Cancel at the question means the changes are kept, so ConfirmDiscardChanges returns
        // false.
        QVERIFY(!editor->ConfirmDiscardChanges());
        QVERIFY(answer->mAnswered);
        answer = AnswerNextMessageBox(QMessageBox::Cancel);
        // Closing the main window asks the same question, and Cancel keeps the window open: close
        // returns false.
        QVERIFY(!mWindow->close());
        QVERIFY(answer->mAnswered);
        QVERIFY(mWindow->isVisible());
    }

    void namesAndAuthorsShowWholeWhileThereIsRoom() {
        const QString name = QStringLiteral("A warrior with a rather long name indeed");
        const QString author = QStringLiteral("Someone with an equally long author name");
        QVERIFY(AddWarrior(
            QStringLiteral(";name %1\n;author %2\n        MOV.I $0, $1\n").arg(name, author)));
        mWindow->resize(1366, 740);
        QTRY_COMPARE(mWindow->width(), 1366);
        QCOMPARE(Cell(0, 1), name);
        const QFontMetrics metrics(List()->font());
        // At 1366 pixels wide, the name and author columns must be wider than the text they hold,
        // measured with the list's font.
        QVERIFY(List()->columnWidth(1) > metrics.horizontalAdvance(name));
        QVERIFY(List()->columnWidth(2) > metrics.horizontalAdvance(author));
    }

    void theProcessPictureNamesTheRoundsCyclesBeforeABattle() {
        auto* processes = Control<TProcessHistoryImage>("ImageProcesses");
        // Before any battle, the process picture's axis divides the default 80000 cycles into
        // quarters.
        QCOMPARE(processes->AxisCycles(),
                 (std::vector<std::int64_t>{0, 20000, 40000, 60000, 80000}));
    }

    // The core picture is the centre; every other view is a dock, and on a laptop's
    // screen the picture, a Core View, the stepping controls and the status all show
    // at once, none of them scrolled or behind a tab.
    void theDefaultLayoutShowsWhatADebuggerNeedsOnALaptop() {
        // Every dock named below must exist, DockCoreView1 being the window's own Core View.
        QCOMPARE(mWindow->centralWidget(), Control<TPixelMapControl>("PixelMapControlCore"));
        for (const char* name :
             {"DockWarriors", "DockProcesses", "DockPSpace", "DockStepping", "DockSpeed",
              "DockExecutionStatus", "DockHistory", "DockAudio", "DockCoreView1"}) {
            QVERIFY2(mWindow->findChild<QDockWidget*>(QLatin1String(name)) != nullptr, name);
        }
        mWindow->resize(1366, 740);
        QTRY_COMPARE(mWindow->size(), QSize(1366, 740));
        // ResetLayout applies the designed layout at this size, so what was stored for earlier
        // windows does not count.
        mWindow->ResetLayout();
        QCoreApplication::processEvents();
        auto* picture = Control<TPixelMapControl>("PixelMapControlCore");
        QVERIFY2(
            picture->width() >= 600 && picture->height() >= 200,
            qPrintable(QStringLiteral("%1 x %2").arg(picture->width()).arg(picture->height())));
        TFormCoreView* view = mWindow->ActiveFormCoreView();
        QVERIFY(view != nullptr);
        // A non-empty visible region means the widget is on screen and not covered, for example by
        // another dock's tab.
        QVERIFY(!view->visibleRegion().isEmpty());
        QVERIFY2(view->MaxCellCount() >= 20, qPrintable(QString::number(view->MaxCellCount())));
        for (const char* name :
             {"GroupBoxManualExecution", "GroupBoxAutomaticExecution", "Memo3"}) {
            auto* shown = Control<QWidget>(name);
            QVERIFY2(!shown->visibleRegion().isEmpty(), name);
        }
        for (const char* name : {"DockSteppingScroller", "DockSpeedScroller"}) {
            auto* scroller = Control<QScrollArea>(name);
            // Neither the stepping nor the speed controls may need scrolling at this size.
            QVERIFY2(!scroller->verticalScrollBar()->isVisible(), name);
            QVERIFY2(!scroller->horizontalScrollBar()->isVisible(), name);
        }
        // The status has room for the lines it shows while stepping.
        auto* memo = Control<QPlainTextEdit>("Memo3");
        // Ten lines of status text is the room the stepping status needs.
        QVERIFY(memo->height() >= memo->fontMetrics().lineSpacing() * 10);
        // Eight rows of the list, with no tab bar taking their room.
        const int listHeight = List()->viewport()->height();
        QVERIFY2(listHeight >= 8 * List()->fontMetrics().lineSpacing(),
                 qPrintable(QString::number(listHeight)));
        // The audio controls, a tab away, have the room they need.
        auto* audio = Control<QScrollArea>("DockAudioScroller");
        // The audio controls, in a tabbed dock, must fit at their size hint without scrolling.
        const QSize audioNeeds = audio->widget()->sizeHint();
        QVERIFY2(audio->width() >= audioNeeds.width() && audio->height() >= audioNeeds.height(),
                 qPrintable(QStringLiteral("%1 x %2 for %3 x %4")
                                .arg(audio->width())
                                .arg(audio->height())
                                .arg(audioNeeds.width())
                                .arg(audioNeeds.height())));

        // A window made smaller and larger again gives its docks their room back.
        const int steppingHeight = Control<QDockWidget>("DockStepping")->height();
        const int coreViewWidth = mWindow->CoreViewDock(view)->width();
        // Shrinking must take room from the list or the stepping dock. Growing back must return
        // each dock to exactly its earlier size, and the QTRY allows for the layout settling over
        // several events.
        mWindow->resize(1000, 560);
        QTRY_COMPARE(mWindow->size(), QSize(1000, 560));
        QCoreApplication::processEvents();
        QVERIFY(List()->viewport()->height() < listHeight ||
                Control<QDockWidget>("DockStepping")->height() < steppingHeight);
        mWindow->resize(1366, 740);
        QTRY_COMPARE(mWindow->size(), QSize(1366, 740));
        QTRY_COMPARE(List()->viewport()->height(), listHeight);
        QTRY_COMPARE(Control<QDockWidget>("DockStepping")->height(), steppingHeight);
        QTRY_COMPARE(mWindow->CoreViewDock(view)->width(), coreViewWidth);
    }

    void theLayoutAndGeometryComeBackAfterARestart() {
        // Test mode keeps the stored layout and geometry away from the player's own, and the file
        // is removed first and again at the end.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(BattleSettingsFilePath());
        mWindow->resize(1000, 650);
        QTRY_COMPARE(mWindow->size(), QSize(1000, 650));
        auto* warriors = Control<QDockWidget>("DockWarriors");
        // Each change here differs from the designed layout: the list moved to the left area, a
        // dock closed, a dock floating, and a second Core View with the first closed.
        mWindow->addDockWidget(Qt::LeftDockWidgetArea, warriors);
        Control<QDockWidget>("DockProcesses")->close();
        Control<QDockWidget>("DockHistory")->setFloating(true);
        Trigger("MenuItemCoreView");
        QCOMPARE(mWindow->CoreViews().size(), std::size_t{2});
        mWindow->CoreViewDock(mWindow->CoreViews().front())->close();
        // Closing the window lets it store its layout. The new window must then restore every
        // change.
        QVERIFY(mWindow->close());

        mWindow = std::make_unique<TFormMain>();
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
        QCOMPARE(mWindow->size(), QSize(1000, 650));
        QCOMPARE(mWindow->dockWidgetArea(Control<QDockWidget>("DockWarriors")),
                 Qt::LeftDockWidgetArea);
        QVERIFY(Control<QDockWidget>("DockProcesses")->isHidden());
        QVERIFY(Control<QDockWidget>("DockHistory")->isFloating());
        // Both Core Views are back, the first closed: the second is the one steered.
        QVERIFY(Control<QDockWidget>("DockCoreView1")->isHidden());
        QVERIFY(!Control<QDockWidget>("DockCoreView2")->isHidden());
        // CoreViews() lists only the open view. It is the one steered even though the first view's
        // dock still exists, hidden.
        QCOMPARE(mWindow->CoreViews().size(), std::size_t{1});
        QCOMPARE(mWindow->ActiveFormCoreView(), mWindow->CoreViews().front());
        // And the View menu brings a closed dock back.
        Control<QDockWidget>("DockProcesses")->toggleViewAction()->trigger();
        QVERIFY(!Control<QDockWidget>("DockProcesses")->isHidden());
        QFile::remove(BattleSettingsFilePath());
        QStandardPaths::setTestModeEnabled(false);
    }

    // The battle's keys work wherever the keyboard is: in a Core View docked in the
    // window, and in one floating on its own.
    void battleKeysWorkInACoreView_data() {
        QTest::addColumn<bool>("floating");
        QTest::newRow("docked") << false;
        QTest::newRow("floating") << true;
    }
    // Focus is put in the Core View itself, so the keys reach it and not the main window's
    // controls. The same four keys must drive the battle whether the dock is docked or floating.
    void battleKeysWorkInACoreView() {
        QFETCH(bool, floating);
        QVERIFY(AddWarrior(ImpSource));
        TFormCoreView* view = mWindow->ActiveFormCoreView();
        mWindow->CoreViewDock(view)->setFloating(floating);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F5);
        QVERIFY(mWindow->Running());
        QTest::keyClick(view, Qt::Key_F6);
        QVERIFY(mWindow->Paused());
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(!mWindow->Paused());
        QTest::keyClick(view, Qt::Key_F5);
        QVERIFY(!mWindow->Running());
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TMainWindowTest)
#include "main_window_test.moc"
