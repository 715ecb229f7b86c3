#include "authoring/UnitEditorMain.h"

#include "authoring/find_replace_dialog.h"

#include "authoring/background_compile.h"
#include "authoring/benchmark_dialog.h"
#include "authoring/optimize_dialog.h"
#include "authoring/redcode_syntax_lexer.h"
#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "battle/battle_runner.h"
#include "core/unit_Tinstruction_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <exception>

#ifndef QUORVANE_WARRIORS_DIR
#define QUORVANE_WARRIORS_DIR ""
#endif
#ifndef QUORVANE_INSTALLED_WARRIORS_DIR
#define QUORVANE_INSTALLED_WARRIORS_DIR "../share/quorvane/warriors"
#endif

// Redcode first, so that the dialogs show warriors by default. "*.*" would hide files
// without a dot on this platform, so "All files" matches everything.
const QString TFormEditorMain::FileTypeFilter =
    QStringLiteral("Redcode (*.red *.rc);;All files (*);;Text files (*.txt)");
const QString TFormEditorMain::DefaultSuffix = QStringLiteral("red");

namespace {

constexpr int DesignedClientWidth = 985;
constexpr int DesignedClientHeight = 820;
constexpr int MessagePaneHeight = 124;
constexpr int PageControlWidth = 377;

// The folder the last Load or Save dialog of any editor was confirmed in.
QString LastDialogFolder;

// The desktop's own fixed-pitch font at its normal size. Scintilla sizes fonts in
// points only, so a font given in pixels would reach it without a size: the size is
// always set in points.
QFont EditorFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (font.pointSizeF() <= 0) {
        font.setPointSizeF(QFont().pointSizeF() > 0 ? QFont().pointSizeF() : 10.0);
    }
    return font;
}

// ParaKeys and the platform's keys for ParaStandard, each once: a key bound twice in one
// window is ambiguous and does nothing.
QList<QKeySequence> WithoutRepeats(QList<QKeySequence> ParaKeys,
                                   QKeySequence::StandardKey ParaStandard) {
    for (const QKeySequence& key : QKeySequence::keyBindings(ParaStandard)) {
        if (!ParaKeys.contains(key)) {
            ParaKeys << key;
        }
    }
    return ParaKeys;
}

// A new line starts with exactly the blanks and tabs the line above starts with.
void KeepIndentation(QsciScintilla* ParaEditor, int ParaCharacter) {
    if (ParaCharacter != '\n' && ParaCharacter != '\r') {
        return;
    }
    int line = 0;
    int column = 0;
    ParaEditor->getCursorPosition(&line, &column);
    if (line == 0 || column != 0) {
        return; // the second half of a CR LF pair, or not a new line
    }
    const QString above = ParaEditor->text(line - 1);
    qsizetype length = 0;
    while (length < above.size() &&
           (above[length] == QLatin1Char(' ') || above[length] == QLatin1Char('\t'))) {
        ++length;
    }
    if (length > 0) {
        ParaEditor->insert(above.left(length));
        ParaEditor->setCursorPosition(line, static_cast<int>(length));
    }
}

// "FILE:LINE: error: ..." or "FILE:LINE: warning: ...": the assembler's messages.
const QRegularExpression& MessagePattern() {
    static const QRegularExpression pattern(QStringLiteral(":(\\d+): (error|warning):"));
    return pattern;
}

int SourceLineOfMessage(const QString& ParaMessage) {
    const QRegularExpressionMatch match = MessagePattern().match(ParaMessage);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool IsErrorMessage(const QString& ParaMessage) {
    const QRegularExpressionMatch match = MessagePattern().match(ParaMessage);
    return match.hasMatch() && match.captured(2) == QLatin1String("error");
}

// The first error among the messages, else their first line: what a sentence about
// a failed compile quotes.
QString FirstErrorMessage(const QString& ParaMessages) {
    const QStringList lines = ParaMessages.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (IsErrorMessage(line)) {
            return line.trimmed();
        }
    }
    return lines.isEmpty() ? QStringLiteral("no warrior and no message")
                           : lines.constFirst().trimmed();
}

