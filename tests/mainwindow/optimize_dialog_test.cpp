// The editor's Optimize command: the source's constants listed, an optimisation run
// on worker threads, its plot (a line for one constant, a heat map for two), the
// best candidates, and "Use this value" as one step that Undo takes back.

#include "authoring/UnitEditorMain.h"
#include "authoring/optimize_dialog.h"
#include "authoring/optimize_plot.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "tests/mainwindow/gui_test_helpers.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A stone with two constants: its step and where its bomb starts.
const char* const TwoConstantStone = ";redcode-94\n"
                                     ";name Two\n"
                                     "step   EQU 3364\n"
                                     "first  EQU 4\n"
                                     "code   EQU mov 0, 1\n"
                                     "       EQU add 1, 1\n"
                                     "start  ADD.AB #step, bomb\n"
                                     "       MOV.I  bomb, @bomb\n"
                                     "       JMP.A  start\n"
                                     "bomb   DAT.F  #0, #first\n"
                                     "       END start\n";

void SetRange(QTableWidget* ParaTable, int ParaRow, int ParaFrom, int ParaTo, int ParaStep) {
    qobject_cast<QSpinBox*>(ParaTable->cellWidget(ParaRow, 3))->setValue(ParaFrom);
    qobject_cast<QSpinBox*>(ParaTable->cellWidget(ParaRow, 4))->setValue(ParaTo);
    qobject_cast<QSpinBox*>(ParaTable->cellWidget(ParaRow, 5))->setValue(ParaStep);
}

void Tick(QTableWidget* ParaTable, int ParaRow, bool ParaOn) {
    ParaTable->item(ParaRow, 0)->setCheckState(ParaOn ? Qt::Checked : Qt::Unchecked);
}

} // namespace

class TOptimizeDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir mFolder;
    TsimulatorSettings mSettings;

    // The editor with ParaSource, and its Optimize window opened from the menu on a
    // folder of two shipped warriors, with short battles.
    TOptimizeDialog* Open(TFormEditorMain& ParaEditor, const QString& ParaSource) {
        ParaEditor.SynEditMain()->setText(ParaSource);
        ParaEditor.SetBattleSettings(&mSettings);
        ParaEditor.OptimizeAction()->trigger();
        TOptimizeDialog* dialog = ParaEditor.OptimizeDialog();
        if (dialog != nullptr)
            dialog->FolderEdit()->setText(mFolder.path());
        return dialog;
    }

