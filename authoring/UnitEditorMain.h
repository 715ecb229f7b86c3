#pragma once

// The warrior editor: the Redcode source, the assembler's listing, a listing of the
// compiled warrior as read back from the binary file, and the assembler's messages.
// Each warrior of the main window's list owns one; closing it only hides it, so its
// text and compiled warrior live as long as the warrior.

#include "assembler/assembler_settings.h"

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QsciScintilla;
class TBackgroundCompile;
class TRedcodeCompiler;
class TRedcodeWarrior;
class TBenchmarkDialog;
class TOptimizeDialog;
class TsimulatorSettings;

// How a source file was read, so that it is written back the same way.
struct TSourceEncoding {
    // Read as 8-bit Latin-1 text (it was no UTF-8): saved so, byte for byte.
    bool mLatin1 = false;
    // UTF-8 that began with a byte order mark: saved with it again.
    bool mByteOrderMark = false;
};

class TFormEditorMain : public QMainWindow {
    Q_OBJECT

public:
    // Who asked for a compile: the user sees a message box when the assembler cannot
    // be run; a recompile for new battle settings reports in the messages pane only.
    enum TCompileReason { ecr_user, ecr_settings };
    // The margin markers of the last compile's messages, on the source pane.
    static constexpr int ErrorMarker = 0;
    static constexpr int WarningMarker = 1;

    explicit TFormEditorMain(QWidget* ParaParent = nullptr);
    ~TFormEditorMain() override;

    TRedcodeCompiler& RedcodeCompiler() { return *mRedcodeCompiler; }
    const TRedcodeCompiler& RedcodeCompiler() const { return *mRedcodeCompiler; }

    QsciScintilla* SynEditMain() const { return mSynEditMain; }
    QsciScintilla* SynEditAssemblyText() const { return mSynEditAssemblyText; }
    QsciScintilla* SynEditAssemblyBinary() const { return mSynEditAssemblyBinary; }
    QsciScintilla* SynEditMessage() const { return mSynEditMessage; }
    QLabel* StatusPanel(int ParaIndex) const { return mStatusPanel[ParaIndex]; }
    QAction* LoadAction() const { return mLoad1; }
    QAction* CompileAction() const { return mCompile1; }
    QAction* SaveAction() const { return mSave1; }
    QAction* SaveAsAction() const { return mSaveAs1; }
    QAction* CancelCompileAction() const { return mCancelCompile1; }
    QPushButton* CompileCancelButton() const { return mCompileCancel; }
    QProgressBar* CompileProgress() const { return mCompileProgress; }
    QAction* BenchmarkAction() const { return mBenchmark1; }
    QAction* OptimizeAction() const { return mOptimize1; }
    QAction* ZoomInAction() const { return mZoomIn; }
    QAction* ZoomOutAction() const { return mZoomOut; }
    QAction* ZoomResetAction() const { return mZoomReset; }

    // Caret line, column and offset in the whole text, in the status bar.
    void DisplayCarretPositionText();

    // Reads a source file into the source pane; false, with a message shown and the
    // pane unchanged, when the file cannot be read or is not text (NUL bytes, control
    // characters). The warrior counts as not compiled until the new source is.
    // With ParaWhy the reason goes there instead of into a message.
    bool LoadFromFile(const QString& ParaFileName, QString* ParaWhy = nullptr);
    // Writes the source pane to a file in the encoding its file was read in (UTF-8 for
    // a new source); false, with a message shown, on failure or when a character
    // cannot be written in that encoding (the message names its line).
    bool SaveToFile(const QString& ParaFileName);
    // Compiles the source pane for the battle settings in force and fills the result
    // panes, waiting for the end (for scripted use; the window's commands use
    // StartCompile). False when the source did not assemble (the messages pane says
    // why) or the assembler could not be run (a message box says why when the user
    // asked); the warrior then counts as not compiled.
    bool Compile(TCompileReason ParaReason = ecr_user);
    // Starts compiling the source pane and returns at once; the window stays usable,
    // shows the compile's progress and offers Cancel. Compiled follows at the end. A
    // compile still running is replaced.
    void StartCompile(TCompileReason ParaReason = ecr_user);
    // Stops a running compile; the warrior counts as not compiled.
    void CancelCompile();
    bool IsCompiling() const;

