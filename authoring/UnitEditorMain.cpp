#include "authoring/UnitEditorMain.h"

#include "authoring/benchmark_dialog.h"
#include "authoring/optimize_dialog.h"
#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"
#include "authoring/unit_TRedcodeWarrior_version_001.h"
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
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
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
int SourceLineOfMessage(const QString& ParaMessage) {
    static const QRegularExpression pattern(QStringLiteral(":(\\d+): (?:error|warning):"));
    const QRegularExpressionMatch match = pattern.match(ParaMessage);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Line numbers are wide enough for the longest one, and for at least two digits.
void FitLineNumberMargin(QsciScintilla* ParaEditor) {
    const int digits = std::max(2, static_cast<int>(QString::number(ParaEditor->lines()).size()));
    ParaEditor->setMarginWidth(0, QString(digits + 1, QLatin1Char('9')));
}

QsciScintilla* CreateEditorPane(QWidget* ParaParent) {
    auto* editor = new QsciScintilla(ParaParent);
    editor->setUtf8(true);
    editor->setFont(EditorFont());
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

// Source files are UTF-8 on this platform; older 8-bit files still load, read as Latin-1.
QString SourceTextFromBytes(const QByteArray& ParaBytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(ParaBytes);
    return decoder.hasError() ? QString::fromLatin1(ParaBytes) : text;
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
    : QMainWindow(ParaParent), mRedcodeCompiler(std::make_unique<TRedcodeCompiler>()) {
    setWindowTitle(QStringLiteral("Quorvane (Editing warrior 0: unknown)"));
    CreatePanes();
    CreateMenus();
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
    mSynEditMain = CreateEditorPane(panel2);
    mSynEditMain->setContextMenuPolicy(Qt::CustomContextMenu);
    panelLayout->addWidget(mSynEditMain);
    mStatusBar1 = new QStatusBar(panel2);
    mStatusBar1->setSizeGripEnabled(false);
    // The last panel says whether the source is compiled.
    const int panelWidths[4] = {100, 100, 130, 100};
    const QString panelTexts[4] = {QStringLiteral("Y:"), QStringLiteral("X: "),
                                   QStringLiteral("Offset:"), QString()};
    for (int panel = 0; panel < 4; ++panel) {
        mStatusPanel[panel] = new QLabel(panelTexts[panel], mStatusBar1);
        mStatusPanel[panel]->setFixedWidth(panelWidths[panel]);
        mStatusBar1->addWidget(mStatusPanel[panel]);
    }
    panelLayout->addWidget(mStatusBar1);

    mPageControl1 = new QTabWidget(upper);
    mSynEditAssemblyText = CreateEditorPane(mPageControl1);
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
    mSynEditMessage->viewport()->installEventFilter(this);
}

void TFormEditorMain::CreateMenus() {
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    mLoad1 = fileMenu->addAction(QStringLiteral("&Load..."), this, &TFormEditorMain::Load1Click);
    mLoad1->setShortcut(QKeySequence::Open);
    mCompile1 =
        fileMenu->addAction(QStringLiteral("&Compile"), this, &TFormEditorMain::Compile1Click);
    mCompile1->setShortcut(Qt::Key_F9);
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
    mPopupMenu1->addAction(mSave1);
    mPopupMenu1->addAction(mSaveAs1);
    connect(mSynEditMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& where) { mPopupMenu1->popup(mSynEditMain->mapToGlobal(where)); });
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

bool TFormEditorMain::LoadFromFile(const QString& ParaFileName) {
    QFile file(ParaFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("Load"),
                    QStringLiteral("Cannot read \"%1\": %2").arg(ParaFileName, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ShowMessage(QStringLiteral("Load"),
                    QStringLiteral("Cannot read \"%1\": %2").arg(ParaFileName, file.errorString()));
        return false;
    }
    mSynEditMain->setText(SourceTextFromBytes(bytes));
    mCurrentFileName = ParaFileName;
    mSynEditMain->setModified(false);
    ShowModificationInCaption();
    return true;
}

bool TFormEditorMain::SaveToFile(const QString& ParaFileName) {
    QFile file(ParaFileName);
    const QByteArray bytes = mSynEditMain->text().toUtf8();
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

void TFormEditorMain::Benchmark1Click() {
    if (!HasCompiledWarrior()) {
        ShowMessage(QStringLiteral("Benchmark"),
                    QStringLiteral("Compile the warrior before benchmarking it."));
        return;
    }
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Benchmark against the warriors in"), BenchmarkStartFolder());
    if (folder.isEmpty())
        return;
    BenchmarkSettings().setValue(BenchmarkFolderKey, folder);
    StartBenchmark(folder);
}

bool TFormEditorMain::StartBenchmark(const QString& ParaFolder) {
    if (!HasCompiledWarrior()) {
        ShowMessage(QStringLiteral("Benchmark"),
                    QStringLiteral("Compile the warrior before benchmarking it."));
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
    Compile();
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

bool TFormEditorMain::Compile() {
    const bool succeeded = CompileSource();
    mHasCompiledWarrior = succeeded;
    mStatusPanel[3]->setText(succeeded ? QStringLiteral("Compiled")
                                       : QStringLiteral("Not compiled"));
    emit Compiled(succeeded);
    return succeeded;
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

bool TFormEditorMain::CompileSource() {
    mRedcodeCompiler->SetInputText(mSynEditMain->text().toLatin1().toStdString());
    bool compiled = false;
    try {
        compiled = mRedcodeCompiler->Compile();
    } catch (const std::exception& error) {
        // A working file that cannot be written or read: say so rather than end the program.
        ShowMessage(QStringLiteral("Compile"), QStringLiteral("The assembler could not be run: %1")
                                                   .arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
    if (!compiled) {
        // The four traditional lines, then what the driver knows about the failure.
        QString text =
            QStringLiteral("Some kind of problem occured, you'll have to figure it out for now...\n"
                           "Maybe TOLLWICK95.EXE missing ?\nMaybe files in use ?\n"
                           "Good luck with figuring it out ! ;) :)...\n");
        if (!mRedcodeCompiler->FailureText().empty()) {
            text += QLatin1Char('\n') + FromAssemblerText(mRedcodeCompiler->FailureText());
        }
        ShowMessage(QStringLiteral("Compile"), text);
        return false;
    }
    ShowAssemblerResults();
    return mRedcodeCompiler->ProducedWarrior();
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