// Line numbers are wide enough for the longest one, and for at least two digits.
void FitLineNumberMargin(QsciScintilla* ParaEditor) {
    const int digits = std::max(2, static_cast<int>(QString::number(ParaEditor->lines()).size()));
    ParaEditor->setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

// A pane; with ParaColoured its text is coloured as Redcode.
QsciScintilla* CreateEditorPane(QWidget* ParaParent, bool ParaColoured = false) {
    auto* editor = new QsciScintilla(ParaParent);
    editor->setUtf8(true);
    editor->setFont(EditorFont());
    if (ParaColoured) {
        // Before the margins are set up: a new lexer restyles the whole pane.
        editor->setLexer(new TRedcodeSyntaxLexer(EditorFont(), editor));
    }
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    editor->setMarginLineNumbers(0, true);
    editor->setMarginsFont(EditorFont());
    editor->setMarginsForegroundColor(Qt::gray);
    editor->setMarginsBackgroundColor(editor->palette().color(QPalette::Window));
    FitLineNumberMargin(editor);
    QObject::connect(editor, &QsciScintilla::linesChanged, editor,
                     [editor] { FitLineNumberMargin(editor); });
    QObject::connect(editor, &QsciScintillaBase::SCN_ZOOM, editor,
                     [editor] { FitLineNumberMargin(editor); });
    editor->setTabWidth(4);
    editor->setIndentationsUseTabs(true);
    editor->setTabIndents(true);
    editor->setBackspaceUnindents(true);
    // Scintilla's own auto-indent rewrites the indentation in its tab setting;
    // ours copies the line above as it stands.
    editor->setAutoIndent(false);
    QObject::connect(editor, &QsciScintillaBase::SCN_CHARADDED, editor,
                     [editor](int ParaCharacter) { KeepIndentation(editor, ParaCharacter); });
    editor->setEdgeMode(QsciScintilla::EdgeNone);
    // The horizontal scroll bar appears once a line is wider than the pane, not before.
    editor->setScrollWidth(1);
    editor->setScrollWidthTracking(true);
    // The window's zoom commands zoom every pane alike; Scintilla's own key bindings
    // for them would zoom only the pane with the focus.
    for (const QsciCommand::Command command : {QsciCommand::ZoomIn, QsciCommand::ZoomOut}) {
        if (QsciCommand* binding = editor->standardCommands()->find(command)) {
            binding->setKey(0);
            binding->setAlternateKey(0);
        }
    }
    return editor;
}

QString Field2(int ParaValue) {
    return QString::asprintf("%2d", ParaValue);
}
QString Field5(int ParaValue) {
    return QString::asprintf("%5d", ParaValue);
}

QString InstructionListingLine(const TRedcodeInstruction& ParaInstruction) {
    // Codes outside the tables print as question marks with their numbers, so a broken
    // binary file shows what it holds instead of reading past a table.
    return QLatin1String(InstructionCodeText(ParaInstruction.mCode)) + QLatin1Char('(') +
           Field2(ParaInstruction.mCode) + QLatin1Char(')') +
           QLatin1String(InstructionModifierText(ParaInstruction.mModifier)) + QLatin1Char('(') +
           Field2(ParaInstruction.mModifier) + QLatin1String(") ") +
           QLatin1String(InstructionAddressingText(ParaInstruction.mAddressingModeA)) +
           QLatin1Char('(') + Field2(ParaInstruction.mAddressingModeA) + QLatin1String(") ") +
           Field5(ParaInstruction.mValueA) + QLatin1String(", ") +
           QLatin1String(InstructionAddressingText(ParaInstruction.mAddressingModeB)) +
           QLatin1Char('(') + Field2(ParaInstruction.mAddressingModeB) + QLatin1String(") ") +
           Field5(ParaInstruction.mValueB);
}

// The largest source file the editor loads: the assembler reads no more than this.
constexpr qint64 MaxSourceFileBytes = 16 * 1024 * 1024;

// Control characters that plain text holds: tab, line ends, form feed, and the
// end-of-file mark old DOS editors left at the end.
bool IsTextControl(char16_t ParaCharacter) {
    return ParaCharacter == u'\t' || ParaCharacter == u'\n' || ParaCharacter == u'\r' ||
           ParaCharacter == u'\v' || ParaCharacter == u'\f' || ParaCharacter == 0x1A;
}

// Source files are UTF-8 on this platform; older 8-bit files still load, read as
// Latin-1. Anything else (a warrior's binary file, a picture) is refused rather than
// shown in part: false, with ParaWhy saying what is wrong. ParaEncoding says how the
// file was read, so that saving writes it back the same way.
bool SourceTextFromBytes(const QByteArray& ParaBytes, QString& ParaText,
                         TSourceEncoding& ParaEncoding, QString& ParaWhy) {
    if (const qsizetype zero = ParaBytes.indexOf('\0'); zero >= 0) {
        ParaWhy = QStringLiteral("it holds a NUL byte (at byte %1), so it is not a text file")
                      .arg(zero + 1);
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(ParaBytes);
    TSourceEncoding encoding;
    if (decoder.hasError()) {
        text = QString::fromLatin1(ParaBytes);
        encoding.mLatin1 = true;
    } else {
        // The byte order mark some editors write first (the decoder may drop it).
        encoding.mByteOrderMark = ParaBytes.startsWith("\xEF\xBB\xBF");
        if (text.startsWith(QChar(0xFEFF))) {
            text.remove(0, 1);
        }
    }
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t character = text[at].unicode();
        if ((character < 0x20 || character == 0x7F) && !IsTextControl(character)) {
            ParaWhy = QStringLiteral("it holds the control character 0x%1, so it is not a "
                                     "text file")
                          .arg(static_cast<int>(character), 2, 16, QLatin1Char('0'));
            return false;
        }
    }
    ParaText = text;
    ParaEncoding = encoding;
    return true;
}

// The bytes of ParaText in ParaEncoding; false, with ParaWhy naming the first line
// that holds a character an 8-bit file cannot, when there is one.
bool SourceBytesFromText(const QString& ParaText, const TSourceEncoding& ParaEncoding,
                         QByteArray& ParaBytes, QString& ParaWhy) {
    if (!ParaEncoding.mLatin1) {
        ParaBytes = ParaText.toUtf8();
        if (ParaEncoding.mByteOrderMark) {
            ParaBytes.prepend("\xEF\xBB\xBF");
        }
        return true;
    }
    for (qsizetype at = 0; at < ParaText.size(); ++at) {
        if (ParaText[at].unicode() > 0xFF) {
            const qsizetype line = ParaText.left(at).count(QLatin1Char('\n')) + 1;
            const qsizetype length = ParaText[at].isHighSurrogate() ? 2 : 1;
            ParaWhy = QStringLiteral("line %1 holds \"%2\", which this file's 8-bit (Latin-1) "
                                     "text cannot hold")
                          .arg(line)
                          .arg(ParaText.mid(at, length));
            return false;
        }
    }
    ParaBytes = ParaText.toLatin1();
    return true;
}

// The assembler's texts and the warrior's name and author are 8-bit, one byte a character.
QString FromAssemblerText(const std::string& ParaText) {
    return QString::fromLatin1(ParaText.data(), static_cast<qsizetype>(ParaText.size()));
}

} // namespace

