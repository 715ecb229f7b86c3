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

    // The battle's count of recorded steps once the worker has stopped moving.
    std::uint64_t SettledSteps() {
        TSimulator& simulator = mWindow->Simulator();
        const auto steps = [&] {
            simulator.Lock();
            const std::uint64_t serial = simulator.HistorySerial();
            simulator.UnLock();
            return serial;
        };
        std::uint64_t last = steps();
        for (int settled = 0; settled < 4;) {
            QTest::qWait(40);
            const std::uint64_t now = steps();
            settled = now == last ? settled + 1 : 0;
            last = now;
        }
        return last;
    }
    TStepPreview Next() {
        mWindow->Simulator().Lock();
        const TStepPreview next = mWindow->Simulator().PreviewStep();
        mWindow->Simulator().UnLock();
        return next;
    }

    // Imp and counter, started held at the process level: nothing has run yet.
    void StartHeldDuel() {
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

    // Without a battle that can start, a row's buttons set its throttle up and hold.
    void rowsGrantTheirThrottle_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<int>("granularity");
        QTest::addColumn<double>("quantity");
        const double all = std::numeric_limits<double>::max();
        QTest::newRow("process 7") << QStringLiteral("ButtonManualProcesses7") << QString()
                                   << QString() << int{TFormMain::g_warrior} << 7.0;
        QTest::newRow("process Custom")
            << QStringLiteral("ButtonManualProcessesCustom")
            << QStringLiteral("EditCustomProcesses") << QStringLiteral("12")
            << int{TFormMain::g_warrior} << 12.0;
        QTest::newRow("process All") << QStringLiteral("ButtonManualProcessesAll") << QString()
                                     << QString() << int{TFormMain::g_warrior} << all;
        QTest::newRow("warrior 250") << QStringLiteral("ButtonManualWarriors250") << QString()
                                     << QString() << int{TFormMain::g_process} << 250.0;
        QTest::newRow("warrior Custom")
            << QStringLiteral("ButtonManualWarriorsCustom") << QStringLiteral("EditCustomWarriors")
            << QStringLiteral("2000") << int{TFormMain::g_process} << 2000.0;
        QTest::newRow("round 5") << QStringLiteral("ButtonManualRounds5") << QString() << QString()
                                 << int{TFormMain::g_round} << 5.0;
        QTest::newRow("round All") << QStringLiteral("ButtonManualRoundsAll") << QString()
                                   << QString() << int{TFormMain::g_round} << all;
        QTest::newRow("action Operation") << QStringLiteral("ButtonManualOperation") << QString()
                                          << QString() << int{TFormMain::g_action} << 1.0;
    }
    void rowsGrantTheirThrottle() {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, custom);
        QFETCH(int, granularity);
        QFETCH(double, quantity);
        if (!edit.isEmpty()) {
            Control<QLineEdit>(edit)->setText(custom);
        }
        Click(button);
        for (int row = 0; row < TFormMain::g_count; ++row) {
            const TSpeedThrottle& throttle =
                mWindow->Throttle(static_cast<TFormMain::TGranularity>(row));
            QCOMPARE(throttle.Enabled(), row == granularity);
        }
        const TSpeedThrottle& throttle =
            mWindow->Throttle(static_cast<TFormMain::TGranularity>(granularity));
        QCOMPARE(throttle.Speed(), 0.0);
        QCOMPARE(throttle.Quantity(), quantity);
        QVERIFY(mWindow->Paused());
        // The chosen speed stays ticked for Continue.
        QVERIFY(Control<QRadioButton>(QStringLiteral("RadioButtonCyclesPerSecond"))->isChecked());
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
        const std::uint64_t before = SettledSteps();
        Click(button);
        QCOMPARE(SettledSteps(), before + static_cast<std::uint64_t>(steps));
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
                     QStringLiteral("PointerB: %1  DAT.F $0000, $0000").arg((pc + 1) % 8000)),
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
        const std::uint64_t held = SettledSteps();

        // A step goes on from the breakpoint.
        Click(QStringLiteral("ButtonManualProcesses1"));
        QCOMPARE(SettledSteps(), held + 1);

        Click(QStringLiteral("ButtonStartStop"));
        QVERIFY(!mWindow->Running());
        QVERIFY(!mWindow->Simulator().HasBreakpoints());
    }
};

QTEST_MAIN(TSteppingWindowTest)
#include "stepping_window_test.moc"
