#include "authoring/benchmark_dialog.h"

#include "battle/battle_runner.h"
#include "battle/battle_tournament.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

namespace {

enum EResultColumn { rcName, rcAuthor, rcWins, rcLosses, rcTies, rcScore, rcColumnCount };

// The benched warrior first, then every warrior of the folder that loads; what did
// not load is described in ParaSkipped.
std::vector<TLoadedWarrior> LoadBenchRoster(const TRedcodeWarrior& ParaWarrior,
                                            const std::string& ParaName,
                                            const std::string& ParaFolder,
                                            const TsimulatorSettings& ParaSettings,
                                            std::string& ParaSkipped) {
    std::vector<TLoadedWarrior> roster(1);
    roster[0].mFile = ParaName;
    roster[0].mWarrior = ParaWarrior;
    std::ostringstream skipped;
    const TAssemblerSettings assemblerSettings = AssemblerSettingsFor(ParaSettings, 2);
    for (const std::string& file : ExpandWarriorSet({ParaFolder}, skipped)) {
        TLoadedWarrior warrior;
        std::string error;
        if (LoadBattleWarrior(file, assemblerSettings, warrior, error))
            roster.push_back(std::move(warrior));
        else
            skipped << error << '\n';
    }
    ParaSkipped = skipped.str();
    return roster;
}

QTableWidgetItem* NumberItem(const QString& ParaText) {
    auto* item = new QTableWidgetItem(ParaText);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TBenchmarkDialog::TBenchmarkDialog(QWidget* ParaParent) : QDialog(ParaParent) {
    setWindowTitle(QStringLiteral("Benchmark"));
    setModal(false);
    mStatusLabel = new QLabel(this);
    mStatusLabel->setWordWrap(true);
    mProgressBar = new QProgressBar(this);
    mResultTable = new QTableWidget(0, rcColumnCount, this);
    mResultTable->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Author"),
                                             QStringLiteral("Wins"), QStringLiteral("Losses"),
                                             QStringLiteral("Ties"), QStringLiteral("Score")});
    mResultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mResultTable->verticalHeader()->hide();
    mResultTable->horizontalHeader()->setStretchLastSection(true);
    mAverageLabel = new QLabel(this);
    mButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    mCancelButton = mButtons->addButton(QDialogButtonBox::Cancel);
    connect(mCancelButton, &QPushButton::clicked, this, &TBenchmarkDialog::Cancel);
    connect(mButtons, &QDialogButtonBox::rejected, this, [this] {
        if (!IsRunning())
            close();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mStatusLabel);
    layout->addWidget(mProgressBar);
    layout->addWidget(mResultTable, 1);
    layout->addWidget(mAverageLabel);
    layout->addWidget(mButtons);
    resize(640, 420);
}

TBenchmarkDialog::~TBenchmarkDialog() {
    mCancel = true;
    if (mWorker.joinable())
        mWorker.join();
}

bool TBenchmarkDialog::Start(const TRedcodeWarrior& ParaWarrior, const QString& ParaName,
                             const QString& ParaFolder, const TsimulatorSettings& ParaSettings) {
    if (IsRunning())
        return false;
    if (mWorker.joinable())
        mWorker.join();
    mCancel = false;
    mFinished = false;
    mResultTable->setRowCount(0);
    mAverageLabel->clear();
    mProgressBar->setRange(0, 0); // busy until the folder is loaded
    mCancelButton->setEnabled(true);
    mStatusLabel->setText(QStringLiteral("Benchmarking %1 against %2 ...")
                              .arg(ParaName, QDir::toNativeSeparators(ParaFolder)));
    const auto jobs = static_cast<std::int32_t>(std::max(std::thread::hardware_concurrency(), 1u));
    mWorker = std::thread([this, warrior = ParaWarrior, name = ParaName.toStdString(),
                           folder = QDir(ParaFolder).absolutePath().toStdString(),
                           settings = ParaSettings, jobs]() {
        std::string skipped;
        const std::vector<TLoadedWarrior> roster =
            LoadBenchRoster(warrior, name, folder, settings, skipped);
        if (roster.size() < 2) {
            const QString text = QStringLiteral("The folder holds no warrior that loads.\n") +
                                 QString::fromStdString(skipped);
            QMetaObject::invokeMethod(this, [this, text] { ShowFailure(text); });
            return;
        }
        std::vector<TBattlePairing> pairings;
        for (std::size_t opponent = 1; opponent < roster.size(); ++opponent)
            pairings.push_back({0, opponent});
        const int total = static_cast<int>(pairings.size());
        QMetaObject::invokeMethod(this, [this, total] { ShowTotal(total); });
        const auto progress = [this](std::size_t ParaDone) {
            const int done = static_cast<int>(ParaDone);
            QMetaObject::invokeMethod(this, [this, done] { ShowProgress(done); });
        };
        TBattleSetup setup;
        setup.mSettings = settings;
        setup.mAssemblerSettings = AssemblerSettingsFor(settings, 2);
        setup.mSeed = FreshBattleSeed();
        TThreadBattleExecutor executor(jobs);
        std::vector<TPairBattleResult> results;
        std::string error;
        const TPairResultSink collect = [&](std::size_t ParaDone,
                                            const TPairBattleResult& ParaResult) {
            results.push_back(ParaResult);
            progress(ParaDone + 1);
        };
        if (!RunPairBattles(setup, roster, pairings, executor, collect, error, &mCancel)) {
            const QString text = QString::fromStdString(error);
            QMetaObject::invokeMethod(this, [this, text] { ShowFailure(text); });
            return;
        }
        TTournamentResult tournament =
            CollectTournament(true, settings.MaxRounds(), roster, pairings, results);
        QMetaObject::invokeMethod(
            this, [this, tournament = std::move(tournament),
                   text = QString::fromStdString(skipped)] { ShowResult(tournament, text); });
    });
    return true;
}

void TBenchmarkDialog::Cancel() {
    if (!IsRunning())
        return;
    mCancel = true;
    mCancelButton->setEnabled(false);
    mStatusLabel->setText(QStringLiteral("Cancelling ..."));
}

void TBenchmarkDialog::closeEvent(QCloseEvent* ParaEvent) {
    // Closing the window while it runs cancels the benchmark.
    Cancel();
    QDialog::closeEvent(ParaEvent);
}

void TBenchmarkDialog::ShowTotal(int ParaBattles) {
    mProgressBar->setRange(0, ParaBattles);
    mProgressBar->setValue(0);
}

void TBenchmarkDialog::ShowProgress(int ParaBattlesDone) {
    mProgressBar->setValue(std::max(mProgressBar->value(), ParaBattlesDone));
}

void TBenchmarkDialog::ShowResult(const TTournamentResult& ParaResult, const QString& ParaSkipped) {
    for (const TTournamentBattle& battle : ParaResult.mBattles) {
        const TTournamentWarrior& opponent = ParaResult.mWarriors[battle.mSecond];
        const int row = mResultTable->rowCount();
        mResultTable->insertRow(row);
        mResultTable->setItem(row, rcName,
                              new QTableWidgetItem(QString::fromStdString(opponent.mName)));
        mResultTable->setItem(row, rcAuthor,
                              new QTableWidgetItem(QString::fromStdString(opponent.mAuthor)));
        mResultTable->setItem(row, rcWins, NumberItem(QString::number(battle.mFirstWins)));
        mResultTable->setItem(row, rcLosses, NumberItem(QString::number(battle.mSecondWins)));
        mResultTable->setItem(row, rcTies, NumberItem(QString::number(battle.mTies)));
        mResultTable->setItem(row, rcScore,
                              NumberItem(QString::number(battle.mFirstScore, 'f', 2)));
    }
    mResultTable->resizeColumnsToContents();
    mAverageLabel->setText(
        QStringLiteral("Average score: %1").arg(ParaResult.mWarriors[0].AverageScore(), 0, 'f', 2));
    mProgressBar->setValue(mProgressBar->maximum());
    QString status = QStringLiteral("Done: %1 battles of %2 rounds.")
                         .arg(ParaResult.mBattles.size())
                         .arg(ParaResult.mRounds);
    if (!ParaSkipped.isEmpty())
        status += QStringLiteral("\nLeft out:\n") + ParaSkipped.trimmed();
    mStatusLabel->setText(status);
    EndRun();
}

void TBenchmarkDialog::ShowFailure(const QString& ParaText) {
    if (mProgressBar->maximum() == 0)
        mProgressBar->setRange(0, 1);
    mStatusLabel->setText(ParaText.trimmed());
    EndRun();
}

void TBenchmarkDialog::EndRun() {
    mFinished = true;
    mCancelButton->setEnabled(false);
    if (mWorker.joinable())
        mWorker.join();
    emit Finished();
}