QString WarriorBinaryListing(const TRedcodeWarrior& ParaWarrior) {
    QStringList lines;
    lines << QStringLiteral("Size: %1").arg(ParaWarrior.Size())
          << QStringLiteral("Name: ") + FromAssemblerText(ParaWarrior.Name())
          << QStringLiteral("Author: ") + FromAssemblerText(ParaWarrior.Author())
          << QStringLiteral("Version: N.A.") << QStringLiteral("Date: N.A.")
          << QStringLiteral("InstructionStart: %1").arg(ParaWarrior.InstructionStart());
    for (const TRedcodeInstruction& instruction : ParaWarrior.Instructions()) {
        lines << InstructionListingLine(instruction);
    }
    lines << QStringLiteral("END");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString ShippedWarriorsFolder() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString candidates[] = {
        programFolder + QStringLiteral("/warriors"),
        QDir::cleanPath(programFolder + QLatin1Char('/') +
                        QStringLiteral(QUORVANE_INSTALLED_WARRIORS_DIR)),
        QStringLiteral(QUORVANE_WARRIORS_DIR),
    };
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
            return candidate;
        }
    }
    return QString();
}

TFormEditorMain::TFormEditorMain(QWidget* ParaParent)
    : QMainWindow(ParaParent), mRedcodeCompiler(std::make_unique<TRedcodeCompiler>()),
      mBackgroundCompile(new TBackgroundCompile(this)) {
    setWindowTitle(QStringLiteral("Quorvane (Editing warrior 0: unknown)"));
    CreatePanes();
    CreateMenus();
    CreateCompileProgress();
    connect(mBackgroundCompile, &TBackgroundCompile::Finished, this,
            &TFormEditorMain::FinishCompile);
    resize(DesignedClientWidth, DesignedClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

TFormEditorMain::~TFormEditorMain() = default;

void TFormEditorMain::CreatePanes() {
    auto* outer = new QSplitter(Qt::Vertical, this);
    outer->setHandleWidth(5);
    outer->setOpaqueResize(true);

    auto* upper = new QSplitter(Qt::Horizontal, outer);
    upper->setHandleWidth(6);

    auto* panel2 = new QWidget(upper);
    auto* panelLayout = new QVBoxLayout(panel2);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    mSynEditMain = CreateEditorPane(panel2, true);
    mSynEditMain->setContextMenuPolicy(Qt::CustomContextMenu);
    // The messages of the last compile, marked at their lines.
    mSynEditMain->setMarginType(1, QsciScintilla::SymbolMargin);
    mSynEditMain->setMarginWidth(1, 14);
    mSynEditMain->setMarginMarkerMask(1, (1 << ErrorMarker) | (1 << WarningMarker));
    mSynEditMain->markerDefine(QsciScintilla::Circle, ErrorMarker);
    mSynEditMain->setMarkerBackgroundColor(QColor(0xD0, 0x00, 0x00), ErrorMarker);
    mSynEditMain->setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), ErrorMarker);
    mSynEditMain->markerDefine(QsciScintilla::RightTriangle, WarningMarker);
    mSynEditMain->setMarkerBackgroundColor(QColor(0xF0, 0xA0, 0x00), WarningMarker);
    mSynEditMain->setMarkerForegroundColor(QColor(0x90, 0x60, 0x00), WarningMarker);
    panelLayout->addWidget(mSynEditMain);
    mStatusBar1 = new QStatusBar(panel2);
    mStatusBar1->setSizeGripEnabled(false);
    // The bar takes the pane's width and asks for none of its own: the compile's
    // progress appearing in it must not push the splitter aside.
    mStatusBar1->setSizePolicy(QSizePolicy::Ignored, mStatusBar1->sizePolicy().verticalPolicy());
    // The last panel says whether the source is compiled.
    const int panelWidths[4] = {100, 100, 130, 130};
    const QString panelTexts[4] = {QStringLiteral("Y:"), QStringLiteral("X: "),
                                   QStringLiteral("Offset:"), QString()};
    for (int panel = 0; panel < 4; ++panel) {
        mStatusPanel[panel] = new QLabel(panelTexts[panel], mStatusBar1);
        mStatusPanel[panel]->setFixedWidth(panelWidths[panel]);
        mStatusBar1->addWidget(mStatusPanel[panel]);
    }
    panelLayout->addWidget(mStatusBar1);

    mPageControl1 = new QTabWidget(upper);
    // The listing is Redcode as well.
    mSynEditAssemblyText = CreateEditorPane(mPageControl1, true);
    mSynEditAssemblyBinary = CreateEditorPane(mPageControl1);
    mPageControl1->addTab(mSynEditAssemblyText, QStringLiteral("Text"));
    mPageControl1->addTab(mSynEditAssemblyBinary, QStringLiteral("Binary"));
    mPageControl1->setCurrentIndex(0);

    mSynEditMessage = CreateEditorPane(outer);

    upper->setSizes({DesignedClientWidth - PageControlWidth - 6, PageControlWidth});
    outer->setSizes({DesignedClientHeight - MessagePaneHeight - 5, MessagePaneHeight});
    setCentralWidget(outer);

    connect(mSynEditMain, &QsciScintilla::cursorPositionChanged, this,
            [this] { DisplayCarretPositionText(); });
    connect(mSynEditMain, &QsciScintilla::modificationChanged, this,
            [this] { ShowModificationInCaption(); });
    connect(mSynEditMain, &QsciScintilla::textChanged, this, [this] {
        // Undo back to the text compiled last makes it "Compiled" again.
        mChangedSinceCompile = mSynEditMain->text() != mCompiledSourceText;
        ShowCompileState();
    });
    mSynEditMessage->viewport()->installEventFilter(this);
}

