// The main window as a debugger: the stepping rows at every granularity, the step
// keys, the status box and history while stepping, and breakpoints holding a battle.

#include "authoring/UnitEditorMain.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "mainwindow/UnitMain.h"
#include "simulation/unit_TSpeedThrottle_version_020.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "tests/mainwindow/gui_test_helpers.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Two warriors that live the whole round: an imp and a loop with a counter.
const QString ImpSource = QStringLiteral(";name Imp\n;author test\n        MOV.I $0, $1\n");
const QString CounterSource =
    QStringLiteral(";name Counter\n;author test\nloop    ADD.AB #1, $2\n        JMP.B $loop\n"
                   "count   DAT.F #0, #0\n");

} // namespace

class TSteppingWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TFormMain> mWindow;

    template <typename T> T* Control(const QString& ParaName) {
        T* control = mWindow->findChild<T*>(ParaName);
        if (control == nullptr) {
            qFatal("no control %s", qPrintable(ParaName));
        }
        return control;
    }
    void Click(const QString& ParaButton) { Control<QPushButton>(ParaButton)->click(); }

    bool AddWarrior(const QString& ParaSource) {
        Control<QAction>(QStringLiteral("WarriorNew"))->trigger();
        TGUIWarriorManager& manager = mWindow->WarriorManager();
        TFormEditorMain* editor = manager.GetWarrior(manager.WarriorCount() - 1)->Editor();
        editor->SynEditMain()->setText(ParaSource);
        editor->SynEditMain()->setModified(false);
        return editor->Compile();
    }

    template <typename F> auto Locked(F ParaRead) {
        TSimulator& simulator = mWindow->Simulator();
        simulator.Lock();
        const auto value = ParaRead();
        simulator.UnLock();
        return value;
    }

    // The battle's count of recorded steps once the worker waits at the gate of the
    // throttle stepping holds it with, with nothing to spend. A wake-up signal, once
    // the worker has taken it, proves it was asleep at that gate and looked again: any
    // credit would have moved it on.
    std::uint64_t ParkedSteps() {
        int enabled = TFormMain::g_cycle;
        for (int row = 0; row < TFormMain::g_count; ++row) {
            if (mWindow->Throttle(static_cast<TFormMain::TGranularity>(row)).Enabled()) {
                enabled = row;
            }
        }
        TSpeedThrottle& gate = mWindow->Throttle(static_cast<TFormMain::TGranularity>(enabled));
        if (!QTest::qWaitFor([&] { return gate.Quantity() < 1.0; }, 10000)) {
            qWarning("the worker never used up its grant");
        }
        // Held at a breakpoint, the worker waits for Continue or a step, not at a gate.
        if (!mWindow->Simulator().HoldsAtBreakpoint()) {
            gate.SetMaximumWaitingTime(gate.MaximumWaitingTime()); // signals the gate
            if (!QTest::qWaitFor([&] { return !gate.ContinueSignalled(); }, 10000)) {
                qWarning("the worker never came to the gate");
            }
        }
        return Locked([&] { return mWindow->Simulator().HistorySerial(); });
    }

    TStepPreview Next() {
        mWindow->Simulator().Lock();
        const TStepPreview next = mWindow->Simulator().PreviewStep();
        mWindow->Simulator().UnLock();
        return next;
    }

    // Imp and counter, started held at the process level: nothing has run yet.
    void StartHeldDuel(int ParaCycles = 1000) {
        mWindow->SimulatorSettings().SetMaxCycles(ParaCycles);
        mWindow->SimulatorSettings().SetMaxRounds(8);
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(AddWarrior(CounterSource));
        Click(QStringLiteral("ButtonManualProcesses1"));
        QVERIFY(mWindow->Running());
        QVERIFY(mWindow->Paused());
        QTRY_VERIFY_WITH_TIMEOUT(Next().mWarrior == 0, 3000);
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

    // Each row's buttons hold the battle at their own granularity, their throttle at
    // speed 0 granting what they ask for: counts, a "Custom:" count, or "All" (to the
    // end of the cycle, the round or the battle).
    void rowsGrantTheirThrottle_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<int>("granularity");
        QTest::addColumn<int>("steps"); // recorded steps, -1 where they are not counted
        QTest::addColumn<int>("round"); // the round held in, -1 once the battle is over
        QTest::newRow("process 7") << QStringLiteral("ButtonManualProcesses7") << QString()
                                   << QString() << int{TFormMain::g_warrior} << 7 << 0;
        QTest::newRow("process Custom")
            << QStringLiteral("ButtonManualProcessesCustom")
            << QStringLiteral("EditCustomProcesses") << QStringLiteral("12")
            << int{TFormMain::g_warrior} << 12 << 0;
        // From before the first warrior's turn: the two turns of the cycle.
        QTest::newRow("process All") << QStringLiteral("ButtonManualProcessesAll") << QString()
                                     << QString() << int{TFormMain::g_warrior} << 2 << 0;
        QTest::newRow("warrior 250") << QStringLiteral("ButtonManualWarriors250") << QString()
                                     << QString() << int{TFormMain::g_process} << 500 << 0;
        // 2000 turns of both warriors run across rounds of 1000 cycles.
        QTest::newRow("warrior Custom")
            << QStringLiteral("ButtonManualWarriorsCustom") << QStringLiteral("EditCustomWarriors")
            << QStringLiteral("2000") << int{TFormMain::g_process} << 4000 << 2;
        QTest::newRow("round 5") << QStringLiteral("ButtonManualRounds5") << QString() << QString()
                                 << int{TFormMain::g_round} << -1 << 5;
        QTest::newRow("round All") << QStringLiteral("ButtonManualRoundsAll") << QString()
                                   << QString() << int{TFormMain::g_round} << -1 << -1;
        QTest::newRow("action Operation") << QStringLiteral("ButtonManualOperation") << QString()
                                          << QString() << int{TFormMain::g_action} << 1 << 0;
    }
    void rowsGrantTheirThrottle() {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, custom);
        QFETCH(int, granularity);
        QFETCH(int, steps);
        QFETCH(int, round);
        StartHeldDuel();
        const std::uint64_t before = ParkedSteps();
        if (!edit.isEmpty()) {
            Control<QLineEdit>(edit)->setText(custom);
        }
        Click(button);
        for (int row = 0; row < TFormMain::g_count; ++row) {
            const TSpeedThrottle& throttle =
                mWindow->Throttle(static_cast<TFormMain::TGranularity>(row));
            QCOMPARE(throttle.Enabled(), row == granularity);
        }
        QCOMPARE(mWindow->Throttle(static_cast<TFormMain::TGranularity>(granularity)).Speed(), 0.0);
        QVERIFY(mWindow->Paused());
        // The chosen speed stays ticked for Continue.
        QVERIFY(Control<QRadioButton>(QStringLiteral("RadioButtonCyclesPerSecond"))->isChecked());
        if (round < 0) {
            QTRY_VERIFY_WITH_TIMEOUT(!mWindow->Running(), 10000);
            return;
        }
        // Rounds end held before the next round's first cycle.
        const auto heldAt = granularity == TFormMain::g_round
                                ? TFormMain::g_cycle
                                : static_cast<TFormMain::TGranularity>(granularity);
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Throttle(heldAt).Enabled() &&
                                     mWindow->Throttle(heldAt).Quantity() < 1.0,
                                 10000);
        const std::uint64_t after = ParkedSteps();
        if (steps >= 0) {
            QCOMPARE(after, before + static_cast<std::uint64_t>(steps));
        }
        QCOMPARE(Locked([&] { return mWindow->Simulator().Round(); }), round);
    }

    // Each row steps a running battle by exactly its count and holds.
    void rowsStepARunningBattleExactly_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("steps");
        QTest::newRow("process 1") << QStringLiteral("ButtonManualProcesses1") << 1;
        QTest::newRow("process 5") << QStringLiteral("ButtonManualProcesses5") << 5;
        QTest::newRow("warrior 5") << QStringLiteral("ButtonManualWarriors5") << 10;
        QTest::newRow("cycle 10") << QStringLiteral("Button35") << 20;
        QTest::newRow("action Operation") << QStringLiteral("ButtonManualOperation") << 1;
    }
    void rowsStepARunningBattleExactly() {
        QFETCH(QString, button);
        QFETCH(int, steps);
        StartHeldDuel();
        const std::uint64_t before = ParkedSteps();
        Click(button);
        QCOMPARE(ParkedSteps(), before + static_cast<std::uint64_t>(steps));
        QVERIFY(mWindow->Paused());
        QCOMPARE(Control<QPushButton>(QStringLiteral("ButtonPauseUnpause"))->text(),
                 QStringLiteral("Continue"));
    }

    // The instruction level walks one step action by action, and the status box and
    // the history say where the step stands.
    void actionsAdvanceTheStepInOrder() {
        StartHeldDuel();
        QTRY_COMPARE_WITH_TIMEOUT(Next().mNextAction, sa_addressing_a, 3000);
        Control<QAction>(QStringLiteral("MenuItemStepAction"))->trigger(); // F11
        QTRY_COMPARE_WITH_TIMEOUT(Next().mNextAction, sa_addressing_b, 3000);
        QCOMPARE(Next().mWarrior, 0);
        mWindow->TimerVisualizationTimer();
        const QStringList status = mWindow->ExecutionStatusLines();
        QVERIFY2(status.contains(QStringLiteral("Next: Addressing B")),
                 qPrintable(status.join(QLatin1Char('|'))));
        QVERIFY2(status.contains(QStringLiteral("Instruction: MOV.I $0000, $0001")),
                 qPrintable(status.join(QLatin1Char('|'))));
        const int pc = Next().mProgramCounter;
        // The imp's B pointer is the empty cell after it.
        QVERIFY2(status.contains(
                     QStringLiteral("Pointer B: %1  DAT.F $0000, $0000").arg((pc + 1) % 8000)),
                 qPrintable(status.join(QLatin1Char('|'))));

        Click(QStringLiteral("ButtonManualOperation"));
        QTRY_COMPARE_WITH_TIMEOUT(Next().mWarrior, 1, 3000);
        QCOMPARE(Next().mNextAction, sa_addressing_a);
        mWindow->TimerVisualizationTimer();
        const QList<QStringList> history = mWindow->HistoryRows();
        QVERIFY(!history.isEmpty());
        QCOMPARE(history.front(),
                 (QStringList{QStringLiteral("1"), QString::number(pc),
                              QStringLiteral("MOV.I $0000, $0001"), QStringLiteral("0")}));
    }

    void stepKeysAreNamedInTheMenu() {
        QCOMPARE(Control<QAction>(QStringLiteral("MenuItemStepAction"))->shortcut(),
                 QKeySequence(Qt::Key_F11));
        QCOMPARE(Control<QAction>(QStringLiteral("MenuItemStepProcess"))->shortcut(),
                 QKeySequence(Qt::Key_F10));
        QCOMPARE(Control<QAction>(QStringLiteral("MenuItemStepCycle"))->shortcut(),
                 QKeySequence(Qt::Key_F8));
        QVERIFY(Control<QPushButton>(QStringLiteral("ButtonManualProcesses1"))
                    ->toolTip()
                    .contains(QStringLiteral("F10")));
        QVERIFY(Control<QPushButton>(QStringLiteral("ButtonManualCycles1"))
                    ->toolTip()
                    .contains(QStringLiteral("F8")));
    }

    // A breakpoint holds a battle running at full cycles, the status line names it,
    // Continue goes on, and the end of the battle clears it.
    void aBreakpointHoldsTheBattleAndSaysWhich() {
        StartHeldDuel();
        const int impStart = Next().mProgramCounter;
        const int target = (impStart + 5) % 8000;
        mWindow->Simulator().Lock();
        mWindow->Simulator().SetBreakpoint(target, bk_written, true);
        mWindow->Simulator().UnLock();
        Click(QStringLiteral("ButtonPauseUnpause")); // Continue at 25 cycles a second
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().HoldsAtBreakpoint(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            mWindow->statusBar()->currentMessage().startsWith(
                QStringLiteral("Breakpoint: cell %1 written by the instruction at %2")
                    .arg(target)
                    .arg((impStart + 4) % 8000)),
            3000);
        QVERIFY(mWindow->Paused());
        const std::uint64_t held = ParkedSteps();

        // A step goes on from the breakpoint.
        Click(QStringLiteral("ButtonManualProcesses1"));
        QCOMPARE(ParkedSteps(), held + 1);

        Click(QStringLiteral("ButtonStartStop"));
        QVERIFY(!mWindow->Running());
        QVERIFY(!mWindow->Simulator().HasBreakpoints());
        // The message is about that battle, not the next one.
        Click(QStringLiteral("ButtonStartStop"));
        QVERIFY(mWindow->Running());
        QCOMPARE(mWindow->statusBar()->currentMessage(), QString());
        Click(QStringLiteral("ButtonStartStop"));
    }

    // A breakpoint hit by the last turn of a cycle holds the battle before the next
    // cycle's first step: that is the cycle the status names.
    void afterABreakpointTheStatusNamesTheNextStepsCycle() {
        StartHeldDuel();
        // The counter's loop runs its JMP, one cell after its start, in cycle 1.
        const int counterStart =
            Locked([&] { return int{mWindow->Simulator().Warrior(1)->ProcessQueue().GetHead()}; });
        Locked([&] {
            mWindow->Simulator().SetBreakpoint((counterStart + 1) % 8000, bk_executed, true);
            return 0;
        });
        Click(QStringLiteral("ButtonPauseUnpause")); // Continue at 25 cycles a second
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->Simulator().HoldsAtBreakpoint(), 5000);
        mWindow->TimerVisualizationTimer();
        const QStringList status = mWindow->ExecutionStatusLines();
        QVERIFY2(status.contains(QStringLiteral("Cycle: 2 of 1000")),
                 qPrintable(status.join(QLatin1Char('|'))));
        QVERIFY(status.contains(QStringLiteral("Warrior: 1 (Imp)")));
        // The step that comes is indeed the imp's, in cycle 2.
        Click(QStringLiteral("ButtonManualProcesses1"));
        ParkedSteps();
        mWindow->TimerVisualizationTimer();
        const QList<QStringList> history = mWindow->HistoryRows();
        QVERIFY(!history.isEmpty());
        QCOMPARE(history.front().front(), QStringLiteral("1"));
        QCOMPARE(history.front().back(), QStringLiteral("2"));
    }

    // After a round-level step the battle holds before the next round's first step,
    // its warriors placed: the step the status shows is the one F11 then takes.
    void afterARoundStepTheStatusShowsTheStepThatComes() {
        StartHeldDuel();
        Click(QStringLiteral("ButtonManualRounds1"));
        QTRY_VERIFY_WITH_TIMEOUT(Locked([&] { return mWindow->Simulator().Round(); }) == 1 &&
                                     Next().mWarrior == 0,
                                 10000);
        ParkedSteps();
        mWindow->TimerVisualizationTimer();
        const QStringList status = mWindow->ExecutionStatusLines();
        QVERIFY2(status.contains(QStringLiteral("Round: 2 of 8")),
                 qPrintable(status.join(QLatin1Char('|'))));
        QVERIFY(status.contains(QStringLiteral("Cycle: 0 of 1000")));
        QVERIFY(status.contains(QStringLiteral("Next: Addressing A")));
        const int shown = status.filter(QStringLiteral("Instruction pointer: "))
                              .value(0)
                              .section(QLatin1Char(' '), 2)
                              .toInt();
        QCOMPARE(shown, Next().mProgramCounter);

        Control<QAction>(QStringLiteral("MenuItemStepAction"))->trigger(); // F11
        QTRY_COMPARE_WITH_TIMEOUT(Next().mNextAction, sa_addressing_b, 3000);
        QVERIFY(Next().mUnderWay);
        QCOMPARE(Next().mProgramCounter, shown);
        QCOMPARE(Locked([&] { return mWindow->Simulator().Round(); }), 1);
    }

    // The history lists the round under way: steps of the round before are gone.
    void theHistoryStartsAgainWithEachRound() {
        StartHeldDuel(5);
        // Ten steps end the first round of five cycles; three more run in the next.
        Control<QLineEdit>(QStringLiteral("EditCustomProcesses"))->setText(QStringLiteral("13"));
        Click(QStringLiteral("ButtonManualProcessesCustom"));
        ParkedSteps();
        mWindow->TimerVisualizationTimer();
        QVERIFY(mWindow->ExecutionStatusLines().contains(QStringLiteral("Round: 2 of 8")));
        const QList<QStringList> history = mWindow->HistoryRows();
        QCOMPARE(history.size(), 3);
        const QStringList cycles = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(history[row].back(), cycles[row]);
        }
    }
};

QTEST_MAIN(TSteppingWindowTest)
#include "stepping_window_test.moc"