    // True only while the source's last compile produced a warrior, for the battle
    // settings in force; a failed compile, a new file or other settings clear it, so
    // the main window can refuse to start stale code.
    bool HasCompiledWarrior() const;
    // Why HasCompiledWarrior is false ("it was never compiled", "its last compile
    // failed: ..."), to finish a sentence about the warrior; empty when it is true.
    QString NotCompiledReason() const;
    // True when the last compile was for other battle settings than those in force.
    bool CompiledForOtherSettings() const;
    // What the next compile tells the assembler about the battle.
    TAssemblerSettings CompileSettings() const;
    // How many warriors the list holds; in a battle of all against all the assembler's
    // WARRIORS follows it.
    void SetListedWarriors(int ParaCount) { mListedWarriors = ParaCount; }
    // The battle the warrior is assembled for has changed (the list's count): a compile
    // that runs starts over, and a warrior compiled for the old battle is compiled again
    // at once. It compiled before, so that is quick, and the list is right again before
    // anything can start a battle.
    void FollowBattleChange();
    // True when the source has changed since it was loaded or saved.
    bool IsModified() const;
    // Asks Save / Discard / Cancel when the source has unsaved changes; false when the
    // user cancels (the caller then keeps everything as it is).
    bool ConfirmDiscardChanges();
    // The name messages and the caption use while the source has no file of its own.
    void SetUntitledName(const QString& ParaName) { mUntitledName = ParaName; }
    // The source's file name without its folder, or the untitled name.
    QString DisplayName() const;
    // The caption as the desktop shows it: the window title, with " *" while the source
    // has unsaved changes.
    QString ShownCaption() const;
    // Where the Load and Save dialogs open: the current file's folder, else the folder
    // last used in any editor, else the shipped warriors.
    QString DialogStartFolder() const;

    // The battle settings every compile and benchmark uses (not owned; the main
    // window's). Without them both use the standard settings.
    void SetBattleSettings(const TsimulatorSettings* ParaSettings) {
        mBattleSettings = ParaSettings;
    }
    // Benchmarks the compiled warrior against the warriors in ParaFolder, in the
    // benchmark window; false, with a message shown, when nothing is compiled.
    bool StartBenchmark(const QString& ParaFolder);
    // The benchmark window, once a benchmark has been started.
    TBenchmarkDialog* BenchmarkDialog() const { return mBenchmarkDialog; }
    // Where the Benchmark folder dialog opens: the folder last benchmarked, else the
    // shipped benchmark folder.
    static QString BenchmarkStartFolder();
    // The optimisation window, once it has been opened.
    TOptimizeDialog* OptimizeDialog() const { return mOptimizeDialog; }
    // Replaces the source pane's text by ParaText as one step that Undo takes back,
    // rewriting only the stretch from the first to the last difference.
    void ReplaceSourceText(const QString& ParaText);

    // The file the dialogs start at: the last one loaded or saved.
    const QString& CurrentFileName() const { return mCurrentFileName; }