// The progress of a running compile, beside the compile state: a busy bar, the time
// it has taken and its Cancel button, all hidden while no compile runs.
void TFormEditorMain::CreateCompileProgress() {
    mCompileProgress = new QProgressBar(mStatusBar1);
    mCompileProgress->setRange(0, 0);
    mCompileProgress->setMaximumWidth(90);
    mCompileProgress->setMaximumHeight(16);
    mCompileProgress->setTextVisible(false);
    mCompileProgress->hide();
    mStatusBar1->addWidget(mCompileProgress);
    mCompileCancel = new QPushButton(QStringLiteral("Cancel"), mStatusBar1);
    mCompileCancel->setToolTip(QStringLiteral("Stop the assembler"));
    mCompileCancel->hide();
    connect(mCompileCancel, &QPushButton::clicked, this, &TFormEditorMain::CancelCompile1Click);
    mStatusBar1->addWidget(mCompileCancel);
    mCompileClock = new QTimer(this);
    mCompileClock->setInterval(500);
    connect(mCompileClock, &QTimer::timeout, this, [this] { ShowCompileState(); });
    ShowCompileState();
}

void TFormEditorMain::CreateMenus() {
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    mLoad1 = fileMenu->addAction(QStringLiteral("&Load..."), this, &TFormEditorMain::Load1Click);
    mLoad1->setShortcut(QKeySequence::Open);
    mCompile1 =
        fileMenu->addAction(QStringLiteral("&Compile"), this, &TFormEditorMain::Compile1Click);
    mCompile1->setShortcut(Qt::Key_F9);
    mCancelCompile1 = fileMenu->addAction(QStringLiteral("Ca&ncel Compile"), this,
                                          &TFormEditorMain::CancelCompile1Click);
    mCancelCompile1->setEnabled(false);
    mSave1 = fileMenu->addAction(QStringLiteral("&Save"), this, &TFormEditorMain::Save1Click);
    mSave1->setShortcut(QKeySequence::Save);
    mSaveAs1 =
        fileMenu->addAction(QStringLiteral("Save &As..."), this, &TFormEditorMain::SaveAs1Click);
    mSaveAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    fileMenu->addSeparator();
    mBenchmark1 = fileMenu->addAction(QStringLiteral("&Benchmark..."), this,
                                      &TFormEditorMain::Benchmark1Click);
    mOptimize1 =
        fileMenu->addAction(QStringLiteral("&Optimize..."), this, &TFormEditorMain::Optimize1Click);

    CreateEditMenu();

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    mZoomIn = viewMenu->addAction(QStringLiteral("Zoom &In"), this, &TFormEditorMain::ZoomInClick);
    // Ctrl+= is Ctrl++ without the Shift key on most keyboards.
    mZoomIn->setShortcuts(WithoutRepeats(
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        QKeySequence::ZoomIn));
    mZoomOut =
        viewMenu->addAction(QStringLiteral("Zoom &Out"), this, &TFormEditorMain::ZoomOutClick);
    mZoomOut->setShortcuts(
        WithoutRepeats({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, QKeySequence::ZoomOut));
    mZoomReset =
        viewMenu->addAction(QStringLiteral("&Normal Size"), this, &TFormEditorMain::ZoomResetClick);
    mZoomReset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));

    mPopupMenu1 = new QMenu(this);
    mPopupMenu1->addAction(mLoad1);
    mPopupMenu1->addAction(mCompile1);
    mPopupMenu1->addAction(mCancelCompile1);
    mPopupMenu1->addAction(mSave1);
    mPopupMenu1->addAction(mSaveAs1);
    mPopupMenu1->addSeparator();
    mPopupMenu1->addActions(mEditActions);
    connect(mSynEditMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& where) { mPopupMenu1->popup(mSynEditMain->mapToGlobal(where)); });
}

void TFormEditorMain::CreateEditMenu() {
    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    QsciScintilla* source = mSynEditMain;
    const auto add = [&](const QString& ParaText, const char* ParaName,
                         QList<QKeySequence> ParaKeys, auto ParaDo) {
        QAction* action = editMenu->addAction(ParaText, this, ParaDo);
        action->setObjectName(QLatin1String(ParaName));
        // In the source pane its own keys come first (it claims them); elsewhere in the
        // window the menu's act on it.
        action->setShortcuts(ParaKeys);
        mEditActions << action;
        return action;
    };
    add(QStringLiteral("&Undo"), "EditUndo", {QKeySequence::Undo}, [source] { source->undo(); });
    add(QStringLiteral("&Redo"), "EditRedo",
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        [source] { source->redo(); });
    editMenu->addSeparator();
    add(QStringLiteral("Cu&t"), "EditCut", {QKeySequence::Cut}, [source] { source->cut(); });
    add(QStringLiteral("&Copy"), "EditCopy", {QKeySequence::Copy}, [source] { source->copy(); });
    add(QStringLiteral("&Paste"), "EditPaste", {QKeySequence::Paste},
        [source] { source->paste(); });
    add(QStringLiteral("Select &All"), "EditSelectAll", {QKeySequence::SelectAll},
        [source] { source->selectAll(); });
    editMenu->addSeparator();
    add(QStringLiteral("&Find and Replace..."), "EditFindReplace",
        {QKeySequence::Find, QKeySequence::Replace}, [this] {
            if (mFindReplaceDialog == nullptr) {
                mFindReplaceDialog = new TFindReplaceDialog(mSynEditMain, this);
            }
            mFindReplaceDialog->show();
            mFindReplaceDialog->raise();
            mFindReplaceDialog->activateWindow();
        });
    // Undo and Redo are offered while there is something to take back or do again.
    const auto follow = [this, source] {
        mEditActions[0]->setEnabled(source->isUndoAvailable());
        mEditActions[1]->setEnabled(source->isRedoAvailable());
    };
    connect(source, &QsciScintilla::textChanged, this, follow);
    follow();
}

