// The warriors of a battle that exists (running, paused or held) stay its warriors:
// what is compiled, loaded or added meanwhile counts from the next Start, the list says
// so, and the results go to the code that fought. Warriors carry their PIN into the
// battle. What the window shows of the last battle goes when it no longer applies.

#include "authoring/UnitEditorMain.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "mainwindow/UnitMain.h"
#include "mainwindow/battle_settings_dialog.h"
#include "simulation/unit_TSimulatorWarrior_version_001.h"
#include "simulation/unit_TsimulatorBattle_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "tests/mainwindow/gui_test_helpers.h"
#include "tests/mainwindow/main_window_fixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <optional>

class TBattleRosterTest : public QObject, private TMainWindowFixture {
    Q_OBJECT

    // The first instruction of the battle's warrior ParaIndex, as the core gets it.
    Tinstruction FirstCell(int ParaIndex) {
        TSimulator& simulator = mWindow->Simulator();
        simulator.Lock();
        const Tinstruction cell = simulator.Battle().GetWarrior(ParaIndex)->Instruction().at(0);
        simulator.UnLock();
        return cell;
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

    // Held, the imp is given paper's source and compiled: the battle goes on with the
    // imp, under the imp's name; the paper fights from the next Start, and the imp's
    // score is not the paper's.
    void aWarriorCompiledDuringABattleWaitsForTheNextStart() {
        mWindow->SimulatorSettings().SetMaxRounds(3);
        mWindow->SimulatorSettings().SetMaxCycles(300);
        QVERIFY(AddWarrior(DuckSource));
        QVERIFY(AddWarrior(ImpSource));
        Control<QLineEdit>("EditCyclesPerSecond")->setText(QStringLiteral("80000"));
        Click("ButtonManualCycles1");
        QVERIFY(mWindow->Running());
        QVERIFY(mWindow->Paused());
        const Tinstruction impCell = FirstCell(1);

        QVERIFY(Editor(1)->LoadFromFile(ShippedWarrior(QStringLiteral("paper.red"))));
        QCOMPARE(Cell(1, 1), QStringLiteral("Imp (new code from next Start)"));
        QVERIFY(Editor(1)->Compile());
        QCOMPARE(Cell(1, 1), QStringLiteral("Imp (new code from next Start)"));
        QCOMPARE(Cell(1, 2), QStringLiteral("test"));
        QCOMPARE(Cell(1, 3), QStringLiteral("1"));
        QCOMPARE(Cell(0, 1), QStringLiteral("Duck"));
        QVERIFY(FirstCell(1) == impCell);

        // Run to the end: the imp wins every round, and that is no score of the paper's.
        Click("ButtonPauseUnpause");
        QTRY_VERIFY_WITH_TIMEOUT(!mWindow->Running(), 10000);
        QCOMPARE(Cell(1, 1), QStringLiteral("Paper Mouse"));
        QCOMPARE(Cell(1, 4), QString());
        QCOMPARE(Cell(0, 4), QStringLiteral("0"));

        // The next Start fights the paper, under its name.
        Click("ButtonManualCycles1");
        QVERIFY(mWindow->Running());
        QCOMPARE(Cell(1, 1), QStringLiteral("Paper Mouse"));
        QVERIFY(!(FirstCell(1) == impCell));
        Click("ButtonStartStop");
    }

    // New during a battle adds a row for the next Start; the battle keeps its two.
    void aWarriorAddedDuringABattleJoinsTheNextOne() {
        mWindow->SimulatorSettings().SetBattleType(sbt_duel);
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(AddWarrior(DuckSource));
        Click("ButtonManualCycles1");
        QVERIFY(mWindow->Paused());
        QVERIFY(AddWarrior(ImpSource));
        QCOMPARE(List()->topLevelItemCount(), 3);
        QCOMPARE(Cell(2, 1), QStringLiteral("Imp (joins at next Start)"));
        QCOMPARE(Cell(0, 1), QStringLiteral("Imp"));
        QCOMPARE(mWindow->Simulator().Battle().WarriorCount(), 2);
        Click("ButtonStartStop");
        QCOMPARE(Cell(2, 1), QStringLiteral("Imp"));
    }

    // The PIN a source declares reaches the battle, as in quorvane-battle: warriors of
    // the same PIN share their P-space; one without keeps its own.
    void warriorsCarryTheirPinIntoTheBattle() {
        QVERIFY(AddWarrior(QStringLiteral(";name A\n        PIN 7\n        MOV.I $0, $1\n")));
        QVERIFY(AddWarrior(QStringLiteral(";name B\n        PIN 7\n        MOV.I $0, $1\n")));
        QVERIFY(AddWarrior(ImpSource));
        Click("ButtonManualCycles1");
        QVERIFY(mWindow->Running());
        TSimulatorBattle& battle = mWindow->Simulator().Battle();
        QCOMPARE(battle.GetWarrior(0)->PSpacePin(), std::optional<std::int32_t>(7));
        QCOMPARE(battle.GetWarrior(1)->PSpacePin(), std::optional<std::int32_t>(7));
        QVERIFY(!battle.GetWarrior(2)->PSpacePin().has_value());
        Click("ButtonStartStop");
    }

    // Stopped in the first battle of every pair, the status still says battle 1.
    void aStoppedSeriesShowsTheBattleItStoppedIn() {
        mWindow->SimulatorSettings().SetBattleType(sbt_duel);
        for (int count = 0; count < 3; ++count) {
            QVERIFY(AddWarrior(ImpSource));
        }
        Click("ButtonManualCycles5");
        QVERIFY(mWindow->Paused());
        QTRY_VERIFY_WITH_TIMEOUT(
            mWindow->ExecutionStatusLines().contains(QStringLiteral("Battle: 1")), 5000);
        Click("ButtonStartStop");
        QVERIFY(!mWindow->Running());
        const QStringList status = mWindow->ExecutionStatusLines();
        QVERIFY2(status.contains(QStringLiteral("Battle: 1")), qPrintable(status.join('|')));
    }

    // New battle settings: the last battle's status, scores and processes are gone.
    void newSettingsForgetTheLastBattle() {
        // The dialog writes the settings file: the test's own.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(BattleSettingsFilePath());
        mWindow->SimulatorSettings().SetMaxRounds(2);
        mWindow->SimulatorSettings().SetMaxCycles(100);
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(AddWarrior(DuckSource));
        Control<QLineEdit>("EditCyclesPerSecond")->setText(QStringLiteral("80000"));
        Click("ButtonStartStop");
        QTRY_VERIFY_WITH_TIMEOUT(!mWindow->Running(), 10000);
        QVERIFY(!Cell(0, 4).isEmpty());

        // The dialog, answered from a timer: core 800.
        QTimer::singleShot(50, this, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            dialog->findChild<QLineEdit*>(QStringLiteral("CoreSize"))
                ->setText(QStringLiteral("800"));
            dialog->accept();
        });
        Control<QAction>("MenuItemBattleSettings")->trigger();
        QCOMPARE(mWindow->SimulatorSettings().CoreSize(), 800);
        QCOMPARE(Cell(0, 4), QString());
        QCOMPARE(Cell(0, 5), QString());
        QCOMPARE(mWindow->ExecutionStatusLines().first(), QStringLiteral("Cycle: -"));
        QFile::remove(BattleSettingsFilePath());
    }