    // The file-type filter of the Load and Save dialogs.
    static const QString FileTypeFilter;
    // The suffix Save adds to a name typed without one.
    static const QString DefaultSuffix;
    // Forgets the folder last used, so the next dialog opens at the shipped warriors.
    static void ForgetLastFolder();

signals:
    // The window is being closed (it hides); the main window refreshes its list.
    void Closing();
    // A compile has ended; the main window refreshes the warrior's row.
    void Compiled(bool ParaSucceeded);
    // Whether the warrior counts as compiled may have changed: a compile started or
    // ended, or a new file was loaded.
    void CompileStateChanged();

public slots:
    void Load1Click();
    // Saves to the current file; asks for a name when the source has none. False when
    // nothing was saved.
    bool Save1Click();
    // Asks for a file name and saves there; false when cancelled or not saved.
    bool SaveAs1Click();
    void Compile1Click();
    void CancelCompile1Click();
    // Asks for a folder and benchmarks the compiled warrior against it.
    void Benchmark1Click();
    // Opens the optimisation window on the source's constants.
    void Optimize1Click();
    // A line of the messages pane was chosen: when it names a source line, the caret
    // goes there.
    void MessageLineActivated(int ParaMessageLine);
    void ZoomInClick();
    void ZoomOutClick();
    void ZoomResetClick();

protected:
    void showEvent(QShowEvent* ParaEvent) override;
    void closeEvent(QCloseEvent* ParaEvent) override;
    void changeEvent(QEvent* ParaEvent) override;
    bool eventFilter(QObject* ParaWatched, QEvent* ParaEvent) override;

private:
    void CreatePanes();
    void CreateMenus();
    void CreateCompileProgress();
    // Undo, Redo, Cut, Copy, Paste, Select All, Find and Replace, in the Edit menu and
    // the source pane's context menu.
    void CreateEditMenu();
    void ShowMessage(const QString& ParaTitle, const QString& ParaText);
    void FinishCompile();
    void ShowCompileFailure();
    void ShowAssemblerResults();
    void MarkMessagesInMargin();
    void ShowCompileState();
    void ShowModificationInCaption();
    QString AskFileName(bool ParaForSaving);
    bool ReadyForBenchmark();
    QList<QsciScintilla*> Panes() const;

    // How far the source is from a warrior the battle can use.
    enum TCompileState {
        ecs_never,     // never compiled
        ecs_compiling, // a compile runs
        ecs_compiled,  // the last compile produced a warrior
        ecs_failed,    // the last compile produced none
        ecs_cancelled, // the last compile was cancelled
        ecs_reloaded,  // a file was loaded after the last compile
    };

    std::unique_ptr<TRedcodeCompiler> mRedcodeCompiler;
    TBackgroundCompile* mBackgroundCompile = nullptr;
    TCompileState mCompileState = ecs_never;
    TCompileReason mCompileReason = ecr_user;
    QString mCompileFailure;
    bool mChangedSinceCompile = false;
    int mListedWarriors = 1;
    QElapsedTimer mCompileTime;
    QTimer* mCompileClock = nullptr;
    QProgressBar* mCompileProgress = nullptr;
    QPushButton* mCompileCancel = nullptr;
    QAction* mCancelCompile1 = nullptr;
    QsciScintilla* mSynEditMain = nullptr;
    QsciScintilla* mSynEditAssemblyText = nullptr;
    QsciScintilla* mSynEditAssemblyBinary = nullptr;
    QsciScintilla* mSynEditMessage = nullptr;
    QTabWidget* mPageControl1 = nullptr;
    QStatusBar* mStatusBar1 = nullptr;
    QLabel* mStatusPanel[4] = {};
    QAction* mLoad1 = nullptr;
    QAction* mCompile1 = nullptr;
    QAction* mSave1 = nullptr;
    QAction* mSaveAs1 = nullptr;
    QAction* mBenchmark1 = nullptr;
    QAction* mOptimize1 = nullptr;
    TOptimizeDialog* mOptimizeDialog = nullptr;
    const TsimulatorSettings* mBattleSettings = nullptr;
    TBenchmarkDialog* mBenchmarkDialog = nullptr;
    QAction* mZoomIn = nullptr;
    QAction* mZoomOut = nullptr;
    QAction* mZoomReset = nullptr;
    QMenu* mPopupMenu1 = nullptr;
    QList<QAction*> mEditActions;
    class TFindReplaceDialog* mFindReplaceDialog = nullptr;
    // The source as the last compile read it.
    QString mCompiledSourceText;
    QString mCurrentFileName;
    TSourceEncoding mSourceEncoding;
    QString mUntitledName = QStringLiteral("untitled");
};

// The listing of a compiled warrior as the Binary page shows it.
QString WarriorBinaryListing(const TRedcodeWarrior& ParaWarrior);

// The folder of the warriors that ship with Quorvane: beside the program (in the build
// tree), else where an installation puts them relative to the program, else in the
// source tree it was built from; empty when none exists.
QString ShippedWarriorsFolder();
