/*
 * Benchmarks one warrior against every warrior of a folder that loads. Start resets the window,
 * settles the seed and hands copies of everything it needs to one worker thread, which loads the
 * roster, pairs the benched warrior with each opponent and runs the battles through
 * RunPairBattles. The worker never touches a widget: every result reaches the dialog through
 * QMetaObject::invokeMethod, so AddRow and the Show methods, and the sum and count they keep, run
 * only on the dialog's thread. Each run ends in exactly one of ShowDone, ShowCancelled or
 * ShowFailure, and each of them calls EndRun, which joins the worker and emits Finished. mCancel
 * is the one value both threads share.
 */
#include "authoring/benchmark_dialog.h"

#include "assembler/assembler_messages.h"
#include "battle/battle_loading.h"
#include "battle/battle_runner.h"
#include "battle/battle_tournament.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

namespace {

// The order matches the header labels set in the constructor, and rcColumnCount gives the table
// its column count.
enum EResultColumn { rcName, rcAuthor, rcWins, rcLosses, rcTies, rcScore, rcColumnCount };

// Wide enough for the names and authors of published warriors before the user
// widens them; the columns grow to their longest text at the end.
constexpr int TextColumnWidth = 220;

// The benched warrior first, then every warrior of the folder that loads; what did
// not load is described in ParaSkipped.
std::vector<TLoadedWarrior> LoadBenchRoster(const TRedcodeWarrior& ParaWarrior,
                                            const std::string& ParaName,
                                            const std::string& ParaFolder,
                                            const TAssemblerSettings& ParaSettings,
                                            std::string& ParaSkipped) {
    // Slot 0 holds the benched warrior, so every pairing is {0, k}, and a roster of size 1 means
    // that no opponent loaded.
    std::vector<TLoadedWarrior> roster(1);
    roster[0].mFile = ParaName;
    roster[0].mWarrior = ParaWarrior;
    std::ostringstream skipped;
    // The same stream goes to ExpandWarriorSet, so whatever it writes there joins the load
    // failures in ParaSkipped.
    for (const std::string& file : ExpandWarriorSet({ParaFolder}, skipped)) {
        TLoadedWarrior warrior;
        std::string error;
        if (LoadBattleWarrior(file, ParaSettings, warrior, error)) {
            roster.push_back(std::move(warrior));
            continue;
        }
        skipped << error;
        // The assembler's first error says why a source was left out, where the
        // loader's own line only says that it was.
        const auto firstError = std::find_if(warrior.mMessages.begin(), warrior.mMessages.end(),
                                             [](const TAssemblerMessage& ParaMessage) {
                                                 return ParaMessage.mSeverity == ams_error;
                                             });
        if (firstError != warrior.mMessages.end()) {
            skipped << " (";
            if (firstError->mLine > 0)
                skipped << "line " << firstError->mLine << ": ";
            skipped << firstError->mText << ')';
        }
        skipped << '\n';
    }
    ParaSkipped = skipped.str();
    return roster;
}

// A cell that shows ParaText and sorts by ParaValue, so that 83.33 comes before
// 100.00 and 9 before 10.
class TNumberItem : public QTableWidgetItem {
public:
    // The value goes under Qt::UserRole and operator< compares only that, so the text can carry
    // rounding such as "83.33" while the sort uses the double.
    TNumberItem(double ParaValue, const QString& ParaText) : QTableWidgetItem(ParaText) {
        setData(Qt::UserRole, ParaValue);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem& ParaOther) const override {
        return data(Qt::UserRole).toDouble() < ParaOther.data(Qt::UserRole).toDouble();
    }
};

} // namespace

