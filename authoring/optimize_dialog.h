#pragma once

// The editor's optimisation: the source's EQU constants that the user ticks are
// varied over their ranges, and every candidate fights the warriors of a folder on
// worker threads (racing when there are more than the budget), while the window
// shows the progress and the best so far. The result is a plot of the score over
// the values, the best candidates in a table, and "Use this value", which writes the
// chosen values into the source as one step that Undo takes back.

#include "authoring/optimize_plot.h"
#include "battle/optimizer_candidates.h"
#include "battle/optimizer_search.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TFormEditorMain;
class TOptimizePlot;

class TOptimizeDialog : public QDialog {
    Q_OBJECT

public:
    // Works on ParaEditor's source; a child window of the editor.
    explicit TOptimizeDialog(TFormEditorMain& ParaEditor);
    // Cancels an optimisation under way and waits for its workers.
    ~TOptimizeDialog() override;

    // Lists the constants of the editor's source as it is now, with ranges around
    // their values, and takes the battle settings and the folder to fight.
    void Prepare(const TsimulatorSettings& ParaSettings, const QString& ParaFolder);
    // Starts with the ticked constants and their ranges. False, with the reason in
    // the status line, when there is nothing to start or it runs already.
    bool Start();
    // Asks the workers to stop; the best so far stays, marked as such.
    void Cancel();
    bool IsRunning() const { return mWorker.joinable() && !mFinished; }
    // Writes the chosen candidate's values into the editor's source as one undoable
    // step. False, with the reason in the status line, when there is none or the
    // source no longer defines the constants.
    bool UseChosenValues();
    std::optional<std::size_t> ChosenCandidate() const { return mChosen; }

    // The constants: a tick to vary, name, value as written, from, to, step.
    QTableWidget* ConstantTable() const { return mConstantTable; }
    QLineEdit* FolderEdit() const { return mFolderEdit; }
    // The seed of the placements: a number gives the same battles again; empty draws a
    // fresh one, which the field shows once the run starts.
    QLineEdit* SeedEdit() const { return mSeedEdit; }
    QSpinBox* RoundsBox() const { return mRoundsBox; }
    QSpinBox* BudgetBox() const { return mBudgetBox; }
    QPushButton* StartButton() const { return mStartButton; }
    QPushButton* CancelButton() const { return mCancelButton; }
    QPushButton* UseButton() const { return mUseButton; }
    QProgressBar* ProgressBar() const { return mProgressBar; }
    QLabel* StatusLabel() const { return mStatusLabel; }
    QLabel* ChosenLabel() const { return mChosenLabel; }
    TOptimizePlot* Plot() const { return mPlot; }
    // The best candidates: rank, one column per constant, score, standard error,
    // wins, losses, ties, rounds.
    QTableWidget* TopTable() const { return mTopTable; }

signals:
    // The optimisation has ended: finished, cancelled or refused.
    void Finished();

protected:
    void closeEvent(QCloseEvent* ParaEvent) override;

private:
    // What the workers hand to the window at the end.
    struct TOutcome {
        std::vector<TOptimizerCandidate> mCandidates;
        std::vector<TCandidateStanding> mStandings;
        std::vector<std::size_t> mRanking;
        std::size_t mStages = 0;
        std::size_t mStagesDone = 0;
        std::size_t mOpponents = 0;
        bool mInterrupted = false;
        QString mError;
    };

    QWidget* CreateSettingsPart();
    QWidget* CreateResultPart();
    // Forgets the last run's results: plot, top table and chosen values.
    void ClearOutcome();
    std::optional<std::vector<TVaryRange>> TickedRanges();
    void Run(std::string ParaName, std::string ParaSource, std::string ParaFolder,
             std::vector<TVaryRange> ParaRanges, TsimulatorSettings ParaSettings,
             std::int32_t ParaBudget, std::uint64_t ParaSeed);
    void ShowProgress(const QString& ParaText, int ParaPerMille);
    void ShowOutcome(const TOutcome& ParaOutcome);
    // The candidates fought so far, while the race runs.
    void ShowCandidates(std::vector<TOptimizePlotPoint> ParaPoints);
    void PlotCandidates(std::vector<TOptimizePlotPoint> ParaPoints);
    void ShowFailure(const QString& ParaText);
    void Choose(std::size_t ParaCandidate);
    void EndRun();

    TFormEditorMain& mEditor;
    TsimulatorSettings mSettings;
    std::vector<TVaryRange> mRanges; // of the run shown
    TOutcome mOutcome;
    std::optional<std::size_t> mChosen;

    QTableWidget* mConstantTable = nullptr;
    QLineEdit* mFolderEdit = nullptr;
    QLineEdit* mSeedEdit = nullptr;
    QSpinBox* mRoundsBox = nullptr;
    QSpinBox* mBudgetBox = nullptr;
    QPushButton* mStartButton = nullptr;
    QPushButton* mCancelButton = nullptr;
    QPushButton* mUseButton = nullptr;
    QProgressBar* mProgressBar = nullptr;
    QLabel* mStatusLabel = nullptr;
    QLabel* mChosenLabel = nullptr;
    TOptimizePlot* mPlot = nullptr;
    QTableWidget* mTopTable = nullptr;

    std::atomic<bool> mCancel{false};
    bool mFinished = true;
    std::thread mWorker;
};