private slots:
    void initTestCase() {
        QVERIFY(mFolder.isValid());
        for (const char* name : {"dwarf.red", "imp.red"})
            QVERIFY(QFile::copy(ShippedWarrior(QStringLiteral("benchmark/") + name),
                                mFolder.filePath(QString::fromLatin1(name))));
        mSettings.SetMaxRounds(6);
        mSettings.SetMaxCycles(4000);
    }

    // Every one-line constant is listed with its text and a range around its value;
    // a constant of several lines stands for code and is not. With one number in the
    // source, it is ticked already.
    void listsTheConstantsOfTheSource() {
        TFormEditorMain editor;
        TOptimizeDialog* dialog = Open(editor, QString::fromLatin1(TwoConstantStone));
        QVERIFY(dialog != nullptr && dialog->isVisible());
        QTableWidget* table = dialog->ConstantTable();
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("step"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("3364"));
        QCOMPARE(qobject_cast<QSpinBox*>(table->cellWidget(0, 3))->value(), 3344);
        QCOMPARE(qobject_cast<QSpinBox*>(table->cellWidget(0, 4))->value(), 3384);
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("first"));
        QCOMPARE(table->item(0, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!dialog->Start());
        QCOMPARE(dialog->StatusLabel()->text(),
                 QStringLiteral("Tick at least one constant to vary."));

        editor.SynEditMain()->setText(QStringLiteral(";name Lone\nstep equ 5\n  dat #step\n"));
        editor.OptimizeAction()->trigger();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->checkState(), Qt::Checked);
        // A positive constant's range stays positive.
        QCOMPARE(qobject_cast<QSpinBox*>(table->cellWidget(0, 3))->value(), 1);
        QCOMPARE(qobject_cast<QSpinBox*>(table->cellWidget(0, 4))->value(), 25);
        editor.SynEditMain()->setText(QStringLiteral(";name None\n  dat #5\n"));
        editor.OptimizeAction()->trigger();
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(!dialog->StartButton()->isEnabled());
    }

    // One constant: a line of scores, the best first in the table and chosen; a
    // click on another point chooses it; "Use this value" writes it into the source,
    // and one Undo brings the source back as it was.
    void oneConstantUseThisValueAndUndo() {
        TFormEditorMain editor;
        const QString source = ReadTextFile(ShippedWarrior(QStringLiteral("benchmark/stone.red")));
        TOptimizeDialog* dialog = Open(editor, source);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->ConstantTable()->rowCount(), 1);
        SetRange(dialog->ConstantTable(), 0, 4, 40, 4);
        QSignalSpy finished(dialog, &TOptimizeDialog::Finished);
        QVERIFY(dialog->Start());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QVERIFY2(dialog->StatusLabel()->text().startsWith(QStringLiteral("Done: 10 candidates")),
                 qPrintable(dialog->StatusLabel()->text()));
        TOptimizePlot* plot = dialog->Plot();
        QCOMPARE(plot->Dimensions(), 1);
        QCOMPARE(plot->PointCount(), std::size_t{10});
        QTableWidget* top = dialog->TopTable();
        QCOMPARE(top->rowCount(), 10);
        for (int row = 1; row < top->rowCount(); ++row)
            QVERIFY(top->item(row - 1, 2)->text().toDouble() >=
                    top->item(row, 2)->text().toDouble());
        const int bestStep = top->item(0, 1)->text().toInt();
        QCOMPARE(dialog->ChosenCandidate(), std::optional<std::size_t>(bestStep / 4 - 1));

        // The candidate of the last row, chosen by a click on its point.
        const int lastStep = top->item(9, 1)->text().toInt();
        const std::size_t last = static_cast<std::size_t>(lastStep / 4 - 1);
        const std::optional<QPoint> at = plot->PointOf(last);
        QVERIFY(at.has_value());
        QTest::mouseClick(plot, Qt::LeftButton, {}, *at);
        QCOMPARE(dialog->ChosenCandidate(), std::optional<std::size_t>(last));
        QCOMPARE(top->currentRow(), 9);
        QVERIFY(dialog->ChosenLabel()->text().startsWith(
            QStringLiteral("Chosen: step=%1, score ").arg(lastStep)));

        dialog->UseButton()->click();
        QString expected = source;
        expected.replace(QStringLiteral("EQU     3364"),
                         QStringLiteral("EQU     %1").arg(lastStep));
        QCOMPARE(editor.SynEditMain()->text(), expected);
        editor.SynEditMain()->undo();
        QCOMPARE(editor.SynEditMain()->text(), source);
    }

    // The seed shown after a run gives the same scores again.
    void theSameSeedGivesTheSameScores() {
        TFormEditorMain editor;
        const QString source = ReadTextFile(ShippedWarrior(QStringLiteral("benchmark/stone.red")));
        TOptimizeDialog* dialog = Open(editor, source);
        QVERIFY(dialog != nullptr);
        SetRange(dialog->ConstantTable(), 0, 4, 20, 4);
        const auto run = [dialog]() {
            QSignalSpy finished(dialog, &TOptimizeDialog::Finished);
            if (!dialog->Start() || !finished.wait(60000))
                return QStringList{QStringLiteral("did not run")};
            QStringList rows;
            QTableWidget* top = dialog->TopTable();
            for (int row = 0; row < top->rowCount(); ++row)
                rows << top->item(row, 1)->text() + QLatin1Char('=') + top->item(row, 2)->text();
            return rows;
        };
        QVERIFY(dialog->SeedEdit()->text().isEmpty());
        const QStringList first = run();
        bool shown = false;
        dialog->SeedEdit()->text().toULongLong(&shown);
        QVERIFY2(shown, qPrintable(dialog->SeedEdit()->text()));
        QCOMPARE(run(), first);
    }

    // Two constants: a heat map with a cell per candidate; a click on a cell chooses
    // it, and both values go into the source.
    void twoConstantsGiveAHeatMap() {
        TFormEditorMain editor;
        TOptimizeDialog* dialog = Open(editor, QString::fromLatin1(TwoConstantStone));
        QTableWidget* table = dialog->ConstantTable();
        Tick(table, 0, true);
        Tick(table, 1, true);
        SetRange(table, 0, 3000, 3008, 4);
        SetRange(table, 1, 1, 3, 1);
        QSignalSpy finished(dialog, &TOptimizeDialog::Finished);
        QVERIFY(dialog->Start());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QCOMPARE(dialog->Plot()->Dimensions(), 2);
        QCOMPARE(dialog->Plot()->PointCount(), std::size_t{9});
        // Candidate 5 is step 3004, first 3 (the first constant varies slowest).
        const std::optional<QPoint> cell = dialog->Plot()->PointOf(5);
        QVERIFY(cell.has_value());
        QTest::mouseClick(dialog->Plot(), Qt::LeftButton, {}, *cell);
        QCOMPARE(dialog->ChosenCandidate(), std::optional<std::size_t>(5));
        QVERIFY(dialog->UseChosenValues());
        const QString text = editor.SynEditMain()->text();
        QVERIFY(text.contains(QStringLiteral("step   EQU 3004\n")));
        QVERIFY(text.contains(QStringLiteral("first  EQU 3\n")));
    }

    // Cancel ends a long run soon; what it had finished stays, marked as partial.
    void cancelKeepsTheBestSoFar() {
        TFormEditorMain editor;
        TsimulatorSettings longBattles = mSettings;
        longBattles.SetMaxRounds(2000);
        longBattles.SetMaxCycles(80000);
        editor.SynEditMain()->setText(
            ReadTextFile(ShippedWarrior(QStringLiteral("benchmark/stone.red"))));
        editor.SetBattleSettings(&longBattles);
        editor.OptimizeAction()->trigger();
        TOptimizeDialog* dialog = editor.OptimizeDialog();
        dialog->FolderEdit()->setText(mFolder.path());
        SetRange(dialog->ConstantTable(), 0, 4, 400, 4);
        dialog->BudgetBox()->setValue(5); // a race: its first stage is short
        QSignalSpy finished(dialog, &TOptimizeDialog::Finished);
        QVERIFY(dialog->Start());
        QTRY_VERIFY_WITH_TIMEOUT(
            dialog->StatusLabel()->text().contains(QStringLiteral("best so far")), 60000);
        QVERIFY(dialog->IsRunning());
        dialog->CancelButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QVERIFY2(
            dialog->StatusLabel()->text().startsWith(QStringLiteral("Cancelled in stage 1 of ")),
            qPrintable(dialog->StatusLabel()->text()));
        QVERIFY(
            dialog->StatusLabel()->text().endsWith(QStringLiteral("the best so far (partial).")));
        QVERIFY(dialog->TopTable()->rowCount() >= 1);
        QVERIFY(dialog->ChosenCandidate().has_value());
    }
};

QTEST_MAIN(TOptimizeDialogTest)
#include "optimize_dialog_test.moc"
