#pragma once

// The editor's benchmark: its compiled warrior fights each warrior of a folder in a
// battle of its own, on worker threads, while the window stays responsive. Each
// battle's row appears as it ends; the columns sort by a click on their header.
// Cancel stops the battles under way and keeps the rows of those that ended, with
// their average, marked as partial. A seed typed in the window replays the same
// placements; without one a fresh seed is drawn and shown.

#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <thread>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TRedcodeWarrior;

class TBenchmarkDialog : public QDialog {
    Q_OBJECT

public:
    explicit TBenchmarkDialog(QWidget* ParaParent = nullptr);
    // Cancels a benchmark under way and waits for its workers.
    ~TBenchmarkDialog() override;

    // Starts benchmarking ParaWarrior (shown as ParaName) against the warriors in
    // ParaFolder with ParaSettings. Refused (false) while another benchmark runs.
    bool Start(const TRedcodeWarrior& ParaWarrior, const QString& ParaName,
               const QString& ParaFolder, const TsimulatorSettings& ParaSettings);
    // Asks the workers to stop; the rows of the battles that ended stay.
    void Cancel();
    bool IsRunning() const { return mWorker.joinable() && !mFinished; }

    QProgressBar* ProgressBar() const { return mProgressBar; }
    QLabel* StatusLabel() const { return mStatusLabel; }
    QLabel* AverageLabel() const { return mAverageLabel; }
    QTableWidget* ResultTable() const { return mResultTable; }
    QPushButton* CancelButton() const { return mCancelButton; }
    // The seed of the placements: a number gives the same battles again; empty draws a
    // fresh one, which the field shows once the benchmark starts.
    QLineEdit* SeedEdit() const { return mSeedEdit; }

signals:
    // The benchmark has ended: finished, cancelled or refused.
    void Finished();

protected:
    void closeEvent(QCloseEvent* ParaEvent) override;

private:
    struct TRow {
        QString mName;
        QString mAuthor;
        int mWins = 0;
        int mLosses = 0;
        int mTies = 0;
        double mScore = 0.0;
    };

    void ShowTotal(int ParaBattles);
    void AddRow(const TRow& ParaRow);
    void ShowDone(int ParaRounds, const QString& ParaSkipped);
    void ShowCancelled(const QString& ParaSkipped);
    void ShowFailure(const QString& ParaText);
    void ShowAverage(bool ParaPartial);
    void FitTextColumns();
    void EndRun();

    QLabel* mStatusLabel = nullptr;
    QProgressBar* mProgressBar = nullptr;
    QTableWidget* mResultTable = nullptr;
    QLabel* mAverageLabel = nullptr;
    QPushButton* mCancelButton = nullptr;
    QLineEdit* mSeedEdit = nullptr;
    QDialogButtonBox* mButtons = nullptr;
    double mScoreSum = 0.0;
    int mBattlesDone = 0;
    std::atomic<bool> mCancel{false};
    bool mFinished = true;
    std::thread mWorker;
};