void TFormEditorMain::showEvent(QShowEvent* ParaEvent) {
    QMainWindow::showEvent(ParaEvent);
    mSynEditMain->setFocus();
    ShowModificationInCaption();
}

bool TFormEditorMain::eventFilter(QObject* ParaWatched, QEvent* ParaEvent) {
    if (ParaWatched == mSynEditMessage->viewport() &&
        ParaEvent->type() == QEvent::MouseButtonDblClick) {
        // Anywhere on a message's row counts, also right of its text.
        const QPoint where = static_cast<QMouseEvent*>(ParaEvent)->position().toPoint();
        const long position = mSynEditMessage->SendScintilla(
            QsciScintillaBase::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(where.x()),
            static_cast<long>(where.y()));
        const long line =
            mSynEditMessage->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
        MessageLineActivated(static_cast<int>(line));
        return true;
    }
    return QMainWindow::eventFilter(ParaWatched, ParaEvent);
}

void TFormEditorMain::changeEvent(QEvent* ParaEvent) {
    QMainWindow::changeEvent(ParaEvent);
    if (ParaEvent->type() == QEvent::WindowTitleChange) {
        ShowModificationInCaption();
    }
}

QList<QsciScintilla*> TFormEditorMain::Panes() const {
    return {mSynEditMain, mSynEditAssemblyText, mSynEditAssemblyBinary, mSynEditMessage};
}

void TFormEditorMain::ZoomInClick() {
    for (QsciScintilla* pane : Panes()) {
        pane->zoomIn();
    }
}

void TFormEditorMain::ZoomOutClick() {
    for (QsciScintilla* pane : Panes()) {
        pane->zoomOut();
    }
}

void TFormEditorMain::ZoomResetClick() {
    for (QsciScintilla* pane : Panes()) {
        pane->zoomTo(0);
    }
}

QString TFormEditorMain::DisplayName() const {
    return mCurrentFileName.isEmpty() ? mUntitledName : QFileInfo(mCurrentFileName).fileName();
}

QString TFormEditorMain::ShownCaption() const {
    const QString title = windowTitle();
    if (title.contains(QLatin1String("[*]"))) {
        // The title places the mark itself.
        QString shown = title;
        return shown.replace(QLatin1String("[*]"), IsModified() ? QStringLiteral("*") : QString());
    }
    return IsModified() ? title + QStringLiteral(" *") : title;
}

// The main window sets the title without a place for the mark, and its own tests read
// the title back; so the mark goes only into the caption the desktop shows.
void TFormEditorMain::ShowModificationInCaption() {
    if (windowTitle().contains(QLatin1String("[*]"))) {
        setWindowModified(IsModified());
    }
    if (QWindow* handle = windowHandle()) {
        handle->setTitle(ShownCaption());
    }
}

void TFormEditorMain::closeEvent(QCloseEvent* ParaEvent) {
    // Closing only hides the window; its text and compiled warrior stay.
    emit Closing();
    ParaEvent->accept();
}

void TFormEditorMain::DisplayCarretPositionText() {
    int line = 0;
    int column = 0;
    mSynEditMain->getCursorPosition(&line, &column);
    // Every line break counts as the two characters it is in a DOS text file.
    long offset = 0;
    for (int above = 0; above < line; ++above) {
        QString text = mSynEditMain->text(above);
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) {
            text.chop(1);
        }
        offset += text.size() + 2;
    }
    offset += column;
    mStatusPanel[0]->setText(QStringLiteral("Y: %1").arg(line + 1));
    mStatusPanel[1]->setText(QStringLiteral("X: %1").arg(column + 1));
    mStatusPanel[2]->setText(QStringLiteral("Offset: %1").arg(offset + 1));
}

void TFormEditorMain::ShowMessage(const QString& ParaTitle, const QString& ParaText) {
    QMessageBox::warning(this, ParaTitle, ParaText);
}