TBenchmarkDialog::TBenchmarkDialog(QWidget* ParaParent) : QDialog(ParaParent) {
    setWindowTitle(QStringLiteral("Benchmark"));
    setModal(false);
    setSizeGripEnabled(true);
    mStatusLabel = new QLabel(this);
    mStatusLabel->setWordWrap(true);
    mProgressBar = new QProgressBar(this);
    mResultTable = new QTableWidget(0, rcColumnCount, this);
    mResultTable->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Author"),
                                             QStringLiteral("Wins"), QStringLiteral("Losses"),
                                             QStringLiteral("Ties"), QStringLiteral("Score")});
    mResultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mResultTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mResultTable->verticalHeader()->hide();
    QHeaderView* header = mResultTable->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The score takes what the window gives beyond the columns' own widths.
    header->setStretchLastSection(true);
    header->resizeSection(rcName, TextColumnWidth);
    header->resizeSection(rcAuthor, TextColumnWidth);
    // The numbers need no more room than their header or a score such as 266.67.
    const QFontMetrics metrics(mResultTable->font());
    for (const int column : {rcWins, rcLosses, rcTies, rcScore})
        header->resizeSection(column, metrics.horizontalAdvance(QStringLiteral("Losses")) + 32);
    mResultTable->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);
    // Rows stay in the folder's order until a header is clicked.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts by the indicator's section, so the indicator is cleared to -1 first;
    // otherwise rows would be ordered by the first column from the start.
    mResultTable->setSortingEnabled(true);
    mAverageLabel = new QLabel(this);
    mSeedEdit = new QLineEdit(this);
    mSeedEdit->setObjectName(QStringLiteral("BenchmarkSeed"));
    mSeedEdit->setPlaceholderText(QStringLiteral("fresh"));
    mSeedEdit->setToolTip(QStringLiteral("The seed of the warriors' placements: the same seed "
                                         "gives the same battles; empty draws a fresh one"));
    mButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Cancel button stops the run; it does not close the window.
    mCancelButton = mButtons->addButton(QDialogButtonBox::Cancel);
    connect(mCancelButton, &QPushButton::clicked, this, &TBenchmarkDialog::Cancel);
    // Cancel also carries the reject role, so its click arrives here too. The run still counts as
    // running at that moment, so the window stays open. While a run goes on, Close does nothing.
    connect(mButtons, &QDialogButtonBox::rejected, this, [this] {
        if (!IsRunning())
            close();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mStatusLabel);
    layout->addWidget(mProgressBar);
    layout->addWidget(mResultTable, 1);
    layout->addWidget(mAverageLabel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Seed:"), this));
    bottom->addWidget(mSeedEdit);
    bottom->addWidget(mButtons, 1);
    layout->addLayout(bottom);
    resize(840, 480);
}

// Posted calls the worker leaves behind are dropped by Qt when the dialog is destroyed, so only
// the join matters here.
TBenchmarkDialog::~TBenchmarkDialog() {
    mCancel = true;
    if (mWorker.joinable())
        mWorker.join();
}

bool TBenchmarkDialog::Start(const TRedcodeWarrior& ParaWarrior, const QString& ParaName,
                             const QString& ParaFolder, const TsimulatorSettings& ParaSettings) {
    // The earlier run's worker is still joinable and mFinished is still false, so a second Start
    // is turned away.
    if (IsRunning())
        return false;
    // A std::thread that is still joinable must not be assigned over, or std::terminate is called;
    // EndRun normally joins it already.
    if (mWorker.joinable())
        mWorker.join();
    mCancel = false;
    mFinished = false;
    mResultTable->setRowCount(0);
    mScoreSum = 0.0;
    mBattlesDone = 0;
    mAverageLabel->clear();
    mProgressBar->setRange(0, 0); // busy until the folder is loaded
    mCancelButton->setEnabled(true);
    mStatusLabel->setText(QStringLiteral("Benchmarking %1 against %2 ...")
                              .arg(ParaName, QDir::toNativeSeparators(ParaFolder)));
    TBattleSetup setup;
    setup.mSettings = ParaSettings;
    setup.mAssemblerSettings = AssemblerSettingsFor(ParaSettings, 2);
    // A seed typed is used as it is; anything else is replaced by a fresh one, shown.
    bool typed = false;
    // For example " 42 " gives 42. "abc", an empty field or a negative number leave typed false,
    // so a fresh seed is drawn and written into the field so that the run can be repeated.
    const qulonglong seed = mSeedEdit->text().trimmed().toULongLong(&typed);
    setup.mSeed = typed ? seed : FreshBattleSeed();
    mSeedEdit->setText(QString::number(setup.mSeed));
    // hardware_concurrency may return 0; the max keeps at least one job.
    const auto jobs = static_cast<std::int32_t>(std::max(std::thread::hardware_concurrency(), 1u));
    // The worker captures copies: the warrior, the name and the folder, made absolute here on the
    // dialog's thread. Nothing it reads belongs to the caller or to a widget.
    mWorker = std::thread([this, warrior = ParaWarrior, name = ParaName.toStdString(),
                           folder = QDir(ParaFolder).absolutePath().toStdString(),
                           setup = std::move(setup), jobs]() {
        std::string skippedText;
        const std::vector<TLoadedWarrior> roster =
            LoadBenchRoster(warrior, name, folder, setup.mAssemblerSettings, skippedText);
        const QString skipped = QString::fromStdString(skippedText);
        if (roster.size() < 2) {
            const QString text =
                QStringLiteral("The folder holds no warrior that loads.\n") + skipped;
            QMetaObject::invokeMethod(this, [this, text] { ShowFailure(text); });
            return;
        }
        // Pairing k fights roster[0] against roster[k + 1], so its index also finds the opponent
        // in the sink below.
        std::vector<TBattlePairing> pairings;
        for (std::size_t opponent = 1; opponent < roster.size(); ++opponent)
            pairings.push_back({0, opponent});
        const int total = static_cast<int>(pairings.size());
        QMetaObject::invokeMethod(this, [this, total] { ShowTotal(total); });
        // Scores are scaled to points per 100 rounds. With MaxRounds 3, perRound is 33.33 and a
        // raw score of 8 shows as 266.67. The max avoids dividing by zero when MaxRounds is 0.
        const double perRound = 100.0 / std::max(setup.mSettings.MaxRounds(), 1);
        // The sink captures by reference; roster, pairings and perRound live until RunPairBattles
        // returns. Side 0 is the benched warrior, so its losses are side 1's wins. The row is
        // copied into the posted call, so only the dialog's thread builds table items.
        const TPairResultSink addRow = [&](std::size_t ParaPairing,
                                           const TPairBattleResult& ParaResult) {
            const TRedcodeWarrior& opponent = roster[pairings[ParaPairing].mSecond].mWarrior;
            const TRow row{QString::fromStdString(opponent.Name()),
                           QString::fromStdString(opponent.Author()),
                           ParaResult[0].mWins,
                           ParaResult[1].mWins,
                           ParaResult[0].mTies,
                           ParaResult[0].mScore * perRound};
            QMetaObject::invokeMethod(this, [this, row] { AddRow(row); });
        };
        TThreadBattleExecutor executor(jobs);
        std::string error;
        const int rounds = setup.mSettings.MaxRounds();
        // A false return counts as a cancel when mCancel is set, and as a failure reporting error
        // otherwise.
        if (RunPairBattles(setup, roster, pairings, executor, addRow, error, &mCancel))
            QMetaObject::invokeMethod(this, [this, rounds, skipped] { ShowDone(rounds, skipped); });
        else if (mCancel)
            QMetaObject::invokeMethod(this, [this, skipped] { ShowCancelled(skipped); });
        else
            QMetaObject::invokeMethod(
                this, [this, text = QString::fromStdString(error)] { ShowFailure(text); });
    });
    return true;
}

// The button is disabled so a second click does nothing. The worker reads mCancel, and the run
// still ends through one of the Show methods.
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

// Replaces the busy range with one step per battle.
void TBenchmarkDialog::ShowTotal(int ParaBattles) {
    mProgressBar->setRange(0, ParaBattles);
    mProgressBar->setValue(0);
}

// Each call marks one more finished battle, so the progress bar's value is the count of rows.
void TBenchmarkDialog::AddRow(const TRow& ParaRow) {
    // Sorting is held while the row is filled, then the table sorts it into place.
    mResultTable->setSortingEnabled(false);
    const int row = mResultTable->rowCount();
    mResultTable->insertRow(row);
    mResultTable->setItem(row, rcName, new QTableWidgetItem(ParaRow.mName));
    mResultTable->setItem(row, rcAuthor, new QTableWidgetItem(ParaRow.mAuthor));
    mResultTable->setItem(row, rcWins,
                          new TNumberItem(ParaRow.mWins, QString::number(ParaRow.mWins)));
    mResultTable->setItem(row, rcLosses,
                          new TNumberItem(ParaRow.mLosses, QString::number(ParaRow.mLosses)));
    mResultTable->setItem(row, rcTies,
                          new TNumberItem(ParaRow.mTies, QString::number(ParaRow.mTies)));
    mResultTable->setItem(row, rcScore,
                          new TNumberItem(ParaRow.mScore, QString::number(ParaRow.mScore, 'f', 2)));
    mResultTable->setSortingEnabled(true);
    mScoreSum += ParaRow.mScore;
    ++mBattlesDone;
    mProgressBar->setValue(mBattlesDone);
    ShowAverage(false);
}

// For example, scores 100.00 and 83.33 give a sum of 183.33 over 2, shown as "Average score:
// 91.67". With no battle finished, a partial result says so and a full one leaves the label blank.
void TBenchmarkDialog::ShowAverage(bool ParaPartial) {
    if (mBattlesDone == 0) {
        mAverageLabel->setText(ParaPartial ? QStringLiteral("No battle finished.") : QString());
        return;
    }
    const QString average = QString::number(mScoreSum / mBattlesDone, 'f', 2);
    mAverageLabel->setText(
        ParaPartial ? QStringLiteral("Average score of the %1 battles that finished: %2 (partial)")
                          .arg(mBattlesDone)
                          .arg(average)
                    : QStringLiteral("Average score: %1").arg(average));
}

// Each text column grows to its longest entry but never gets narrower than TextColumnWidth.
void TBenchmarkDialog::FitTextColumns() {
    for (const int column : {rcName, rcAuthor}) {
        mResultTable->resizeColumnToContents(column);
        if (mResultTable->columnWidth(column) < TextColumnWidth)
            mResultTable->setColumnWidth(column, TextColumnWidth);
    }
}

// trimmed drops the newline after the last left-out line.
void TBenchmarkDialog::ShowDone(int ParaRounds, const QString& ParaSkipped) {
    mProgressBar->setValue(mProgressBar->maximum());
    QString status =
        QStringLiteral("Done: %1 battles of %2 rounds.").arg(mBattlesDone).arg(ParaRounds);
    if (!ParaSkipped.isEmpty())
        status += QStringLiteral("\nLeft out:\n") + ParaSkipped.trimmed();
    mStatusLabel->setText(status);
    EndRun();
}

// The total is the progress bar's maximum, set by ShowTotal.
void TBenchmarkDialog::ShowCancelled(const QString& ParaSkipped) {
    QString status =
        QStringLiteral("Cancelled: %1 of %2 battles finished; the results are partial.")
            .arg(mBattlesDone)
            .arg(mProgressBar->maximum());
    if (!ParaSkipped.isEmpty())
        status += QStringLiteral("\nLeft out:\n") + ParaSkipped.trimmed();
    mStatusLabel->setText(status);
    ShowAverage(true);
    EndRun();
}

// A maximum of 0 means the bar is still busy; the range 0 to 1 stops the busy display and leaves
// it empty.
void TBenchmarkDialog::ShowFailure(const QString& ParaText) {
    if (mProgressBar->maximum() == 0)
        mProgressBar->setRange(0, 1);
    mStatusLabel->setText(ParaText.trimmed());
    EndRun();
}

// mFinished is set first, so IsRunning is false from here. The worker posts its end call as its
// last step, so the join waits only for its teardown. Finished is emitted after the join, so a
// slot may call Start again at once.
void TBenchmarkDialog::EndRun() {
    mFinished = true;
    mCancelButton->setEnabled(false);
    FitTextColumns();
    if (mWorker.joinable())
        mWorker.join();
    emit Finished();
}
