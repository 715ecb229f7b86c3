// The editor's Benchmark command: the compiled warrior against a folder of warriors,
// on worker threads, with the results in the benchmark window.

#include "authoring/UnitEditorMain.h"
#include "authoring/benchmark_dialog.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "tests/mainwindow/gui_test_helpers.h"

#include <Qsci/qsciscintilla.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

QString BenchmarkWarrior(const QString& ParaFileName) {
    return ShippedWarrior(QStringLiteral("benchmark/") + ParaFileName);
}

// A folder holding copies of the named shipped benchmark warriors.
bool FillFolder(const QTemporaryDir& ParaFolder, const QStringList& ParaFileNames) {
    for (const QString& name : ParaFileNames)
        if (!QFile::copy(BenchmarkWarrior(name), ParaFolder.filePath(name)))
            return false;
    return true;
}

// Compile runs only after a successful load, so a missing or unreadable file gives false without a
// compile attempt.
bool LoadAndCompile(TFormEditorMain& ParaEditor, const QString& ParaFileName) {
    return ParaEditor.LoadFromFile(ParaFileName) && ParaEditor.Compile();
}

} // namespace

class TBenchmarkWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, so when the assembler cannot be found each test is skipped
    // rather than failed.
    void init() {
        if (!AssemblerAvailable())
            QSKIP("tollwick95 is not on the search path");
    }

    // Every opponent gets a row with its name and a battle of all the rounds; the
    // average is that of the rows' scores. The shipped folder must load whole.
    void finishesWithARowPerOpponent_data() {
        // Each row gives the opponent file names and whether to use the shipped folder; for the
        // shipped row the list starts empty and is filled from that folder at run time.
        QTest::addColumn<QStringList>("opponents");
        QTest::addColumn<bool>("shippedFolder");
        QTest::newRow("two warriors")
            << QStringList{QStringLiteral("dwarf.red"), QStringLiteral("imp.red")} << false;
        QTest::newRow("the shipped benchmark folder") << QStringList{} << true;
    }
    void finishesWithARowPerOpponent() {
        QFETCH(QStringList, opponents);
        QFETCH(bool, shippedFolder);
        // The temporary folder is made in both rows but only filled and benchmarked for an
        // explicit list; it is deleted when it goes out of scope.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString path = folder.path();
        if (shippedFolder) {
            path = ShippedWarrior(QStringLiteral("benchmark"));
            // The expected rows are the folder's *.red files in name order; files with other
            // extensions are not counted, so each of them would show up as a row-count mismatch.
            opponents = QDir(path).entryList({QStringLiteral("*.red")}, QDir::Files, QDir::Name);
        } else {
            QVERIFY(FillFolder(folder, opponents));
        }
        TFormEditorMain editor;
        // The benchmark runs the editor's compiled warrior, so stone.red must load and compile
        // before StartBenchmark is called.
        QVERIFY(LoadAndCompile(editor, BenchmarkWarrior(QStringLiteral("stone.red"))));
        TsimulatorSettings settings;
        // Six rounds keep the run short and fix the divisor of the scores checked below.
        settings.SetMaxRounds(6);
        // The settings object is passed by address and stays alive to the end of the test, after
        // the wait for the run to end.
        editor.SetBattleSettings(&settings);
        QVERIFY(editor.StartBenchmark(path));
        TBenchmarkDialog* dialog = editor.BenchmarkDialog();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        // Polls while processing events until the workers report done, for at most 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsRunning(), 60000);

        QTableWidget* table = dialog->ResultTable();
        // On a mismatch the status text is printed, since it names any file left out.
        QVERIFY2(table->rowCount() == opponents.size(), qPrintable(dialog->StatusLabel()->text()));
        // A "Left out" entry would mean some file of the folder gave no battle; the shipped folder
        // must load whole.
        QVERIFY2(!dialog->StatusLabel()->text().contains(QStringLiteral("Left out")),
                 qPrintable(dialog->StatusLabel()->text()));
        double scoreSum = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            // Column 1 is the author, expected to be the same for every opponent used here.
            QCOMPARE(table->item(row, 1)->text(), QStringLiteral("Quorvane developers"));
            const int wins = table->item(row, 2)->text().toInt();
            const int losses = table->item(row, 3)->text().toInt();
            const int ties = table->item(row, 4)->text().toInt();
            // Columns 2 to 4 are wins, losses and ties, and every round must land in exactly one
            // of them.
            QCOMPARE(wins + losses + ties, 6);
            // Three points a win and one a tie, as a percentage of the six rounds: 4 wins, 1 loss
            // and 1 tie give (12 + 1) * 100 / 6 = 216.67, and six wins give the maximum 300.00.
            const double score = (3 * wins + ties) * 100.0 / 6;
            // The cell must match this two-decimal text exactly, so the window must round the same
            // way.
            QCOMPARE(table->item(row, 5)->text(), QString::number(score, 'f', 2));
            scoreSum += score;
        }
        if (!shippedFolder) {
            // Before any sort the rows follow the folder's file order, showing each warrior's
            // declared name rather than its file name.
            QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Dwarf"));
            QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Imp"));
        }
        // A finished run leaves the progress bar full.
        QCOMPARE(dialog->ProgressBar()->value(), dialog->ProgressBar()->maximum());
        bool averageShown = false;
        // The average is the mean of the unrounded row scores: 216.666… and 100 give 158.333…,
        // shown as "158.33".
        const QString average =
            QStringLiteral("Average score: %1")
                .arg(scoreSum / static_cast<double>(opponents.size()), 0, 'f', 2);
        // The label carrying the average is not known by name, so every label in the dialog is
        // checked.
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            averageShown = averageShown || label->text() == average;
        QVERIFY2(averageShown, qPrintable(average));
    }

    // What is left out of the folder is named with the reason: the assembler's own
    // error for a source, and what the bytes are for a file that is no warrior.
    void leftOutWarriorsAreNamedWithTheirReason() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // One good warrior, so exactly one battle runs and one row appears.
        QVERIFY(FillFolder(folder, {QStringLiteral("imp.red")}));
        // True only when the file opened and every byte was written.
        const auto write = [&](const QString& ParaName, const QByteArray& ParaBytes) {
            QFile file(folder.filePath(ParaName));
            return file.open(QIODevice::WriteOnly) && file.write(ParaBytes) == ParaBytes.size();
        };
        QVERIFY(write(QStringLiteral("broken.red"), ";name Broken\n  MOV.I $0, \n"));
        // A zero-length file, which must be reported as empty rather than as a bad warrior.
        QVERIFY(write(QStringLiteral("nothing.bin"), QByteArray()));
        // The length is passed explicitly so the embedded zero bytes stay in the array instead of
        // ending it at the first one.
        QVERIFY(write(QStringLiteral("picture.bin"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)));
        TFormEditorMain editor;
        QVERIFY(LoadAndCompile(editor, BenchmarkWarrior(QStringLiteral("stone.red"))));
        TsimulatorSettings settings;
        settings.SetMaxRounds(2);
        editor.SetBattleSettings(&settings);
        QVERIFY(editor.StartBenchmark(folder.path()));
        TBenchmarkDialog* dialog = editor.BenchmarkDialog();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsRunning(), 60000);

        // The three bad files give no rows; only imp.red fights.
        QCOMPARE(dialog->ResultTable()->rowCount(), 1);
        const QString status = dialog->StatusLabel()->text();
        QVERIFY2(
            status.contains(QStringLiteral("broken.red: the warrior does not assemble (line 2: ")),
            qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("nothing.bin: the file is empty")),
                 qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("picture.bin: it is not a binary warrior file: its "
                                                "first bytes are not a warrior's name and author")),
                 qPrintable(status));
        QVERIFY2(!status.contains(QStringLiteral("negative")), qPrintable(status));
    }

    // The seed shown after a run gives the same battles again; an empty field draws a
    // fresh seed and shows it.
    void theSameSeedGivesTheSameResults() {
        QTemporaryDir folder;
        // FillFolder fails if the temporary folder could not be made, so no separate validity
        // check is needed.
        QVERIFY(FillFolder(folder, {QStringLiteral("dwarf.red"), QStringLiteral("paper.red")}));
        TFormEditorMain editor;
        QVERIFY(LoadAndCompile(editor, BenchmarkWarrior(QStringLiteral("scanner.red"))));
        TsimulatorSettings settings;
        settings.SetMaxRounds(8);
        // Limits the length of each round, so the two identical runs stay short.
        settings.SetMaxCycles(8000);
        editor.SetBattleSettings(&settings);
        // Runs one benchmark and returns each row as its cells joined by "|"; a run that does not
        // start or does not end within 60 s returns a one-item marker list instead, so the failure
        // shows in the comparison.
        const auto run = [&]() {
            if (!editor.StartBenchmark(folder.path()))
                return QStringList{QStringLiteral("not started")};
            TBenchmarkDialog* dialog = editor.BenchmarkDialog();
            // qWaitFor processes events while it polls, so the dialog's results can arrive during
            // the wait.
            if (!QTest::qWaitFor([dialog] { return !dialog->IsRunning(); }, 60000))
                return QStringList{QStringLiteral("did not end")};
            QStringList rows;
            QTableWidget* table = dialog->ResultTable();
            for (int row = 0; row < table->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < table->columnCount(); ++column)
                    cells << table->item(row, column)->text();
                rows << cells.join(QLatin1Char('|'));
            }
            return rows;
        };
        const QStringList first = run();
        QLineEdit* seed = editor.BenchmarkDialog()->SeedEdit();
        bool shown = false;
        // After the first run the seed field must hold the seed it used, as an unsigned 64-bit
        // number.
        seed->text().toULongLong(&shown);
        QVERIFY2(shown, qPrintable(seed->text()));
        const QString used = seed->text();
        // The second run starts with the field showing that seed, so every cell of every row must
        // repeat and the field must keep the same value.
        QCOMPARE(run(), first);
        QCOMPARE(seed->text(), used);
    }

    // Cancel stops the workers in the middle of long battles; the battles that ended
    // keep their rows, and the window says the results are partial. The lone DAT
    // dies at once every round; the imps tie every cycle of a thousand rounds.
    void cancelKeepsTheBattlesThatEnded() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The a_ and b_ prefixes give the two files a fixed order by name.
        QFile lone(folder.filePath(QStringLiteral("a_lone.red")));
        QVERIFY(lone.open(QIODevice::WriteOnly));
        lone.write(";name Lone DAT\n;author Nobody\ndat #0, #0\n");
        lone.close();
        QVERIFY(QFile::copy(BenchmarkWarrior(QStringLiteral("imp.red")),
                            folder.filePath(QStringLiteral("b_imp.red"))));
        TFormEditorMain editor;
        // The editor's warrior is an imp too, so the battle against b_imp is the long one the
        // cancel interrupts.
        QVERIFY(LoadAndCompile(editor, BenchmarkWarrior(QStringLiteral("imp.red"))));
        TsimulatorSettings settings;
        // A thousand rounds: the lone DAT battle still ends quickly, while imp against imp keeps
        // the workers busy.
        settings.SetMaxRounds(1000);
        editor.SetBattleSettings(&settings);
        QVERIFY(editor.StartBenchmark(folder.path()));
        TBenchmarkDialog* dialog = editor.BenchmarkDialog();
        // The first row to appear is the quick battle; the run must still be going once it has
        // appeared.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->ResultTable()->rowCount() == 1, 20000);
        QVERIFY(dialog->IsRunning());
        // The spy is attached before the click, so the Finished signal sent by the cancel is
        // counted, and it must come exactly once.
        QSignalSpy finished(dialog, &TBenchmarkDialog::Finished);
        dialog->CancelButton()->click();
        // Workers must stop in the middle of the long battle within 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsRunning(), 5000);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog->StatusLabel()->text(),
                 QStringLiteral("Cancelled: 1 of 2 battles finished; the results are partial."));
        QCOMPARE(dialog->ResultTable()->rowCount(), 1);
        QCOMPARE(dialog->ResultTable()->item(0, 0)->text(), QStringLiteral("Lone DAT"));
        // The imp wins all 1000 rounds against the DAT.
        QCOMPARE(dialog->ResultTable()->item(0, 2)->text(), QStringLiteral("1000"));
        // Only finished battles enter the average: 1000 wins out of 1000 rounds give 3000 * 100 /
        // 1000 = 300.00.
        QCOMPARE(dialog->AverageLabel()->text(),
                 QStringLiteral("Average score of the 1 battles that finished: 300.00 (partial)"));
    }

    // A click on a header sorts by that column, numbers as numbers (83.33 before
    // 100.00), a second click the other way; the window can be made larger and its
    // name and author columns show their longest text whole.
    void headersSortAndTheWindowResizes() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(FillFolder(folder, {QStringLiteral("dwarf.red"), QStringLiteral("imp.red"),
                                    QStringLiteral("paper.red"), QStringLiteral("scanner.red")}));
        TFormEditorMain editor;
        QVERIFY(LoadAndCompile(editor, BenchmarkWarrior(QStringLiteral("stone.red"))));
        TsimulatorSettings settings;
        // Twelve rounds, enough for the four opponents' scores to differ.
        settings.SetMaxRounds(12);
        editor.SetBattleSettings(&settings);
        QVERIFY(editor.StartBenchmark(folder.path()));
        TBenchmarkDialog* dialog = editor.BenchmarkDialog();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->IsRunning(), 60000);
        QTableWidget* table = dialog->ResultTable();
        QCOMPARE(table->rowCount(), 4);
        // The scores are read as numbers, so the check tests numeric order; as text "100.00" would
        // sort before "83.33".
        const auto scores = [table] {
            QList<double> values;
            for (int row = 0; row < table->rowCount(); ++row)
                values.append(table->item(row, 5)->text().toDouble());
            return values;
        };
        QHeaderView* header = table->horizontalHeader();
        // Centre of the score column's header section, in header viewport coordinates.
        const QPoint scoreHeader(header->sectionViewportPosition(5) + header->sectionSize(5) / 2,
                                 header->height() / 2);
        // The first click must give ascending order, and the second must give exactly its reverse.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, scoreHeader);
        QList<double> ascending = scores();
        QVERIFY(std::is_sorted(ascending.begin(), ascending.end()));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, scoreHeader);
        QList<double> descending = scores();
        std::reverse(descending.begin(), descending.end());
        // Compares values, not rows, so equal scores do not break the check whichever way ties are
        // ordered.
        QCOMPARE(descending, ascending);

        // Every name and author text must fit within its column at the table's font.
        const QFontMetrics metrics(table->font());
        for (int row = 0; row < table->rowCount(); ++row)
            for (const int column : {0, 1})
                QVERIFY(table->columnWidth(column) >=
                        metrics.horizontalAdvance(table->item(row, column)->text()));
        // The resize must be honoured in full, so the dialog may not cap its size this low.
        const QSize larger = dialog->size() + QSize(300, 200);
        dialog->resize(larger);
        QCOMPARE(dialog->size(), larger);
        // The columns fill the widened table.
        QTRY_VERIFY(header->length() >= table->viewport()->width());
        // The corner grip lets the user resize the window by hand.
        QVERIFY(dialog->isSizeGripEnabled());
    }

    // Only a compiled warrior can be benchmarked: anything else is refused with a
    // message and nothing runs.
    void warriorNotCompiledIsRefused() {
        TFormEditorMain editor;
        // The source is not valid, as the failed compile below confirms.
        editor.SynEditMain()->setText(QStringLiteral(";name Broken\nFROB.I $0, $1\n"));
        QVERIFY(!editor.Compile());
        // Arms an automatic reply before the call that shows the box, so the modal message does
        // not block the test; the returned object records whether it was answered and the text
        // shown.
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        // The shipped folder is a valid target, so only the compile state can cause the refusal.
        QVERIFY(!editor.StartBenchmark(ShippedWarrior(QStringLiteral("benchmark"))));
        QVERIFY(answer->mAnswered);
        QVERIFY2(answer->mText.contains(QStringLiteral("Compile")), qPrintable(answer->mText));
        // A refused start creates no benchmark dialog.
        QVERIFY(editor.BenchmarkDialog() == nullptr);
    }
};

// Creates the application object and runs every private slot of the class as a test.
QTEST_MAIN(TBenchmarkWindowTest)
#include "benchmark_window_test.moc"