bool TFormEditorMain::LoadFromFile(const QString& ParaFileName, QString* ParaWhy) {
    const auto refuse = [this, &ParaFileName, ParaWhy](const QString& ParaReason) {
        if (ParaWhy != nullptr) {
            *ParaWhy = ParaReason;
        } else {
            ShowMessage(QStringLiteral("Load"),
                        QStringLiteral("Cannot load \"%1\": %2.").arg(ParaFileName, ParaReason));
        }
        return false;
    };
    QFile file(ParaFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(file.errorString());
    }
    if (file.size() > MaxSourceFileBytes) {
        return refuse(QStringLiteral("it is larger than %1 bytes").arg(MaxSourceFileBytes));
    }
    const QByteArray bytes = file.read(MaxSourceFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        return refuse(file.errorString());
    }
    if (bytes.size() > MaxSourceFileBytes) {
        return refuse(QStringLiteral("it is larger than %1 bytes").arg(MaxSourceFileBytes));
    }
    QString text;
    QString why;
    TSourceEncoding encoding;
    if (!SourceTextFromBytes(bytes, text, encoding, why)) {
        return refuse(why);
    }
    // The source of the last compile is gone: its warrior, its compile still running
    // and its marks no longer belong to what the pane shows.
    if (IsCompiling()) {
        mBackgroundCompile->Cancel();
        mBackgroundCompile->Wait();
    }
    const QString before = mSynEditMain->text();
    mSynEditMain->setText(text);
    if (mSynEditMain->text() != text) {
        // Never show (and later save) less than the file holds.
        mSynEditMain->setText(before);
        return refuse(QStringLiteral("the editor cannot hold its text"));
    }
    mSynEditMain->markerDeleteAll();
    if (mCompileState != ecs_never) {
        mCompileState = ecs_reloaded;
    }
    mCurrentFileName = ParaFileName;
    mSourceEncoding = encoding;
    mSynEditMain->setModified(false);
    ShowModificationInCaption();
    ShowCompileState();
    emit CompileStateChanged();
    return true;
}

bool TFormEditorMain::SaveToFile(const QString& ParaFileName) {
    // Written back as it was read: an 8-bit file stays 8-bit, byte for byte.
    QByteArray bytes;
    QString why;
    if (!SourceBytesFromText(mSynEditMain->text(), mSourceEncoding, bytes, why)) {
        ShowMessage(QStringLiteral("Save"),
                    QStringLiteral("Cannot save \"%1\": %2.").arg(ParaFileName, why));
        return false;
    }
    QFile file(ParaFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        ShowMessage(
            QStringLiteral("Save"),
            QStringLiteral("Cannot write \"%1\": %2").arg(ParaFileName, file.errorString()));
        return false;
    }
    file.close();
    mCurrentFileName = ParaFileName;
    mSynEditMain->setModified(false);
    ShowModificationInCaption();
    return true;
}

namespace {

// The folder last benchmarked is kept in the user's settings between runs.
QSettings BenchmarkSettings() {
    return QSettings(QStringLiteral("Quorvane"), QStringLiteral("Quorvane"));
}
const QString BenchmarkFolderKey = QStringLiteral("editor/benchmarkFolder");

} // namespace

QString TFormEditorMain::BenchmarkStartFolder() {
    const QString remembered = BenchmarkSettings().value(BenchmarkFolderKey).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    const QString shipped = ShippedWarriorsFolder();
    const QString benchmark = shipped + QStringLiteral("/benchmark");
    return !shipped.isEmpty() && QFileInfo(benchmark).isDir() ? benchmark : shipped;
}

// A warrior compiled for other battle settings is compiled again for these first: the
// battles must fight the warrior the settings make of the source.
bool TFormEditorMain::ReadyForBenchmark() {
    if (mCompileState == ecs_compiled && CompiledForOtherSettings()) {
        Compile(ecr_user);
    }
    if (!HasCompiledWarrior()) {
        ShowMessage(QStringLiteral("Benchmark"),
                    QStringLiteral("Compile the warrior before benchmarking it: %1.")
                        .arg(NotCompiledReason()));
        return false;
    }
    return true;
}

void TFormEditorMain::Benchmark1Click() {
    if (!ReadyForBenchmark()) {
        return;
    }
    // The folder's files show, so that the user sees which warriors are in it.
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Benchmark against the warriors in"),
                                          BenchmarkStartFolder(), QFileDialog::Options());
    if (folder.isEmpty())
        return;
    BenchmarkSettings().setValue(BenchmarkFolderKey, folder);
    StartBenchmark(folder);
}

bool TFormEditorMain::StartBenchmark(const QString& ParaFolder) {
    if (!ReadyForBenchmark()) {
        return false;
    }
    if (mBenchmarkDialog == nullptr)
        mBenchmarkDialog = new TBenchmarkDialog(this);
    if (mBenchmarkDialog->IsRunning()) {
        ShowMessage(QStringLiteral("Benchmark"),
                    QStringLiteral("A benchmark is running; cancel it first."));
        mBenchmarkDialog->show();
        return false;
    }
    // The main window's battle settings when the editor has them, else the standard
    // ones (core 8000, 80000 cycles, 8000 processes, length 100, distance 100, 100
    // rounds).
    const TsimulatorSettings settings =
        mBattleSettings != nullptr ? *mBattleSettings : TsimulatorSettings();
    mBenchmarkDialog->Start(mRedcodeCompiler->Warrior(), DisplayName(), ParaFolder, settings);
    mBenchmarkDialog->show();
    mBenchmarkDialog->raise();
    return true;
}

void TFormEditorMain::Optimize1Click() {
    if (mOptimizeDialog == nullptr)
        mOptimizeDialog = new TOptimizeDialog(*this);
    if (!mOptimizeDialog->IsRunning())
        mOptimizeDialog->Prepare(mBattleSettings != nullptr ? *mBattleSettings
                                                            : TsimulatorSettings(),
                                 BenchmarkStartFolder());
    mOptimizeDialog->show();
    mOptimizeDialog->raise();
}

