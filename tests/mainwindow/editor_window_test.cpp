// The warrior editor, the warrior list entries and the list itself, driven as a user
// would: typing, moving the caret, loading, saving, compiling with the real assembler.

#include "authoring/UnitEditorMain.h"
#include "authoring/find_replace_dialog.h"
#include "authoring/redcode_syntax_lexer.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "core/unit_TByteStream_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "tests/mainwindow/gui_test_helpers.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <functional>

// Drives the warrior editor window, the warrior list and its entries through Qt Test, in the way a
// user would: typing keys, clicking, and answering the message boxes and file dialogs that open.
// The helpers in the anonymous namespace build warriors directly, answer the next modal dialog
// from a polling timer, and read line heights and margin markers back out of the Scintilla panes.
// Tests that need the external assembler skip themselves when AssemblerAvailable reports it
// missing. The metatype declaration lets TRedcodeInstruction travel through QTest data columns and
// QFETCH.
Q_DECLARE_METATYPE(TRedcodeInstruction)

namespace {

// Builds a warrior without the assembler. The size is set first so that GetInstructionPointer has
// a slot for each index from 0 to size minus 1, and each slot is then overwritten with the
// matching instruction.
TRedcodeWarrior MakeWarrior(const std::string& ParaName, const std::string& ParaAuthor,
                            std::vector<TRedcodeInstruction> ParaInstructions) {
    TRedcodeWarrior warrior;
    warrior.SetName(ParaName);
    warrior.SetAuthor(ParaAuthor);
    // Must come before the loop below, because the loop writes through GetInstructionPointer for
    // indices up to the new size.
    warrior.SetSize(static_cast<std::int32_t>(ParaInstructions.size()));
    for (std::size_t index = 0; index < ParaInstructions.size(); ++index) {
        *warrior.GetInstructionPointer(static_cast<std::int32_t>(index)) = ParaInstructions[index];
    }
    return warrior;
}

// What a file dialog offered, filled in once the test has answered it.
struct TFileDialogAnswer {
    // Stops waiting for a dialog that is not to come.
    void Cancel() {
        // mTimer is a QPointer, so it becomes null once the timer has deleted itself after
        // answering; Cancel then does nothing.
        if (mTimer != nullptr) {
            mTimer->stop();
            mTimer->deleteLater();
        }
    }
    QPointer<QTimer> mTimer;
    // Set only when a QFileDialog was actually seen as the active modal widget; tests use it to
    // prove that a dialog did or did not open.
    bool mOpened = false;
    // Captured before the dialog is answered, so tests can check where the dialog started and
    // which suffix and filters it offered.
    QString mDirectory;
    QString mDefaultSuffix;
    QStringList mNameFilters;
};

// Answers the next modal file dialog: with ParaFileName it picks that file and accepts,
// with an empty name it cancels.
std::shared_ptr<TFileDialogAnswer> AnswerNextFileDialog(const QString& ParaFileName) {
    // The answer is shared between the caller and the timer's lambda, so the caller can still read
    // it after the timer has been deleted.
    auto answer = std::make_shared<TFileDialogAnswer>();
    // Parented to qApp, not to a local object, so it outlives this function and keeps firing
    // inside the dialog's own modal event loop.
    auto* timer = new QTimer(qApp);
    answer->mTimer = timer;
    // Polls every 5 ms because the dialog only becomes the active modal widget once exec has
    // started, and that happens after the triggering call has begun blocking.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, ParaFileName] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // No modal file dialog yet, or some other modal widget such as a message box: keep polling
        // without answering.
        if (dialog == nullptr) {
            return;
        }
        answer->mOpened = true;
        answer->mDirectory = dialog->directory().absolutePath();
        answer->mDefaultSuffix = dialog->defaultSuffix();
        answer->mNameFilters = dialog->nameFilters();
        if (ParaFileName.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(ParaFileName);
            QMetaObject::invokeMethod(dialog, "accept"); // protected, but a slot
        }
        // Each answer is given once; stopping and deleting here makes sure a second dialog is
        // never answered by the same timer.
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
    return answer;
}

// Scintilla's own measure of one line of the pane's text, in pixels.
int LineHeight(QsciScintilla* ParaPane) {
    return static_cast<int>(ParaPane->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
}

// The lines (from 0) that carry ParaMarker in the pane's margin.
QList<int> MarkedLines(QsciScintilla* ParaPane, int ParaMarker) {
    // markerFindNext takes a bit mask, so marker number n is searched as 1 << n. It returns -1
    // when no further line carries the marker, which ends the loop.
    QList<int> lines;
    for (int line = ParaPane->markerFindNext(0, 1 << ParaMarker); line >= 0;
         line = ParaPane->markerFindNext(line + 1, 1 << ParaMarker)) {
        lines << line;
    }
    return lines;
}

// Counts the message boxes that open while it lives, and closes each.
class TMessageBoxWatch {
public:
    // The timer starts at construction, so boxes are counted and closed from the moment the watch
    // exists until it is destroyed.
    TMessageBoxWatch() {
        mTimer.setInterval(5);
        // The lambda captures this, so the watch has to stay at one address for its whole life;
        // the tests keep it as a const local.
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++mCount;
                // Rejecting closes the box, so a box that has been counted is gone before the next
                // poll, and each box is counted once.
                box->reject();
            }
        });
        mTimer.start();
    }
    int Count() const { return mCount; }

private:
    QTimer mTimer;
    int mCount = 0;
};

