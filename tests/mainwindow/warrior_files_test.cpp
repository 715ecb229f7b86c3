// Source files handed to the main window, as the program's command line and the
// desktop's file associations do: each becomes a new warrior with its editor open.

#include "authoring/UnitEditorMain.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "mainwindow/UnitMain.h"
#include "mainwindow/battle_settings_dialog.h"
#include "tests/mainwindow/gui_test_helpers.h"

#include <Qsci/qsciscintilla.h>

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

class TWarriorFilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TFormMain> mWindow;

    TFormEditorMain* Editor(int ParaIndex) {
        return mWindow->WarriorManager().GetWarrior(ParaIndex)->Editor();
    }
    int ListedWarriors() {
        return mWindow->findChild<QTreeWidget*>(QStringLiteral("WarriorListView"))
            ->topLevelItemCount();
    }

private slots:
    void init() {
        mWindow = std::make_unique<TFormMain>();
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    }
    void cleanup() { mWindow.reset(); }

    void eachFileBecomesAWarriorWithItsEditorOpen() {
        const QStringList files{ShippedWarrior(QStringLiteral("dwarf.red")),
                                ShippedWarrior(QStringLiteral("imp.red"))};
        for (const QString& file : files) {
            QVERIFY(mWindow->AddWarriorFromFile(file));
        }
        QCOMPARE(mWindow->WarriorManager().WarriorCount(), 2);
        QCOMPARE(ListedWarriors(), 2);
        for (int index = 0; index < files.size(); ++index) {
            TFormEditorMain* editor = Editor(index);
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->CurrentFileName(), files[index]);
            QCOMPARE(editor->SynEditMain()->text(), ReadTextFile(files[index]));
        }
    }

    // A file that cannot be read is reported and leaves the list as it was.
    void anUnreadableFileAddsNoWarrior() {
        QVERIFY(mWindow->AddWarriorFromFile(ShippedWarrior(QStringLiteral("imp.red"))));
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("missing.red"));
        auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        QVERIFY(!mWindow->AddWarriorFromFile(missing));
        QVERIFY(answer->mAnswered);
        QVERIFY(answer->mText.contains(missing));
        QCOMPARE(mWindow->WarriorManager().WarriorCount(), 1);
        QCOMPARE(ListedWarriors(), 1);
        QCOMPARE(Editor(0)->CurrentFileName(), ShippedWarrior(QStringLiteral("imp.red")));
    }

    // Several files at once: each readable one added and compiled for the settings in
    // force, the others named together in one message.
    void severalFilesAreAddedCompiledAndTheUnreadableNamedOnce() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not on the search path");
        }
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("missing.red"));
        const QString picture = folder.filePath(QStringLiteral("picture.red"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
        file.close();
        auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        QCOMPARE(
            mWindow->AddWarriorsFromFiles({ShippedWarrior(QStringLiteral("dwarf.red")), missing,
                                           picture, ShippedWarrior(QStringLiteral("imp.red"))}),
            2);
        QVERIFY(answer->mAnswered);
        QVERIFY2(answer->mText.contains(QStringLiteral("missing.red")) &&
                     answer->mText.contains(QStringLiteral("picture.red")),
                 qPrintable(answer->mText));
        QCOMPARE(ListedWarriors(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(Editor(0)->HasCompiledWarrior() && Editor(1)->HasCompiledWarrior(),
                                 20000);
        QCOMPARE(Editor(1)->RedcodeCompiler().Warrior().Name(), std::string("Imp"));
    }

    // A binary warrior file, as the assembler writes it, comes as the Redcode it holds
    // and compiles back to the same warrior, PIN and all.
    void aBinaryWarriorFileIsAdded() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not on the search path");
        }
        TRedcodeWarrior binary;
        binary.SetName("Bin Imp");
        binary.SetAuthor("test");
        binary.SetSize(2);
        *binary.GetInstructionPointer(0) = {0, 3, 0, 0, 0, 0};
        *binary.GetInstructionPointer(1) = {1, 6, 1, 1, 0, 1};
        binary.SetInstructionStart(1);
        binary.SetPSpacePin(3);
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("imp.bin"));
        QVERIFY(binary.SaveToFile(fileName.toStdString()));
        QCOMPARE(mWindow->AddWarriorsFromFiles({fileName}), 1);
        QTRY_VERIFY_WITH_TIMEOUT(Editor(0)->HasCompiledWarrior(), 20000);
        const TRedcodeWarrior& compiled = Editor(0)->RedcodeCompiler().Warrior();
        QCOMPARE(compiled.Name(), binary.Name());
        QVERIFY(compiled.Instructions() == binary.Instructions());
        QCOMPARE(compiled.InstructionStart(), binary.InstructionStart());
        QCOMPARE(compiled.PSpacePin(), binary.PSpacePin());
    }

    // A setup saved and loaded again: the warriors (one by its file, one typed and
    // never saved, one edited since loading) and the battle settings come back.
    void aSavedSetupComesBack() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not on the search path");
        }
        // Loading writes the settings file: the test's own.
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(BattleSettingsFilePath());
        const QString imp = ShippedWarrior(QStringLiteral("imp.red"));
        const QString dwarf = ShippedWarrior(QStringLiteral("dwarf.red"));
        QCOMPARE(mWindow->AddWarriorsFromFiles({imp, dwarf}), 2);
        mWindow->WarriorManager().GetWarrior(1)->Editor()->SynEditMain()->append(
            QStringLiteral("; edited\n"));
        const QString typed = QStringLiteral(";name Typed\n        MOV.I $0, $1\n");
        mWindow->WarriorManager().Add();
        Editor(2)->SynEditMain()->setText(typed);
        mWindow->SimulatorSettings().SetCoreSize(800);
        mWindow->SimulatorSettings().SetPSpaceSize(50);
        mWindow->SimulatorSettings().SetMaxRounds(7);
        QTemporaryDir folder;
        const QString setup = folder.filePath(QStringLiteral("session.qsetup"));
        QVERIFY(mWindow->SaveSetup(setup));

        // In a new window, as after a restart.
        mWindow = std::make_unique<TFormMain>();
        mWindow->show();
        QVERIFY(mWindow->LoadSetup(setup));
        QCOMPARE(ListedWarriors(), 3);
        QCOMPARE(mWindow->SimulatorSettings().CoreSize(), 800);
        QCOMPARE(mWindow->SimulatorSettings().MaxRounds(), 7);
        QCOMPARE(Editor(0)->CurrentFileName(), imp);
        QVERIFY(!Editor(0)->IsModified());
        QCOMPARE(Editor(1)->CurrentFileName(), dwarf);
        QVERIFY(Editor(1)->IsModified());
        QVERIFY(Editor(1)->SynEditMain()->text().endsWith(QStringLiteral("; edited\n")));
        QCOMPARE(Editor(2)->SynEditMain()->text(), typed);
        QTRY_VERIFY_WITH_TIMEOUT(Editor(0)->HasCompiledWarrior() &&
                                     Editor(1)->HasCompiledWarrior() &&
                                     Editor(2)->HasCompiledWarrior(),
                                 20000);
        QCOMPARE(Editor(2)->CompileSettings().mCoreSize, 800);
        QFile::remove(BattleSettingsFilePath());
    }
};

QTEST_MAIN(TWarriorFilesTest)
#include "warrior_files_test.moc"