void TFormEditorMain::ReplaceSourceText(const QString& ParaText) {
    // Scintilla counts in bytes of the document's UTF-8.
    const QByteArray before = mSynEditMain->text().toUtf8();
    const QByteArray after = ParaText.toUtf8();
    const auto continuation = [](const QByteArray& ParaBytes, qsizetype ParaAt) {
        return ParaAt < ParaBytes.size() &&
               (static_cast<unsigned char>(ParaBytes[ParaAt]) & 0xC0) == 0x80;
    };
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    while (prefix > 0 && (continuation(before, prefix) || continuation(after, prefix)))
        --prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    while (suffix > 0 && (continuation(before, before.size() - suffix) ||
                          continuation(after, after.size() - suffix)))
        --suffix;
    if (prefix == before.size() && prefix == after.size())
        return;
    const QByteArray middle = after.mid(prefix, after.size() - prefix - suffix);
    mSynEditMain->beginUndoAction();
    mSynEditMain->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE,
                                static_cast<unsigned long>(prefix),
                                static_cast<long>(before.size() - suffix));
    mSynEditMain->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                                static_cast<uintptr_t>(middle.size()), middle.constData());
    mSynEditMain->endUndoAction();
}

void TFormEditorMain::ForgetLastFolder() {
    LastDialogFolder.clear();
}

QString TFormEditorMain::DialogStartFolder() const {
    if (!mCurrentFileName.isEmpty()) {
        return QFileInfo(mCurrentFileName).absolutePath();
    }
    if (!LastDialogFolder.isEmpty()) {
        return LastDialogFolder;
    }
    return ShippedWarriorsFolder();
}

