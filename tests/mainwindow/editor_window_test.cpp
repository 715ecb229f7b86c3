// The warrior editor, the warrior list entries and the list itself, driven as a user
// would: typing, moving the caret, loading, saving, compiling with the real assembler.

#include "authoring/UnitEditorMain.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "tests/mainwindow/gui_test_helpers.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(TRedcodeInstruction)

namespace {

TRedcodeWarrior MakeWarrior(const std::string& ParaName, const std::string& ParaAuthor,
                            std::vector<TRedcodeInstruction> ParaInstructions) {
    TRedcodeWarrior warrior;
    warrior.SetName(ParaName);
    warrior.SetAuthor(ParaAuthor);
    warrior.SetSize(static_cast<std::int32_t>(ParaInstructions.size()));
    for (std::size_t index = 0; index < ParaInstructions.size(); ++index) {
        *warrior.GetInstructionPointer(static_cast<std::int32_t>(index)) = ParaInstructions[index];
    }
    return warrior;
}

} // namespace

class TEditorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void newEditorIsHiddenWithItsDesignedCaption() {
        TGUIWarrior warrior;
        QVERIFY(!warrior.Editor()->isVisible());
        QCOMPARE(warrior.Editor()->windowTitle(),
                 QStringLiteral("Quorvane (Editing warrior 0: unknown)"));
        QCOMPARE(warrior.Name(), std::string("unknown"));
    }

    void statusBarFollowsTheCaret() {
        TFormEditorMain editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Lines of 10 and 20 characters; line breaks count as two characters each.
        editor.SynEditMain()->setText(QStringLiteral("0123456789\n01234567890123456789\nabcdefgh"));
        editor.SynEditMain()->setCursorPosition(2, 4);
        QTRY_COMPARE(editor.StatusPanel(0)->text(), QStringLiteral("Y: 3"));
        QCOMPARE(editor.StatusPanel(1)->text(), QStringLiteral("X: 5"));
        QCOMPARE(editor.StatusPanel(2)->text(), QStringLiteral("Offset: 39"));
        // Typing moves the caret, and the status bar with it.
        QTest::keyClicks(editor.SynEditMain(), QStringLiteral("xy"));
        QTRY_COMPARE(editor.StatusPanel(1)->text(), QStringLiteral("X: 7"));
        QCOMPARE(editor.StatusPanel(2)->text(), QStringLiteral("Offset: 41"));
    }

    void binaryListing_data() {
        QTest::addColumn<TRedcodeInstruction>("instruction");
        QTest::addColumn<QString>("line");
        QTest::newRow("MOV.I $0, $1") << TRedcodeInstruction{1, 6, 1, 1, 0, 1}
                                      << QStringLiteral("MOV( 1).I ( 6) $( 1)     0, $( 1)     1");
        QTest::newRow("negative A-number")
            << TRedcodeInstruction{0, 2, 0, 1, -1, 7999}
            << QStringLiteral("DAT( 0).AB( 2) #( 0)    -1, $( 1)  7999");
        QTest::newRow("numbers wider than the field")
            << TRedcodeInstruction{10, 1, 4, 3, 100000, -123456}
            << QStringLiteral("DJN(10).B ( 1) >( 4) 100000, <( 3) -123456");
        QTest::newRow("codes outside the tables")
            << TRedcodeInstruction{40, 30, 9, 200, 0, 0}
            << QStringLiteral("??\?(40).?\?(30) ?( 9)     0, ?(200)     0");
    }
    void binaryListing() {
        QFETCH(TRedcodeInstruction, instruction);
        QFETCH(QString, line);
        const TRedcodeWarrior warrior = MakeWarrior("Imp", "me", {instruction});
        const QStringList lines = WarriorBinaryListing(warrior).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(6), line);
    }

    void binaryListingOfAWholeWarrior() {
        const TRedcodeWarrior warrior = MakeWarrior("Imp", "me", {{1, 6, 1, 1, 0, 1}});
        QCOMPARE(WarriorBinaryListing(warrior),
                 QStringLiteral("Size: 1\nName: Imp\nAuthor: me\nVersion: N.A.\nDate: N.A.\n"
                                "InstructionStart: 0\n"
                                "MOV( 1).I ( 6) $( 1)     0, $( 1)     1\nEND\n"));
    }

    void savedSourceLoadsBackUnchanged() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString fileName = folder.filePath(QStringLiteral("warrior.red"));
        const QString source = QStringLiteral(";name Caf\u00e9\n\tMOV.I $0, $1\n");
        TFormEditorMain editor;
        editor.SynEditMain()->setText(source);
        QVERIFY(editor.SaveToFile(fileName));
        QCOMPARE(editor.CurrentFileName(), fileName);

        TFormEditorMain other;
        QVERIFY(other.LoadFromFile(fileName));
        QCOMPARE(other.SynEditMain()->text(), source);
        QCOMPARE(other.CurrentFileName(), fileName);
    }

    void unreadableFileIsReportedAndTheTextKept() {
        TFormEditorMain editor;
        editor.SynEditMain()->setText(QStringLiteral("keep me"));
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        QVERIFY(!editor.LoadFromFile(QStringLiteral("/nonexistent/folder/warrior.red")));
        QVERIFY(answer->mAnswered);
        QVERIFY(answer->mText.contains(QStringLiteral("/nonexistent/folder/warrior.red")));
        QCOMPARE(editor.SynEditMain()->text(), QStringLiteral("keep me"));
    }

    void eightBitSourceStillLoads() {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("latin1.red"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(";author J\xf6rg\n");
        file.close();
        TFormEditorMain editor;
        QVERIFY(editor.LoadFromFile(fileName));
        QCOMPARE(editor.SynEditMain()->text(), QStringLiteral(";author J\u00f6rg\n"));
    }

    void compilesEveryShippedWarrior_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::newRow("imp") << QStringLiteral("imp.red") << QStringLiteral("Imp");
        QTest::newRow("dwarf") << QStringLiteral("dwarf.red") << QStringLiteral("Dwarf");
        QTest::newRow("paper") << QStringLiteral("paper.red") << QStringLiteral("Paper Mouse");
        QTest::newRow("scanner") << QStringLiteral("scanner.red") << QStringLiteral("Gap Scanner");
    }
    void compilesEveryShippedWarrior() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not on the search path");
        }
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        TFormEditorMain editor;
        QVERIFY(editor.LoadFromFile(ShippedWarrior(fileName)));
        QVERIFY(editor.Compile());
        const TRedcodeWarrior& warrior = editor.RedcodeCompiler().Warrior();
        QCOMPARE(QString::fromStdString(warrior.Name()), name);
        QCOMPARE(warrior.Author(), std::string("Quorvane developers"));
        QVERIFY(warrior.Size() > 0);
        QVERIFY2(editor.SynEditMessage()->text().trimmed().isEmpty(),
                 qPrintable(editor.SynEditMessage()->text()));
        QVERIFY(!editor.SynEditAssemblyText()->text().isEmpty());
        const QStringList binary = editor.SynEditAssemblyBinary()->text().split(QLatin1Char('\n'));
        QCOMPARE(binary.value(0), QStringLiteral("Size: %1").arg(warrior.Size()));
        QCOMPARE(binary.value(1), QStringLiteral("Name: ") + name);
        QCOMPARE(binary.value(6 + warrior.Size()), QStringLiteral("END"));
    }

    void sourceWithErrorsShowsTheMessagesAndKeepsTheLastWarrior() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not on the search path");
        }
        TFormEditorMain editor;
        QVERIFY(editor.LoadFromFile(ShippedWarrior(QStringLiteral("imp.red"))));
        QVERIFY(editor.Compile());
        editor.SynEditMain()->setText(QStringLiteral(";name Broken\nFROB.I $0, $1\n"));
        QVERIFY(editor.Compile());
        QVERIFY(!editor.SynEditMessage()->text().trimmed().isEmpty());
        QCOMPARE(editor.RedcodeCompiler().Warrior().Name(), std::string("Imp"));
    }

    void closingOnlyHidesAndTellsTheList() {
        TGUIWarrior warrior;
        TFormEditorMain* editor = warrior.Editor();
        editor->SynEditMain()->setText(QStringLiteral("MOV.I $0, $1"));
        int closings = 0;
        QObject::connect(editor, &TFormEditorMain::Closing, [&closings] { ++closings; });
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QVERIFY(editor->close());
        QVERIFY(!editor->isVisible());
        QCOMPARE(closings, 1);
        QCOMPARE(editor->SynEditMain()->text(), QStringLiteral("MOV.I $0, $1"));
    }

    void deletingOutsideTheListChangesNothing() {
        TGUIWarriorManager manager;
        for (int count = 0; count < 3; ++count) {
            manager.Add();
        }
        const std::vector<TGUIWarrior*> before = {manager.GetWarrior(0), manager.GetWarrior(1),
                                                  manager.GetWarrior(2)};
        for (int index : {-1, 3, 1000}) {
            manager.Delete(index);
            QCOMPARE(manager.WarriorCount(), 3);
        }
        for (int index = 0; index < 3; ++index) {
            QCOMPARE(manager.GetWarrior(index), before[static_cast<std::size_t>(index)]);
        }
        QCOMPARE(manager.GetWarrior(-1), nullptr);
        QCOMPARE(manager.GetWarrior(3), nullptr);
    }

    void deletingTheFirstKeepsTheOthersWithTheirEditors() {
        TGUIWarriorManager manager;
        for (int count = 0; count < 3; ++count) {
            manager.Add();
            manager.GetWarrior(count)->Editor()->SynEditMain()->setText(QString::number(count));
        }
        TGUIWarrior* second = manager.GetWarrior(1);
        TGUIWarrior* third = manager.GetWarrior(2);
        manager.Delete(0);
        QCOMPARE(manager.WarriorCount(), 2);
        QCOMPARE(manager.GetWarrior(0), second);
        QCOMPARE(manager.GetWarrior(1), third);
        QCOMPARE(second->Editor()->SynEditMain()->text(), QStringLiteral("1"));
        QCOMPARE(third->Editor()->SynEditMain()->text(), QStringLiteral("2"));
    }

    void warriorColoursAreLight() {
        for (int sample = 0; sample < 20; ++sample) {
            TGUIWarrior warrior;
            const std::uint32_t color = warrior.Color();
            QVERIFY(color <= 0xFFFFFFu);
            for (int shift : {0, 8, 16}) {
                QVERIFY(((color >> shift) & 0xFFu) >= 128u);
            }
        }
    }
};

QTEST_MAIN(TEditorWindowTest)
#include "editor_window_test.moc"