    // Start names every warrior that cannot fight; a failed ;assert is put down to
    // the battle settings.
    void startNamesEveryWarriorThatCannotFightAndWhy() {
        const QString asserting =
            QStringLiteral(";name Small\n;assert CORESIZE == 800\n        MOV.I $0, $1\n");
        QVERIFY(!AddWarrior(asserting));
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(!AddWarrior(asserting));
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        Click("ButtonStartStop");
        QVERIFY(answer->mAnswered);
        QVERIFY2(answer->mText.contains(QStringLiteral("Warrior 1")) &&
                     answer->mText.contains(QStringLiteral("Warrior 3")) &&
                     answer->mText.contains(QStringLiteral("battle settings")) &&
                     !answer->mText.contains(QStringLiteral("Compile it in its editor")),
                 qPrintable(answer->mText));
        QVERIFY(!mWindow->Running());
    }

    // Every pair of three: each warrior's wins, losses, ties and score, and the pairs'
    // table; while the first pair fights, only its two have a process count.
    void everyPairShowsEachWarriorsResultsAndThePairs() {
        mWindow->SimulatorSettings().SetBattleType(sbt_duel);
        mWindow->SimulatorSettings().SetMaxRounds(2);
        mWindow->SimulatorSettings().SetMaxCycles(100);
        QVERIFY(AddWarrior(ImpSource));
        QVERIFY(AddWarrior(DuckSource));
        QVERIFY(AddWarrior(ImpSource));
        Click("ButtonManualCycles1");
        QTRY_COMPARE_WITH_TIMEOUT(Cell(0, 5), QStringLiteral("1"), 5000);
        QCOMPARE(Cell(2, 5), QString());

        Control<QLineEdit>("EditCyclesPerSecond")->setText(QStringLiteral("80000"));
        Click("ButtonPauseUnpause");
        QTRY_VERIFY_WITH_TIMEOUT(!mWindow->Running(), 10000);
        // Score, processes, wins, losses, ties: the imps beat the duck and tie.
        const QStringList imp = {Cell(0, 6), Cell(0, 7), Cell(0, 8)};
        QCOMPARE(imp, (QStringList{"2", "0", "2"}));
        QCOMPARE((QStringList{Cell(1, 6), Cell(1, 7), Cell(1, 8)}), (QStringList{"0", "4", "0"}));
        QCOMPARE((QStringList{Cell(2, 6), Cell(2, 7), Cell(2, 8)}), (QStringList{"2", "0", "2"}));

        auto* pairs = mWindow->findChild<QTableWidget*>(QStringLiteral("PairResultsView"));
        QVERIFY(pairs != nullptr);
        QCOMPARE(pairs->rowCount(), 3);
        const auto row = [pairs](int ParaRow) {
            QStringList cells;
            for (int column = 0; column < pairs->columnCount(); ++column) {
                cells << pairs->item(ParaRow, column)->text();
            }
            return cells.join(QLatin1Char('|'));
        };
        QCOMPARE(row(0), QStringLiteral("1 Imp|2 Duck|2|0|0|1 ahead by 2 after 2 rounds"));
        QCOMPARE(row(1), QStringLiteral("1 Imp|3 Imp|0|0|2|even after 2 rounds"));
        QCOMPARE(row(2), QStringLiteral("2 Duck|3 Imp|0|2|0|3 ahead by 2 after 2 rounds"));
    }
};

QTEST_MAIN(TBattleRosterTest)
#include "battle_roster_test.moc"