QString TFormEditorMain::AskFileName(bool ParaForSaving) {
    QFileDialog dialog(this, ParaForSaving ? QStringLiteral("Save") : QStringLiteral("Load"),
                       DialogStartFolder(), FileTypeFilter);
    if (ParaForSaving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(DefaultSuffix);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!mCurrentFileName.isEmpty()) {
        dialog.selectFile(mCurrentFileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    const QString fileName = dialog.selectedFiles().constFirst();
    LastDialogFolder = QFileInfo(fileName).absolutePath();
    return fileName;
}

void TFormEditorMain::Load1Click() {
    if (!ConfirmDiscardChanges()) {
        return;
    }
    const QString fileName = AskFileName(false);
    if (!fileName.isEmpty()) {
        LoadFromFile(fileName);
    }
}

bool TFormEditorMain::Save1Click() {
    if (mCurrentFileName.isEmpty()) {
        return SaveAs1Click();
    }
    return SaveToFile(mCurrentFileName);
}

bool TFormEditorMain::SaveAs1Click() {
    const QString fileName = AskFileName(true);
    return !fileName.isEmpty() && SaveToFile(fileName);
}

void TFormEditorMain::Compile1Click() {
    StartCompile(ecr_user);
}

void TFormEditorMain::CancelCompile1Click() {
    CancelCompile();
}

bool TFormEditorMain::IsModified() const {
    return mSynEditMain != nullptr && mSynEditMain->isModified();
}

bool TFormEditorMain::ConfirmDiscardChanges() {
    if (!IsModified()) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved changes"),
                    QStringLiteral("\"%1\" has changes that are not saved.").arg(DisplayName()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setInformativeText(QStringLiteral("Save them first?"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Save1Click();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

TAssemblerSettings TFormEditorMain::CompileSettings() const {
    const TsimulatorSettings settings =
        mBattleSettings != nullptr ? *mBattleSettings : TsimulatorSettings();
    // A duel is always two warriors; all against all are as many as the list holds,
    // but never fewer than two, so that the first warrior of a list in the making is
    // not assembled for a battle alone.
    const int warriors = settings.BattleType() == sbt_duel ? 2 : std::max(2, mListedWarriors);
    return AssemblerSettingsFor(settings, warriors);
}

bool TFormEditorMain::CompiledForOtherSettings() const {
    const TAssemblerSettings used = mRedcodeCompiler->AssemblerSettings();
    const TAssemblerSettings now = CompileSettings();
    return used.mCoreSize != now.mCoreSize || used.mMaxProcesses != now.mMaxProcesses ||
           used.mMaxCycles != now.mMaxCycles || used.mMaxLength != now.mMaxLength ||
           used.mMinDistance != now.mMinDistance || used.PSpaceSize() != now.PSpaceSize() ||
           used.mRounds != now.mRounds || used.mWarriors != now.mWarriors ||
           used.mIcws88 != now.mIcws88;
}

bool TFormEditorMain::IsCompiling() const {
    return mCompileState == ecs_compiling;
}

bool TFormEditorMain::HasCompiledWarrior() const {
    return mCompileState == ecs_compiled && !CompiledForOtherSettings();
}

QString TFormEditorMain::NotCompiledReason() const {
    switch (mCompileState) {
    case ecs_never:
        return QStringLiteral("it was never compiled");
    case ecs_compiling:
        return QStringLiteral("it is being compiled");
    case ecs_failed:
        return QStringLiteral("its last compile failed: %1").arg(mCompileFailure);
    case ecs_cancelled:
        return QStringLiteral("its last compile was cancelled");
    case ecs_reloaded:
        return QStringLiteral("its source was loaded from a file and not compiled since");
    case ecs_compiled:
        break;
    }
    return CompiledForOtherSettings()
               ? QStringLiteral("it was compiled for other battle settings than those in force")
               : QString();
}

void TFormEditorMain::StartCompile(TCompileReason ParaReason) {
    TRedcodeCompiler job = *mRedcodeCompiler;
    mCompiledSourceText = mSynEditMain->text();
    job.SetInputText(mCompiledSourceText.toLatin1().toStdString());
    job.SetAssemblerSettings(CompileSettings());
    mCompileReason = ParaReason;
    mCompileState = ecs_compiling;
    mChangedSinceCompile = false;
    mCompileTime.start();
    mBackgroundCompile->Start(job);
    mCompileClock->start();
    ShowCompileState();
    emit CompileStateChanged();
}

bool TFormEditorMain::Compile(TCompileReason ParaReason) {
    StartCompile(ParaReason);
    mBackgroundCompile->Wait();
    FinishCompile();
    return HasCompiledWarrior();
}

void TFormEditorMain::FollowBattleChange() {
    if (IsCompiling()) {
        StartCompile(mCompileReason);
    } else if (mCompileState == ecs_compiled && CompiledForOtherSettings()) {
        Compile(ecr_settings);
    }
}

void TFormEditorMain::CancelCompile() {
    if (IsCompiling()) {
        mBackgroundCompile->Cancel();
    }
}

// Takes over the compiler of the compile that ended, with its results.
void TFormEditorMain::FinishCompile() {
    if (!IsCompiling()) {
        return;
    }
    *mRedcodeCompiler = mBackgroundCompile->Result();
    mCompileClock->stop();
    const TRedcodeCompiler& compiler = *mRedcodeCompiler;
    const bool driverFailed = !compiler.Cancelled() && !compiler.FailureText().empty();
    mSynEditMain->markerDeleteAll();
    if (compiler.Cancelled()) {
        mCompileState = ecs_cancelled;
        mSynEditMessage->setText(QStringLiteral("The compile was cancelled.\n"));
    } else if (driverFailed) {
        mCompileState = ecs_failed;
        mCompileFailure = FromAssemblerText(compiler.FailureText());
        mSynEditMessage->setText(QStringLiteral("The compile failed: %1\n").arg(mCompileFailure));
    } else {
        ShowAssemblerResults();
        MarkMessagesInMargin();
        mCompileState = compiler.ProducedWarrior() ? ecs_compiled : ecs_failed;
        mCompileFailure = FirstErrorMessage(mSynEditMessage->text());
    }
    ShowCompileState();
    emit Compiled(HasCompiledWarrior());
    emit CompileStateChanged();
    if (driverFailed && mCompileReason == ecr_user) {
        ShowCompileFailure();
    }
}

// The assembler could not do its work: the user who asked for the compile is told at
// once, with the four traditional lines and then what the driver knows.
void TFormEditorMain::ShowCompileFailure() {
    ShowMessage(
        QStringLiteral("Compile"),
        QStringLiteral("Some kind of problem occured, you'll have to figure it out for now...\n"
                       "Maybe TOLLWICK95.EXE missing ?\nMaybe files in use ?\n"
                       "Good luck with figuring it out ! ;) :)...\n\n") +
            mCompileFailure);
}

// "Compiled", "Modified" (compiled, changed since), "Compiling... 3 s" or "Not
// compiled", with the reason as the panel's tip.
void TFormEditorMain::ShowCompileState() {
    const bool compiling = IsCompiling();
    QString text = QStringLiteral("Not compiled");
    if (compiling) {
        text = QStringLiteral("Compiling\u2026 %1 s").arg(mCompileTime.elapsed() / 1000);
    } else if (HasCompiledWarrior()) {
        text = mChangedSinceCompile ? QStringLiteral("Modified") : QStringLiteral("Compiled");
    }
    mStatusPanel[3]->setText(text);
    mStatusPanel[3]->setToolTip(compiling || HasCompiledWarrior()
                                    ? QString()
                                    : QStringLiteral("Not compiled: ") + NotCompiledReason());
    mCompileProgress->setVisible(compiling);
    mCompileCancel->setVisible(compiling);
    mCancelCompile1->setEnabled(compiling);
}

// Every message that names a line of the source marks it: errors with a red circle,
// warnings with an orange triangle.
void TFormEditorMain::MarkMessagesInMargin() {
    for (int line = 0; line < mSynEditMessage->lines(); ++line) {
        const QString message = mSynEditMessage->text(line);
        const int sourceLine = SourceLineOfMessage(message);
        if (sourceLine > 0 && sourceLine <= mSynEditMain->lines()) {
            mSynEditMain->markerAdd(sourceLine - 1,
                                    IsErrorMessage(message) ? ErrorMarker : WarningMarker);
        }
    }
}

void TFormEditorMain::MessageLineActivated(int ParaMessageLine) {
    const int sourceLine = SourceLineOfMessage(mSynEditMessage->text(ParaMessageLine));
    if (sourceLine <= 0 || sourceLine > mSynEditMain->lines()) {
        return;
    }
    mSynEditMain->setCursorPosition(sourceLine - 1, 0);
    mSynEditMain->ensureLineVisible(sourceLine - 1);
    mSynEditMain->setFocus();
}

// The messages name the source as the user knows it, not the private working file the
// assembler read. A source that did not assemble has no compiled warrior to list.
void TFormEditorMain::ShowAssemblerResults() {
    QString messages = FromAssemblerText(mRedcodeCompiler->ErrorText());
    const QString workingFile = QString::fromStdString(mRedcodeCompiler->InputFilename());
    if (!workingFile.isEmpty()) {
        messages.replace(workingFile, DisplayName());
    }
    mSynEditAssemblyText->setText(FromAssemblerText(mRedcodeCompiler->OutputText()));
    mSynEditMessage->setText(messages);
    mSynEditAssemblyBinary->setText(mRedcodeCompiler->ProducedWarrior()
                                        ? WarriorBinaryListing(mRedcodeCompiler->Warrior())
                                        : QString());
}