// A stand-in for tollwick95 that takes its time: it never ends by itself.
QString SlowAssembler(const QTemporaryDir& ParaFolder) {
    // Writes a shell script that only sleeps for 60 seconds, far longer than any test waits, so a
    // compile through it ends only when it is cancelled or hits a time limit.
    const QString path = ParaFolder.filePath(QStringLiteral("slow-assembler.sh"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nexec sleep 60\n");
    script.close();
    // Owner read and execute are set so the script can be started as a program; the folder passed
    // in owns the file and removes it.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

QList<QsciScintilla*> AllPanes(const TFormEditorMain& ParaEditor) {
    // The order here (source, assembly text, binary listing, messages) is fixed, so the zoom test
    // can compare each pane's height by index across repeated calls.
    return {ParaEditor.SynEditMain(), ParaEditor.SynEditAssemblyText(),
            ParaEditor.SynEditAssemblyBinary(), ParaEditor.SynEditMessage()};
}

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows for the slot of the same
// name, which is run once per row.
class TEditorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void newEditorIsHiddenWithItsDesignedCaption() {
        // A TGUIWarrior owns its editor and creates it without showing it; the caption uses
        // warrior number 0 and the default name.
        TGUIWarrior warrior;
        QVERIFY(!warrior.Editor()->isVisible());
        QCOMPARE(warrior.Editor()->windowTitle(),
                 QStringLiteral("Quorvane (Editing warrior 0: unknown)"));
        QCOMPARE(warrior.Name(), std::string("unknown"));
    }

    void statusBarFollowsTheCaret() {
        // Shown and exposed first so that caret moves and key clicks reach a live window and its
        // status bar updates.
        TFormEditorMain editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Lines of 10 and 20 characters; line breaks count as two characters each.
        editor.SynEditMain()->setText(QStringLiteral("0123456789\n01234567890123456789\nabcdefgh"));
        // Caret at line index 2, column index 4. The panels are 1-based, so Y: 3 and X: 5. Offset
        // counts 12 for the first line (10 characters plus 2 for the break), 22 for the second (20
        // plus 2) and 4 columns, giving 38 from zero, shown as 39.
        editor.SynEditMain()->setCursorPosition(2, 4);
        // QTRY_COMPARE because the status panels may be updated from a queued signal rather than
        // during setCursorPosition.
        QTRY_COMPARE(editor.StatusPanel(0)->text(), QStringLiteral("Y: 3"));
        QCOMPARE(editor.StatusPanel(1)->text(), QStringLiteral("X: 5"));
        QCOMPARE(editor.StatusPanel(2)->text(), QStringLiteral("Offset: 39"));
        // Typing moves the caret, and the status bar with it.
        QTest::keyClicks(editor.SynEditMain(), QStringLiteral("xy"));
        // Two typed characters move the caret two columns: X goes from 5 to 7 and the offset from
        // 39 to 41.
        QTRY_COMPARE(editor.StatusPanel(1)->text(), QStringLiteral("X: 7"));
        QCOMPARE(editor.StatusPanel(2)->text(), QStringLiteral("Offset: 41"));
    }

    void binaryListing_data() {
        QTest::addColumn<TRedcodeInstruction>("instruction");
        QTest::addColumn<QString>("line");
        // The fields in braces are opcode, modifier, A mode, B mode, A number and B number, in
        // that order, as the expected text shows: MOV is code 1, .I is 6 and $ is 1. Each code is
        // printed in parentheses two wide, each number right-aligned in a field five wide after
        // one space.
        QTest::newRow("MOV.I $0, $1") << TRedcodeInstruction{1, 6, 1, 1, 0, 1}
                                      << QStringLiteral("MOV( 1).I ( 6) $( 1)     0, $( 1)     1");
        // Negative and four-digit numbers still fit the five-wide field: "   -1" and " 7999", each
        // preceded by the separating space.
        QTest::newRow("negative A-number")
            << TRedcodeInstruction{0, 2, 0, 1, -1, 7999}
            << QStringLiteral("DAT( 0).AB( 2) #( 0)    -1, $( 1)  7999");
        // A number wider than five characters is printed in full and pushes the rest of the line
        // right instead of being cut.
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
        // The listing has six header lines (Size, Name, Author, Version, Date, InstructionStart),
        // so index 6 is the first instruction.
        QCOMPARE(lines.value(6), line);
    }

    void binaryListingOfAWholeWarrior() {
        // The whole listing for one instruction: six header lines, the instruction, END, with
        // every line ending in a newline. Version and Date read N.A. when the warrior has none.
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
        // The é is outside ASCII, so this round trip also checks that a character beyond ASCII
        // comes back as the same text.
        const QString source = QStringLiteral(";name Caf\u00e9\n\tMOV.I $0, $1\n");
        TFormEditorMain editor;
        editor.SynEditMain()->setText(source);
        QVERIFY(editor.SaveToFile(fileName));
        // A successful save makes that file the editor's current file, just as a load does.
        QCOMPARE(editor.CurrentFileName(), fileName);

        TFormEditorMain other;
        QVERIFY(other.LoadFromFile(fileName));
        QCOMPARE(other.SynEditMain()->text(), source);
        QCOMPARE(other.CurrentFileName(), fileName);
    }

    void unreadableFileIsReportedAndTheTextKept() {
        TFormEditorMain editor;
        editor.SynEditMain()->setText(QStringLiteral("keep me"));
        // Set up before the call because the error box is modal and would block LoadFromFile until
        // it is answered.
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        QVERIFY(!editor.LoadFromFile(QStringLiteral("/nonexistent/folder/warrior.red")));
        QVERIFY(answer->mAnswered);
        QVERIFY(answer->mText.contains(QStringLiteral("/nonexistent/folder/warrior.red")));
        // A failed load must leave the text that was there untouched.
        QCOMPARE(editor.SynEditMain()->text(), QStringLiteral("keep me"));
    }

    void eightBitSourceStillLoads() {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("latin1.red"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The byte 0xF6 on its own is not valid UTF-8; the expected text below shows it read as
        // Latin-1 instead of being refused.
        file.write(";author J\xf6rg\n");
        file.close();
        TFormEditorMain editor;
        QVERIFY(editor.LoadFromFile(fileName));
        QCOMPARE(editor.SynEditMain()->text(), QStringLiteral(";author J\u00f6rg\n"));
    }

    // A file is saved in the encoding it was read in: byte for byte what it held, but
    // for the user's edit (appended here), which ParaSaved holds in that encoding.
    void savingKeepsTheEncodingTheFileWasReadIn_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QByteArray>("saved");
        // In rows with an empty edit nothing is appended, so the saved file must equal the
        // original byte for byte, including CR LF line ends and a byte order mark.
        QTest::newRow("latin-1 comment, untouched")
            << QByteArray(";author J\xf6rg\r\n\tMOV.I $0, $1\r\n") << QString() << QByteArray();
        // A Latin-1 file edited with a character Latin-1 can hold is saved back as single Latin-1
        // bytes, not as UTF-8.
        QTest::newRow("latin-1, edited with a latin-1 letter")
            << QByteArray(";name Caf\xe9\n") << QStringLiteral(";\u00e0\n")
            << QByteArray(";\xe0\n");
        // A file read as UTF-8 keeps UTF-8, so the euro sign is written as its three UTF-8 bytes.
        QTest::newRow("utf-8, edited")
            << QByteArray(";name Caf\xc3\xa9\n") << QStringLiteral(";\u20ac\n")
            << QByteArray(";\xe2\x82\xac\n");
        QTest::newRow("utf-8 with a byte order mark")
            << QByteArray("\xef\xbb\xbf;name Caf\xc3\xa9\n") << QString() << QByteArray();
        QTest::newRow("plain ascii")
            << QByteArray(";name Imp\nMOV.I $0, $1") << QString() << QByteArray();
    }
    void savingKeepsTheEncodingTheFileWasReadIn() {
        QFETCH(QByteArray, file);
        QFETCH(QString, edit);
        QFETCH(QByteArray, saved);
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("warrior.red"));
        QFile source(fileName);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(file);
        source.close();
        TFormEditorMain editor;
        QVERIFY(editor.LoadFromFile(fileName));
        // append with an empty QString adds nothing, which is what makes the untouched rows a pure
        // round trip.
        editor.SynEditMain()->append(edit);
        QVERIFY(editor.SaveToFile(fileName));
        QVERIFY(source.open(QIODevice::ReadOnly));
        // The file is read back through the same QFile, so what is compared is the bytes on disk,
        // not the editor's text.
        QCOMPARE(source.readAll(), file + saved);
    }

    // A character an 8-bit file cannot hold is refused at Save, naming its line; the
    // file keeps what it held.
    void aCharacterTheFilesEncodingCannotHoldIsRefused() {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("latin1.red"));
        const QByteArray bytes(";author J\xf6rg\n\tMOV.I $0, $1\n");
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        TFormEditorMain editor;
        QVERIFY(editor.LoadFromFile(fileName));
        editor.SynEditMain()->append(QStringLiteral("; 5 \u20ac\n"));
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        QVERIFY(!editor.SaveToFile(fileName));
        QVERIFY(answer->mAnswered);
        QVERIFY2(answer->mText.contains(QStringLiteral("line 3")), qPrintable(answer->mText));
        QVERIFY(answer->mText.contains(QStringLiteral("\u20ac")));
        // A refused save must leave the text marked as modified, so the unsaved edit is not taken
        // for saved.
        QVERIFY(editor.IsModified());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file on disk still holds the original bytes: nothing was written in part.
        QCOMPARE(file.readAll(), bytes);
    }

    // The Edit menu: the usual commands and keys, Redo on both of its keys; and the
    // status is "Compiled" again once Undo brings back the text compiled.
    void editMenuUndoesBackToTheCompiledText() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not on the search path");
        }
        TFormEditorMain editor;
        // Each action is looked up by object name; the name is passed as the failure message so a
        // missing one is reported by name.
        for (const char* name : {"EditUndo", "EditRedo", "EditCut", "EditCopy", "EditPaste",
                                 "EditSelectAll", "EditFindReplace"}) {
            QVERIFY2(editor.findChild<QAction*>(QLatin1String(name)) != nullptr, name);
        }
        const QList<QKeySequence> redo =
            editor.findChild<QAction*>(QStringLiteral("EditRedo"))->shortcuts();
        // Redo is reached by both Ctrl+Y and Ctrl+Shift+Z, so both must be in the action's list of
        // shortcuts.
        QVERIFY(redo.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
        QVERIFY(redo.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));

        editor.SynEditMain()->setText(QStringLiteral(";name Imp\n        MOV.I $0, $1\n"));
        // As after loading a file: the edit below is the only thing to undo.
        editor.SynEditMain()->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        // Compile here runs the real assembler and returns only when it has finished, so the
        // status can be checked straight after.
        QVERIFY(editor.Compile());
        QCOMPARE(editor.StatusPanel(3)->text(), QStringLiteral("Compiled"));
        editor.SynEditMain()->insertAt(QStringLiteral("; more\n"), 2, 0);
        QCOMPARE(editor.StatusPanel(3)->text(), QStringLiteral("Modified"));
        QVERIFY(editor.findChild<QAction*>(QStringLiteral("EditUndo"))->isEnabled());
        editor.findChild<QAction*>(QStringLiteral("EditUndo"))->trigger();
        QCOMPARE(editor.SynEditMain()->text(), QStringLiteral(";name Imp\n        MOV.I $0, $1\n"));
        // The status goes back to Compiled because the text again matches what was compiled, not
        // only because the undo stack is empty.
        QCOMPARE(editor.StatusPanel(3)->text(), QStringLiteral("Compiled"));
        editor.findChild<QAction*>(QStringLiteral("EditRedo"))->trigger();
        QCOMPARE(editor.StatusPanel(3)->text(), QStringLiteral("Modified"));
    }

    // Find and Replace: Replace All is one step of Undo.
    void findAndReplaceReplacesEveryMatchAsOneStep() {
        TFormEditorMain editor;
        // "step" occurs four times: once on the first line, twice on the second and once on the
        // third inside "#step".
        const QString source = QStringLiteral("step EQU 4\nMOV step, step\nADD #step, 1\n");
        editor.SynEditMain()->setText(source);
        editor.findChild<QAction*>(QStringLiteral("EditFindReplace"))->trigger();
        // Triggering the action creates the dialog as a child of the editor, which is why
        // findChild can reach it.
        auto* dialog = editor.findChild<TFindReplaceDialog*>();
        QVERIFY(dialog != nullptr);
        dialog->FindEdit()->setText(QStringLiteral("step"));
        dialog->ReplaceEdit()->setText(QStringLiteral("stride"));
        // FindNext selects the first match in the source pane, as the selected text shows.
        QVERIFY(dialog->FindNext());
        QCOMPARE(editor.SynEditMain()->selectedText(), QStringLiteral("step"));
        QCOMPARE(dialog->ReplaceAll(), 4);
        QCOMPARE(editor.SynEditMain()->text(),
                 QStringLiteral("stride EQU 4\nMOV stride, stride\nADD #stride, 1\n"));
        // A single undo must restore the text from before Replace All, so all four replacements
        // form one undo step.
        editor.SynEditMain()->undo();
        QCOMPARE(editor.SynEditMain()->text(), source);
        dialog->FindEdit()->setText(QStringLiteral("nowhere"));
        QVERIFY(!dialog->FindNext());
        // A failed search reports its outcome in the dialog and returns false.
        QCOMPARE(dialog->Outcome(), QStringLiteral("Not found"));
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
            QSKIP("tollwick95 is not beside the test");
        }
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        TFormEditorMain editor;
        // ShippedWarrior is the test helper that resolves a name against the folder of bundled
        // warrior sources.
        QVERIFY(editor.LoadFromFile(ShippedWarrior(fileName)));
        QVERIFY(editor.Compile());
        const TRedcodeWarrior& warrior = editor.RedcodeCompiler().Warrior();
        QCOMPARE(QString::fromStdString(warrior.Name()), name);
        QCOMPARE(warrior.Author(), std::string("Quorvane developers"));
        QVERIFY(warrior.Size() > 0);
        // The message pane is empty when the assembler reports nothing; its text becomes the
        // failure message otherwise.
        QVERIFY2(editor.SynEditMessage()->text().trimmed().isEmpty(),
                 qPrintable(editor.SynEditMessage()->text()));
        QVERIFY(!editor.SynEditAssemblyText()->text().isEmpty());
        const QStringList binary = editor.SynEditAssemblyBinary()->text().split(QLatin1Char('\n'));
        QCOMPARE(binary.value(0), QStringLiteral("Size: %1").arg(warrior.Size()));
        QCOMPARE(binary.value(1), QStringLiteral("Name: ") + name);
        QCOMPARE(binary.value(6 + warrior.Size()), QStringLiteral("END"));
    }

    // A source that does not assemble must not leave the last good warrior to be run:
    // the editor says it is not compiled, and the messages name the source as the user
    // knows it.
    void failedCompileLeavesTheWarriorNotCompiled_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<QString>("shownName");
        // The first row loads a file, so messages name its file name; the second row is never
        // saved, so they use the untitled name set below.
        QTest::newRow("loaded from a file") << true << QStringLiteral("imp.red");
        QTest::newRow("never saved") << false << QStringLiteral("warrior 2");
    }
    void failedCompileLeavesTheWarriorNotCompiled() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not beside the test");
        }
        QFETCH(bool, fromFile);
        QFETCH(QString, shownName);
        TFormEditorMain editor;
        editor.SetUntitledName(QStringLiteral("warrior 2"));
        // Compiled carries a bool for success; the spy records one entry per finished compile, in
        // order.
        QSignalSpy compiled(&editor, &TFormEditorMain::Compiled);
        if (fromFile) {
            QVERIFY(editor.LoadFromFile(ShippedWarrior(QStringLiteral("imp.red"))));
        } else {
            editor.SynEditMain()->setText(QStringLiteral(";name Imp\nMOV.I $0, $1\n"));
        }
        // Loading or setting text does not compile; a warrior only counts as compiled after
        // Compile succeeds.
        QVERIFY(!editor.HasCompiledWarrior());
        QVERIFY(editor.Compile());
        QVERIFY(editor.HasCompiledWarrior());

        // FROB is not an opcode, so this source fails on its second line.
        editor.SynEditMain()->setText(QStringLiteral(";name Broken\nFROB.I $0, $1\n"));
        QVERIFY(!editor.Compile());
        QVERIFY(!editor.HasCompiledWarrior());
        // Two compiles so far: the first succeeded (true), the second failed (false).
        QCOMPARE(compiled.count(), 2);
        QCOMPARE(compiled.at(0).at(0).toBool(), true);
        QCOMPARE(compiled.at(1).at(0).toBool(), false);
        const QString messages = editor.SynEditMessage()->text();
        // The message begins with the name the user knows, a colon, the 1-based line number and
        // the error kind.
        QVERIFY2(messages.startsWith(shownName + QStringLiteral(":2: error:")),
                 qPrintable(messages));
        // InputFilename is the file the compiler actually hands to the assembler; that name must
        // never appear in the messages shown to the user.
        QVERIFY(
            !messages.contains(QString::fromStdString(editor.RedcodeCompiler().InputFilename())));
        // The binary listing is cleared on failure, so no stale listing from the good compile
        // remains.
        QVERIFY(editor.SynEditAssemblyBinary()->text().isEmpty());
        QCOMPARE(editor.StatusPanel(3)->text(), QStringLiteral("Not compiled"));

        // Mended, it counts as compiled again.
        editor.SynEditMain()->setText(QStringLiteral(";name Mended\nMOV.I $0, $1\n"));
        QVERIFY(editor.Compile());
        QVERIFY(editor.HasCompiledWarrior());
        // Compiling again after a failure replaces the warrior, as the new name shows.
        QCOMPARE(editor.RedcodeCompiler().Warrior().Name(), std::string("Mended"));
    }

    // A file that is not text (a warrior's binary file, control characters) is refused
    // whole instead of shown and later saved in part; text with a byte order mark,
    // DOS line ends and a form feed is text.
    void loadRefusesWhatIsNotText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown"); // empty: refused
        // A real binary warrior file, written by SaveToStream, is used as the first row's content.
        TRedcodeWarrior warrior = MakeWarrior("Imp", "me", {{1, 6, 1, 1, 0, 1}});
        TMemoryStream binary;
        warrior.SaveToStream(binary);
        QTest::newRow("binary warrior file")
            << QByteArray(reinterpret_cast<const char*>(binary.Bytes().data()),
                          static_cast<qsizetype>(binary.Bytes().size()))
            << QString();
        // The byte order mark plus pairs holding a zero byte make six bytes; the explicit length
        // is needed because the literal holds zero bytes.
        QTest::newRow("UTF-16 text") << QByteArray("\xFF\xFE;\0n\0", 6) << QString();
        QTest::newRow("control characters") << QByteArray("MOV 0, 1\x01\x02\n") << QString();
        // The byte order mark does not appear in the shown text, while CR LF and the form feed are
        // kept as they are.
        QTest::newRow("byte order mark, CR LF, form feed")
            << QByteArray("\xEF\xBB\xBF;name X\r\n\tMOV 0, 1\f\n")
            << QStringLiteral(";name X\r\n\tMOV 0, 1\f\n");
    }
    void loadRefusesWhatIsNotText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("file.red"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        TFormEditorMain editor;
        editor.SynEditMain()->setText(QStringLiteral("keep me"));
        // An empty expected text marks a row that must be refused.
        if (shown.isEmpty()) {
            // Armed before the call, since the refusal box is modal.
            const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
            QVERIFY(!editor.LoadFromFile(fileName));
            QVERIFY(answer->mAnswered);
            QVERIFY2(answer->mText.contains(QStringLiteral("not a text file")),
                     qPrintable(answer->mText));
            QCOMPARE(editor.SynEditMain()->text(), QStringLiteral("keep me"));
            // A refused file does not become the current file.
            QVERIFY(editor.CurrentFileName().isEmpty());
        } else {
            // While the watch lives, any box that opens is counted and closed, so an accepted file
            // must load without raising one.
            const TMessageBoxWatch boxes;
            QVERIFY(editor.LoadFromFile(fileName));
            QCOMPARE(boxes.Count(), 0);
            QCOMPARE(editor.SynEditMain()->text(), shown);
        }
    }

    // The status names the state of the source shown: a newly loaded file is not
    // compiled, whatever the file before it was; typing after a compile says Modified.
    void statusTellsWhetherTheShownSourceIsCompiled() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not beside the test");
        }
        TFormEditorMain editor;
        // Counts each change of compile state over the whole test, starting before the first load.
        QSignalSpy changes(&editor, &TFormEditorMain::CompileStateChanged);
        QCOMPARE(editor.StatusPanel(3)->text(), QStringLiteral("Not compiled"));
        QVERIFY(editor.LoadFromFile(ShippedWarrior(QStringLiteral("imp.red"))));
        QVERIFY(editor.Compile());
        QCOMPARE(editor.StatusPanel(3)->text(), QStringLiteral("Compiled"));

        // Loading a new file makes the state Not compiled again, even right after a good compile
        // of the previous file.
        QVERIFY(editor.LoadFromFile(ShippedWarrior(QStringLiteral("dwarf.red"))));
        QCOMPARE(editor.StatusPanel(3)->text(), QStringLiteral("Not compiled"));
        QVERIFY(!editor.HasCompiledWarrior());
        QVERIFY2(editor.NotCompiledReason().contains(QStringLiteral("loaded from a file")),
                 qPrintable(editor.NotCompiledReason()));
        // Only a lower bound is checked: at least three changes happen across the first compile,
        // the second load and the states before them.
        QVERIFY(changes.count() >= 3);

        QVERIFY(editor.Compile());
        QCOMPARE(editor.RedcodeCompiler().Warrior().Name(), std::string("Dwarf"));
        // After typing, the status reads Modified but HasCompiledWarrior stays true: the last
        // compiled warrior is still there to run.
        editor.SynEditMain()->insert(QStringLiteral("; a note\n"));
        QCOMPARE(editor.StatusPanel(3)->text(), QStringLiteral("Modified"));
        QVERIFY(editor.HasCompiledWarrior());
    }

    // Every compile is for the battle settings in force: the Dwarf's jump folds into a
    // core of 5544, a warrior asserting another core is not compiled and says why, and
    // settings changed after a compile leave the warrior not compiled for them.
    void compilesForTheBattleSettingsInForce() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not beside the test");
        }
        TsimulatorSettings settings;
        settings.SetCoreSize(5544);
        TFormEditorMain editor;
        // The editor keeps a pointer to these settings and compiles against whatever they hold at
        // that time; settings must outlive the editor's use of them.
        editor.SetBattleSettings(&settings);
        QVERIFY(editor.LoadFromFile(ShippedWarrior(QStringLiteral("dwarf.red"))));
        QVERIFY(editor.Compile());
        // The Dwarf's third instruction has A number 5542, that is -2 folded into a core of 5544
        // (5544 - 2).
        QCOMPARE(editor.RedcodeCompiler().Warrior().GetInstructionPointer(2)->mValueA, 5542);

        // Changing the settings after a compile makes the warrior not compiled without
        // recompiling, and the reason says so.
        settings.SetCoreSize(800);
        QVERIFY(!editor.HasCompiledWarrior());
        QVERIFY(editor.NotCompiledReason().contains(QStringLiteral("other battle settings")));

        editor.SynEditMain()->setText(
            QStringLiteral(";redcode\n;name Big core\n;assert CORESIZE == 8000\nMOV 0, 1\n"));
        // The assertion asks for a core of 8000 while 800 is in force, so the compile fails and
        // the assertion line is marked.
        QVERIFY(!editor.Compile());
        QVERIFY2(editor.NotCompiledReason().contains(QStringLiteral("assertion failed")),
                 qPrintable(editor.NotCompiledReason()));
        // The assertion is on line index 2, the third line of the source.
        QCOMPARE(MarkedLines(editor.SynEditMain(), TFormEditorMain::ErrorMarker), QList<int>{2});
        settings.SetCoreSize(8000);
        QVERIFY(editor.Compile());
        // A successful compile removes the earlier error markers.
        QVERIFY(MarkedLines(editor.SynEditMain(), TFormEditorMain::ErrorMarker).isEmpty());
    }

    void compileMessagesAreMarkedAtTheirLines() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not beside the test");
        }
        TFormEditorMain editor;
        editor.SynEditMain()->setText(
            QStringLiteral(";assert\nMOV 0, 1\nFROB 1\nMOV.Q 0, 1\nDAT 0, 0\n"));
        QVERIFY(!editor.Compile());
        QCOMPARE(MarkedLines(editor.SynEditMain(), TFormEditorMain::ErrorMarker),
                 (QList<int>{2, 3}));
        QCOMPARE(MarkedLines(editor.SynEditMain(), TFormEditorMain::WarningMarker), QList<int>{0});
        // The marks move with their lines while the user edits.
        editor.SynEditMain()->insertAt(QStringLiteral("; first\n"), 0, 0);
        QCOMPARE(MarkedLines(editor.SynEditMain(), TFormEditorMain::ErrorMarker),
                 (QList<int>{3, 4}));
    }

    // The list's warriors follow the battle: new settings compile every one again in
    // the background (one that now fails is not compiled), and in a battle of all
    // against all a third warrior changes what the others are assembled for.
    void theListRecompilesForNewSettingsAndNewCounts() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not beside the test");
        }
        TsimulatorSettings settings;
        // sbt_multi is the battle of all against all, in which the number of warriors in the list
        // is part of what each warrior is compiled for.
        settings.SetBattleType(sbt_multi);
        TGUIWarriorManager manager;
        // A asserts a core divisible by 4 (5544 is 4 times 1386, so it holds), B asserts a core of
        // exactly 8000, and C asserts exactly two warriors.
        const QString sources[] = {
            QStringLiteral(";redcode\n;name A\n;assert CORESIZE % 4 == 0\nJMP -1\n"),
            QStringLiteral(";redcode\n;name B\n;assert CORESIZE == 8000\nJMP 0\n"),
            QStringLiteral(";redcode\n;name C\n;assert WARRIORS == 2\nJMP 0\n"),
        };
        // Each new warrior is the last in the list; its editor is pointed at the shared settings
        // before its source is set.
        const auto addWarrior = [&manager, &settings](const QString& ParaSource) {
            manager.Add();
            TFormEditorMain* editor = manager.GetWarrior(manager.WarriorCount() - 1)->Editor();
            editor->SetBattleSettings(&settings);
            editor->SynEditMain()->setText(ParaSource);
            return editor;
        };
        TFormEditorMain* first = addWarrior(sources[0]);
        TFormEditorMain* second = addWarrior(sources[1]);
        QVERIFY(first->Compile());
        QVERIFY(second->Compile());

        settings.SetCoreSize(5544);
        // RecompileAll starts the compiles in the background and returns, so Compiling is still
        // true right after.
        manager.RecompileAll(settings);
        QVERIFY(manager.Compiling());
        // The long timeout allows for the external assembler being run once per warrior.
        QTRY_VERIFY_WITH_TIMEOUT(!manager.Compiling(), 20000);
        QVERIFY(first->HasCompiledWarrior());
        // JMP -1 folds to 5543 in a core of 5544.
        QCOMPARE(first->RedcodeCompiler().Warrior().GetInstructionPointer(0)->mValueA, 5543);
        // B's assertion fails in a core of 5544, so B stays not compiled and its reason quotes the
        // failed assertion.
        QVERIFY(!second->HasCompiledWarrior());
        QVERIFY2(second->NotCompiledReason().contains(QStringLiteral("CORESIZE == 8000")),
                 qPrintable(second->NotCompiledReason()));
        QCOMPARE(second->StatusPanel(3)->text(), QStringLiteral("Not compiled"));

        // A warrior asserting a battle of two, compiled in a list of two, fails at once
        // when a third warrior joins; the others are compiled anew and still hold.
        settings.SetCoreSize(8000);
        manager.RecompileAll(settings);
        QTRY_VERIFY_WITH_TIMEOUT(!manager.Compiling(), 20000);
        // Deleting index 1 removes B, leaving A alone until C is added.
        manager.Delete(1);
        TFormEditorMain* third = addWarrior(sources[2]);
        // With A and C the list holds two warriors, so C's assertion holds here.
        QVERIFY(third->Compile());
        // A third entry makes the count three. C fails at once, with no background compile left
        // running, while A has already been compiled for a core of 8000.
        manager.Add();
        QVERIFY(!manager.Compiling());
        QVERIFY(first->HasCompiledWarrior());
        // JMP -1 folds to 7999 in a core of 8000.
        QCOMPARE(first->RedcodeCompiler().Warrior().GetInstructionPointer(0)->mValueA, 7999);
        QVERIFY(!third->HasCompiledWarrior());
        QVERIFY(third->NotCompiledReason().contains(QStringLiteral("WARRIORS == 2")));
    }

    // A compile that takes long leaves the window working: it shows its progress, and
    // Cancel stops it; the warrior is then not compiled, and no box interrupts.
    void aLongCompileCanBeCancelledWhileTheWindowWorks() {
        QTemporaryDir folder;
        TFormEditorMain editor;
        // The assembler path points at the sleeping script, so the compile cannot end by itself.
        editor.RedcodeCompiler().SetAssemblerPath(SlowAssembler(folder).toStdString());
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.SynEditMain()->setText(QStringLiteral("MOV 0, 1\n"));
        QSignalSpy compiled(&editor, &TFormEditorMain::Compiled);
        const TMessageBoxWatch boxes;

        // Triggering the action starts the compile and returns while the assembler still runs;
        // Compile called directly would wait for it instead.
        editor.CompileAction()->trigger();
        QVERIFY(editor.IsCompiling());
        QVERIFY(editor.CompileProgress()->isVisible());
        QVERIFY(editor.CompileCancelButton()->isVisible());
        QVERIFY(editor.CancelCompileAction()->isEnabled());
        // startsWith, because the compiling status may carry more text after the word.
        QVERIFY(editor.StatusPanel(3)->text().startsWith(QStringLiteral("Compiling")));
        // The window goes on: typing reaches the source while the assembler runs.
        QTest::keyClicks(editor.SynEditMain(), QStringLiteral("; typed"));
        QVERIFY(editor.SynEditMain()->text().contains(QStringLiteral("; typed")));
        // A short wait that runs the event loop shows that the compile is still going and has
        // emitted no Compiled signal.
        QTest::qWait(100);
        QVERIFY(editor.IsCompiling());
        QCOMPARE(compiled.count(), 0);

        QTest::mouseClick(editor.CompileCancelButton(), Qt::LeftButton);
        // The cancel ends the compile through the event loop, so the test waits for it instead of
        // checking at once.
        QTRY_VERIFY_WITH_TIMEOUT(!editor.IsCompiling(), 5000);
        QCOMPARE(compiled.count(), 1);
        // A cancelled compile still emits Compiled once, with false.
        QCOMPARE(compiled.at(0).at(0).toBool(), false);
        QVERIFY(!editor.HasCompiledWarrior());
        QCOMPARE(editor.NotCompiledReason(), QStringLiteral("its last compile was cancelled"));
        QCOMPARE(editor.StatusPanel(3)->text(), QStringLiteral("Not compiled"));
        QVERIFY(!editor.CompileProgress()->isVisible());
        QVERIFY(!editor.CancelCompileAction()->isEnabled());
        QVERIFY(editor.SynEditMessage()->text().contains(QStringLiteral("cancelled")));
        // Cancelling is reported in the message pane only; no box was opened at any point.
        QCOMPARE(boxes.Count(), 0);
    }

    // An assembler that does not finish is stopped at the time limit, and the user is
    // told why.
    void aCompileThatDoesNotEndStopsAtTheTimeLimit() {
        QTemporaryDir folder;
        TFormEditorMain editor;
        editor.RedcodeCompiler().SetAssemblerPath(SlowAssembler(folder).toStdString());
        // With a 300 ms limit the sleeping script is stopped long before its 60 seconds run out.
        editor.RedcodeCompiler().SetTimeLimit(std::chrono::milliseconds(300));
        editor.SynEditMain()->setText(QStringLiteral("MOV 0, 1\n"));
        // Armed before the compile; the box appears only once the time limit has ended the
        // compile.
        const auto box = AnswerNextMessageBox(QMessageBox::Ok);
        editor.CompileAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!editor.IsCompiling(), 10000);
        // QTRY, because the box may open after IsCompiling has already turned false.
        QTRY_VERIFY(box->mAnswered);
        QVERIFY2(box->mText.contains(QStringLiteral("did not finish within 300 ms")),
                 qPrintable(box->mText));
        QVERIFY(!editor.HasCompiledWarrior());
        QVERIFY(editor.NotCompiledReason().contains(QStringLiteral("did not finish")));
    }

    // The source and listing panes colour Redcode with the assembler's own words.
    void sourcePaneColoursRedcode() {
        TFormEditorMain editor;
        QsciScintilla* source = editor.SynEditMain();
        QVERIFY(qobject_cast<TRedcodeSyntaxLexer*>(source->lexer()) != nullptr);
        QVERIFY(qobject_cast<TRedcodeSyntaxLexer*>(editor.SynEditAssemblyText()->lexer()));
        // The message pane has no lexer, so assembler output is shown without syntax colours.
        QVERIFY(editor.SynEditMessage()->lexer() == nullptr);
        source->setText(QStringLiteral(";name Imp\nimp  MOV.I $0, }1 ; go\n     END  imp\n"));
        // SCI_COLOURISE from 0 to -1 styles the whole document now; the window is never shown, so
        // painting would never trigger styling.
        source->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
        const auto styleAt = [source](int ParaLine, int ParaColumn) {
            // Styles are read per character position, so each line and column pair is converted
            // first.
            const long position = source->positionFromLineIndex(ParaLine, ParaColumn);
            return static_cast<int>(
                source->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position));
        };
        const struct {
            int mLine;
            int mColumn;
            int mStyle;
        } expected[] = {{0, 0, rh_header},           {1, 0, rh_label},
                        {1, 5, rh_opcode},           {1, 8, rh_modifier},
                        {1, 11, rh_addressing_mode}, {1, 12, rh_number},
                        {1, 15, rh_addressing_mode}, {1, 18, rh_comment},
                        {2, 5, rh_pseudo_op},        {2, 10, rh_label},
                        {1, 4, rh_default}};
        for (const auto& place : expected) {
            // On failure the message names the place and the style that was actually found there.
            QVERIFY2(styleAt(place.mLine, place.mColumn) == place.mStyle,
                     qPrintable(QStringLiteral("line %1 column %2: style %3")
                                    .arg(place.mLine)
                                    .arg(place.mColumn)
                                    .arg(styleAt(place.mLine, place.mColumn))));
        }
        QCOMPARE(source->lexer()->color(rh_opcode), QColor(0x000090));
    }

    void doubleClickingAMessageMovesTheCaretToItsLine() {
        if (!AssemblerAvailable()) {
            QSKIP("tollwick95 is not beside the test");
        }
        TFormEditorMain editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.SynEditMain()->setText(
            QStringLiteral(";name Broken\nMOV.I $0, $1\nMOV.I $0, $1\nFROB $0, $1\n"));
        QVERIFY(!editor.Compile());
        QsciScintilla* messages = editor.SynEditMessage();
        QVERIFY2(messages->text(0).contains(QStringLiteral(":4: error:")),
                 qPrintable(messages->text()));
        const int lineHeight = LineHeight(messages);
        // Clicking half a line down in the viewport hits the first message line, whatever the font
        // size.
        QTest::mouseDClick(messages->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(messages->viewport()->width() / 2, lineHeight / 2));
        int line = -1;
        int column = -1;
        editor.SynEditMain()->getCursorPosition(&line, &column);
        QCOMPARE(line, 3);
        QCOMPARE(column, 0);
        // A line that names no source line leaves the caret alone.
        editor.SynEditMain()->setCursorPosition(1, 2);
        messages->setText(QStringLiteral("nothing to point at\n"));
        editor.MessageLineActivated(0);
        editor.SynEditMain()->getCursorPosition(&line, &column);
        QCOMPARE(line, 1);
        QCOMPARE(column, 2);
    }

    // Every pane starts at a size one can read, and the zoom keys zoom every pane
    // instead of typing into the one with the focus.
    void panesAreReadableAndZoomTogether() {
        TFormEditorMain editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QList<int> normal;
        for (QsciScintilla* pane : AllPanes(editor)) {
            // At least 10 pixels per line; the height is given as the failure message.
            QVERIFY2(LineHeight(pane) >= 10, qPrintable(QString::number(LineHeight(pane))));
            normal << LineHeight(pane);
        }
        QsciScintilla* source = editor.SynEditMain();
        source->setFocus();
        struct TZoomStep {
            QKeySequence mKeys;
            // Compared against the height recorded before any zoom, not against the previous step.
            int mDirection; // +1 larger, -1 smaller, 0 back to normal
        };
        const TZoomStep steps[] = {{QKeySequence(Qt::CTRL | Qt::Key_Equal), +1},
                                   {QKeySequence(Qt::CTRL | Qt::Key_0), 0},
                                   {QKeySequence(Qt::CTRL | Qt::Key_Minus), -1},
                                   {QKeySequence(Qt::CTRL | Qt::Key_0), 0}};
        for (const TZoomStep& step : steps) {
            // The keys go to the focused source pane; the other three panes must still change with
            // it.
            QTest::keySequence(source, step.mKeys);
            for (int index = 0; index < normal.size(); ++index) {
                const int height = LineHeight(AllPanes(editor).at(index));
                if (step.mDirection > 0) {
                    QVERIFY2(height > normal[index], qPrintable(step.mKeys.toString()));
                } else if (step.mDirection < 0) {
                    QVERIFY2(height < normal[index], qPrintable(step.mKeys.toString()));
                } else {
                    QCOMPARE(height, normal[index]);
                }
            }
        }
        // An empty source proves that none of the zoom keys was typed in as text.
        QVERIFY(source->text().isEmpty());
    }

    // The editor's keys reach its commands from the source pane; the pane must not
    // take them as text or as its own commands.
    void keysReachTheCommandsFromTheSourcePane() {
        TFormEditorMain editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.SynEditMain()->setFocus();
        struct TKeyCase {
            QKeySequence mKeys;
            QAction* mAction;
        };
        const TKeyCase cases[] = {
            {QKeySequence(Qt::CTRL | Qt::Key_O), editor.LoadAction()},
            {QKeySequence(Qt::CTRL | Qt::Key_S), editor.SaveAction()},
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), editor.SaveAsAction()},
            {QKeySequence(Qt::Key_F9), editor.CompileAction()}};
        for (const TKeyCase& keyCase : cases) {
            // Each command is only counted here, not run: no dialog opens.
            keyCase.mAction->disconnect(&editor);
            QSignalSpy triggered(keyCase.mAction, &QAction::triggered);
            QTest::keySequence(editor.SynEditMain(), keyCase.mKeys);
            // Exactly one trigger per key sequence: the source pane neither swallowed it nor
            // passed it on twice.
            QVERIFY2(triggered.count() == 1, qPrintable(keyCase.mKeys.toString()));
        }
        // None of the keys were inserted into the source pane as text.
        QVERIFY(editor.SynEditMain()->text().isEmpty());
    }

    void newLineKeepsTheIndentationOfTheLineAbove_data() {
        QTest::addColumn<QString>("indent");
        QTest::newRow("tab") << QStringLiteral("\t");
        QTest::newRow("spaces") << QStringLiteral("    ");
        QTest::newRow("none") << QString();
    }
    void newLineKeepsTheIndentationOfTheLineAbove() {
        QFETCH(QString, indent);
        TFormEditorMain editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QsciScintilla* source = editor.SynEditMain();
        source->setText(indent + QStringLiteral("MOV.I $0, $1"));
        source->setCursorPosition(0, source->text(0).size());
        QTest::keyClick(source, Qt::Key_Return);
        QTest::keyClicks(source, QStringLiteral("DAT 0"));
        // The new line starts with the same tab, spaces or nothing as the line above, followed by
        // the typed text.
        QCOMPARE(source->text(1), indent + QStringLiteral("DAT 0"));
    }

    // The caption shows unsaved changes; the title the main window set stays its own.
    void captionMarksUnsavedChanges() {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("imp.red"));
        TFormEditorMain editor;
        // The title set here is the main window's; the editor adds its unsaved mark only to the
        // native window title.
        editor.setWindowTitle(QStringLiteral("Quorvane, Editing warrior 1: Imp"));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(!editor.IsModified());
        QTest::keyClicks(editor.SynEditMain(), QStringLiteral("MOV.I $0, $1"));
        QVERIFY(editor.IsModified());
        // windowTitle keeps exactly what was set, while windowHandle()->title() carries " *" for
        // the unsaved changes.
        QCOMPARE(editor.windowTitle(), QStringLiteral("Quorvane, Editing warrior 1: Imp"));
        QCOMPARE(editor.windowHandle()->title(),
                 QStringLiteral("Quorvane, Editing warrior 1: Imp *"));
        // A new title keeps the mark while the changes are unsaved.
        editor.setWindowTitle(QStringLiteral("Quorvane, Editing warrior 1: Dwarf"));
        // A title set while changes are unsaved gets the mark too.
        QCOMPARE(editor.windowHandle()->title(),
                 QStringLiteral("Quorvane, Editing warrior 1: Dwarf *"));
        QVERIFY(editor.SaveToFile(fileName));
        QVERIFY(!editor.IsModified());
        QCOMPARE(editor.windowHandle()->title(),
                 QStringLiteral("Quorvane, Editing warrior 1: Dwarf"));
        TFormEditorMain other;
        QVERIFY(other.LoadFromFile(fileName));
        // A freshly loaded file starts unmodified.
        QVERIFY(!other.IsModified());
    }

    void discardPromptFollowsTheAnswer_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<bool>("saved");
        // Save and Discard both let the caller go on, and only Save writes the file; Cancel stops
        // it.
        QTest::newRow("save") << int(QMessageBox::Save) << true << true;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
    }
    void discardPromptFollowsTheAnswer() {
        QFETCH(int, button);
        QFETCH(bool, goOn);
        QFETCH(bool, saved);
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("mine.red"));
        TFormEditorMain editor;
        editor.SynEditMain()->setText(QStringLiteral("MOV.I $0, $1\n"));
        QVERIFY(editor.SaveToFile(fileName));
        // Nothing to lose: no question.
        QVERIFY(editor.ConfirmDiscardChanges());

        editor.SynEditMain()->append(QStringLiteral("DAT 0, 0\n"));
        // The table stores the button as an int, so it is cast back to the enum here.
        const auto answer = AnswerNextMessageBox(QMessageBox::StandardButton(button));
        QCOMPARE(editor.ConfirmDiscardChanges(), goOn);
        QVERIFY(answer->mAnswered);
        // The question names the file whose changes would be lost.
        QVERIFY2(answer->mText.contains(QStringLiteral("mine.red")), qPrintable(answer->mText));
        QCOMPARE(ReadTextFile(fileName).contains(QStringLiteral("DAT 0, 0")), saved);
        // After Save nothing is left unsaved; after Discard or Cancel the text is still modified.
        QCOMPARE(editor.IsModified(), !saved);
    }

    // Load on unsaved text asks first; cancelled, no file dialog opens and the text stays.
    void loadAsksBeforeReplacingUnsavedText() {
        TFormEditorMain editor;
        editor.SynEditMain()->setText(QStringLiteral("my work"));
        // setText on an editor with no file counts as a change, so Load has to ask first.
        QVERIFY(editor.IsModified());
        const auto question = AnswerNextMessageBox(QMessageBox::Cancel);
        const auto dialog = AnswerNextFileDialog(QString());
        editor.Load1Click();
        QVERIFY(question->mAnswered);
        QVERIFY(!dialog->mOpened);
        // The unused file-dialog timer is cancelled so that it cannot answer, with an empty name,
        // the dialog opened in the next step.
        dialog->Cancel();
        QCOMPARE(editor.SynEditMain()->text(), QStringLiteral("my work"));

        // Discarded, the chosen file replaces it and nothing is left unsaved.
        const auto discard = AnswerNextMessageBox(QMessageBox::Discard);
        const auto pick = AnswerNextFileDialog(ShippedWarrior(QStringLiteral("imp.red")));
        editor.Load1Click();
        QVERIFY(discard->mAnswered);
        QVERIFY(pick->mOpened);
        QCOMPARE(editor.SynEditMain()->text(),
                 ReadTextFile(ShippedWarrior(QStringLiteral("imp.red"))));
        // A file that has just been loaded starts unmodified, so the discarded text is no longer
        // counted as unsaved.
        QVERIFY(!editor.IsModified());
    }

    // The first dialog opens at the shipped warriors, later ones where the user last
    // was; Save offers Redcode files and adds ".red" to a bare name.
    void dialogsStartWhereTheUserWasAndSaveAddsTheSuffix() {
        // The last folder is shared by all editors, so it is cleared first; otherwise an earlier
        // test could decide where the dialog starts.
        TFormEditorMain::ForgetLastFolder();
        QTemporaryDir folder;
        TFormEditorMain editor;
        editor.SynEditMain()->setText(QStringLiteral("MOV.I $0, $1\n"));
        // A name without suffix; the dialog's default suffix turns it into mine.red.
        const auto saveDialog = AnswerNextFileDialog(folder.filePath(QStringLiteral("mine")));
        QVERIFY(editor.SaveAs1Click());
        QVERIFY(saveDialog->mOpened);
        // ShippedWarrior with an empty name gives the folder of the shipped warriors, where the
        // first dialog starts.
        QCOMPARE(saveDialog->mDirectory, QDir(ShippedWarrior(QString())).absolutePath());
        QCOMPARE(saveDialog->mDefaultSuffix, QStringLiteral("red"));
        QCOMPARE(saveDialog->mNameFilters.value(0), QStringLiteral("Redcode (*.red *.rc)"));
        QCOMPARE(editor.CurrentFileName(), folder.filePath(QStringLiteral("mine.red")));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("mine.red"))));

        // Save now writes to that file without asking.
        editor.SynEditMain()->append(QStringLiteral("DAT 0, 0\n"));
        // With a current file, Save writes straight to it; no dialog answer is armed, and none is
        // needed.
        QVERIFY(editor.Save1Click());
        QVERIFY(ReadTextFile(folder.filePath(QStringLiteral("mine.red")))
                    .contains(QStringLiteral("DAT 0, 0")));

        // Another editor's Load starts in the folder just used.
        TFormEditorMain other;
        const auto loadDialog = AnswerNextFileDialog(QString());
        other.Load1Click();
        QVERIFY(loadDialog->mOpened);
        // The other editor starts where the first one last saved, because the folder is shared.
        QCOMPARE(loadDialog->mDirectory, QDir(folder.path()).absolutePath());
        // Cleared again at the end so later tests do not start in the temporary folder, which is
        // removed when the test ends.
        TFormEditorMain::ForgetLastFolder();
    }

    void closingOnlyHidesAndTellsTheList() {
        TGUIWarrior warrior;
        TFormEditorMain* editor = warrior.Editor();
        editor->SynEditMain()->setText(QStringLiteral("MOV.I $0, $1"));
        int closings = 0;
        // The counter is captured by reference and stays in scope for as long as the editor can
        // emit Closing.
        QObject::connect(editor, &TFormEditorMain::Closing, [&closings] { ++closings; });
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // close returns true and only hides the window; the editor and its text stay with the
        // warrior.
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
        // Indices below 0 and at or beyond the count are ignored: the count stays 3 and no entry
        // moves.
        for (int index : {-1, 3, 1000}) {
            manager.Delete(index);
            QCOMPARE(manager.WarriorCount(), 3);
        }
        for (int index = 0; index < 3; ++index) {
            QCOMPARE(manager.GetWarrior(index), before[static_cast<std::size_t>(index)]);
        }
        // Out-of-range lookups return nullptr instead of failing.
        QCOMPARE(manager.GetWarrior(-1), nullptr);
        QCOMPARE(manager.GetWarrior(3), nullptr);
    }

    void deletingTheFirstKeepsTheOthersWithTheirEditors() {
        TGUIWarriorManager manager;
        for (int count = 0; count < 3; ++count) {
            manager.Add();
            // Each editor gets its own text so it can be told apart after the entries shift.
            manager.GetWarrior(count)->Editor()->SynEditMain()->setText(QString::number(count));
        }
        TGUIWarrior* second = manager.GetWarrior(1);
        TGUIWarrior* third = manager.GetWarrior(2);
        manager.Delete(0);
        QCOMPARE(manager.WarriorCount(), 2);
        // Deleting index 0 moves the others down by one; they are the same objects, with the same
        // editors and text.
        QCOMPARE(manager.GetWarrior(0), second);
        QCOMPARE(manager.GetWarrior(1), third);
        QCOMPARE(second->Editor()->SynEditMain()->text(), QStringLiteral("1"));
        QCOMPARE(third->Editor()->SynEditMain()->text(), QStringLiteral("2"));
    }

    void warriorColoursAreLight() {
        for (int sample = 0; sample < 20; ++sample) {
            TGUIWarrior warrior;
            // Each of twenty new warriors is checked.
            const std::uint32_t color = warrior.Color();
            // At most 24 bits: one byte each for three channels, with nothing above them.
            QVERIFY(color <= 0xFFFFFFu);
            for (int shift : {0, 8, 16}) {
                // Each byte, at shifts 0, 8 and 16, must be at least 128, which keeps the colour
                // light.
                QVERIFY(((color >> shift) & 0xFFu) >= 128u);
            }
        }
    }
};

// QTEST_MAIN creates the application object that the widgets need and runs every test slot; the
// moc file included after it holds the meta-object code of the Q_OBJECT class declared in this
// file.
QTEST_MAIN(TEditorWindowTest)
#include "editor_window_test.moc"
