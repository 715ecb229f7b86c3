/*
 * Lists the EQU constants of the editor's source in a table, lets the user tick some and give each
 * a from/to/step range, and races every value combination against a folder of warriors. Start
 * checks the ranges, then hands copies of the source, folder, ranges and settings to one worker
 * thread running Run, so the worker never reads a widget. The worker posts throttled progress and
 * the final outcome back to the window's thread through QMetaObject::invokeMethod. mCancel is
 * shared with the worker, and mFinished drops posts that arrive after the run ended. Choose keeps
 * the plot, top table and chosen label on one candidate, and UseChosenValues writes its values
 * back.
 */
#include "authoring/optimize_dialog.h"

#include "authoring/UnitEditorMain.h"
#include "authoring/optimize_plot.h"
#include "battle/battle_executor.h"
#include "battle/battle_setup.h"
#include "battle/equ_constants.h"

#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <sstream>

namespace {

// Column indices of the constant table; ccColumnCount is the column count the table is created
// with, so a new column goes before it.
enum EConstantColumn { ccVary, ccName, ccValue, ccFrom, ccTo, ccStep, ccColumnCount };

// The best candidates the table shows, and fights in full.
constexpr std::int32_t ShownBest = 10;
// A range around a constant's value to start from.
constexpr std::int64_t DefaultReach = 20;
// The window hears of the progress at most this often.
constexpr std::chrono::milliseconds ProgressInterval{100};

// A borderless spin box for a From, To or Step cell, allowing ParaMinimum up to MaxVaryMagnitude.
// The start value is clamped into that range before narrowing to int, so an out-of-range value
// shows as the nearest bound rather than wrapping.
QSpinBox* RangeBox(std::int64_t ParaValue, int ParaMinimum) {
    auto* box = new QSpinBox;
    box->setRange(ParaMinimum, static_cast<int>(MaxVaryMagnitude));
    box->setValue(
        static_cast<int>(std::clamp<std::int64_t>(ParaValue, ParaMinimum, MaxVaryMagnitude)));
    box->setFrame(false);
    return box;
}

// Rows as tall as their text needs, so that more of them show.
int CompactRowHeight(const QWidget& ParaTable) {
    // Font height plus 10 pixels of padding for each table row.
    return QFontMetrics(ParaTable.font()).height() + 10;
}

// Tall enough for the header and up to five rows without scrolling.
void FitRows(QTableWidget& ParaTable) {
    constexpr int shownRows = 5;
    // Sizes for at least one row even when the table is empty, and for at most five: with 8
    // constants, 5 rows show and the rest scroll.
    const int rows = std::clamp(ParaTable.rowCount(), 1, shownRows);
    // Header height, plus the rows, plus the frame on both sides, plus 2 pixels so the last row is
    // not clipped by the frame.
    ParaTable.setFixedHeight(ParaTable.horizontalHeader()->sizeHint().height() +
                             rows * ParaTable.verticalHeader()->defaultSectionSize() +
                             2 * ParaTable.frameWidth() + 2);
}

QTableWidgetItem* FixedItem(const QString& ParaText) {
    auto* item = new QTableWidgetItem(ParaText);
    // Clears only the editable flag, so the cell can still be selected but its text cannot be
    // typed over.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QTableWidgetItem* NumberItem(const QString& ParaText) {
    QTableWidgetItem* item = FixedItem(ParaText);
    // Numbers are right-aligned so their digits line up down a column.
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString Describe(const std::vector<TVaryRange>& ParaRanges,
                 const std::vector<std::int64_t>& ParaValues) {
    // Builds a grid from the ranges only to use its description of one value combination;
    // ParaValues must be in the same order as ParaRanges.
    return QString::fromStdString(TCandidateGrid(ParaRanges).Describe(ParaValues));
}

// The candidates fought so far, as the plot draws them: a candidate fought as many
// rounds as the most fought one took the whole race.
std::vector<TOptimizePlotPoint> PlotPoints(const std::vector<TOptimizerCandidate>& ParaCandidates,
                                           const std::vector<TCandidateStanding>& ParaStandings,
                                           const TDuelRoundPoints& ParaPoints) {
    // fullRounds is the most rounds any candidate has fought. For rounds {200, 50, 200, 0},
    // candidates 0 and 2 are marked full, candidate 1 is marked partial, and candidate 3 is left
    // out.
    std::int64_t fullRounds = 0;
    for (const TCandidateStanding& standing : ParaStandings)
        fullRounds = std::max(fullRounds, standing.mRounds);
    std::vector<TOptimizePlotPoint> plotted;
    // The standings and candidates are indexed alike, and the index is stored in each point so
    // that a click on the plot can name the candidate back to Choose.
    for (std::size_t number = 0; number < ParaStandings.size(); ++number)
        if (ParaStandings[number].mRounds > 0)
            plotted.push_back({number, ParaCandidates[number].mValues,
                               ParaStandings[number].Score(),
                               ParaStandings[number].StandardError(ParaPoints),
                               ParaStandings[number].mRounds == fullRounds});
    return plotted;
}

} // namespace

// The editor is the parent, so the non-modal dialog stays with it. The progress bar counts per
// mille (0..1000). Use stays disabled until a candidate is chosen, and Cancel until a run starts;
// Close goes through closeEvent, which cancels a run.
TOptimizeDialog::TOptimizeDialog(TFormEditorMain& ParaEditor)
    : QDialog(&ParaEditor), mEditor(ParaEditor) {
    setWindowTitle(QStringLiteral("Optimize"));
    setModal(false);
    setSizeGripEnabled(true);
    mProgressBar = new QProgressBar(this);
    mProgressBar->setRange(0, 1000);
    mProgressBar->setValue(0);
    mStatusLabel = new QLabel(this);
    mStatusLabel->setWordWrap(true);
    mChosenLabel = new QLabel(this);
    mUseButton = new QPushButton(QStringLiteral("&Use this value"), this);
    mUseButton->setEnabled(false);
    mCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    mCancelButton->setEnabled(false);
    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    connect(mUseButton, &QPushButton::clicked, this, [this] { UseChosenValues(); });
    connect(mCancelButton, &QPushButton::clicked, this, &TOptimizeDialog::Cancel);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    // The result splitter sits below the settings, progress bar and status; it is the only item
    // with a stretch factor, so it alone takes height when the window grows.
    auto* results = new QSplitter(Qt::Vertical, this);
    results->addWidget(CreateResultPart());
    results->setChildrenCollapsible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mChosenLabel, 1);
    buttons->addWidget(mUseButton);
    buttons->addWidget(mCancelButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateSettingsPart());
    layout->addWidget(mProgressBar);
    layout->addWidget(mStatusLabel);
    layout->addWidget(results, 1);
    layout->addLayout(buttons);
    resize(820, 680);
}

QWidget* TOptimizeDialog::CreateSettingsPart() {
    auto* part = new QWidget(this);
    // Created with no rows; Prepare fills one row per constant each time it is called.
    mConstantTable = new QTableWidget(0, ccColumnCount, part);
    mConstantTable->setHorizontalHeaderLabels({QStringLiteral("Vary"), QStringLiteral("Constant"),
                                               QStringLiteral("Value"), QStringLiteral("From"),
                                               QStringLiteral("To"), QStringLiteral("Step")});
    mConstantTable->verticalHeader()->hide();
    // Only the Value column stretches, since it holds the constant's text as written and can be
    // long.
    mConstantTable->horizontalHeader()->setSectionResizeMode(ccValue, QHeaderView::Stretch);
    mConstantTable->verticalHeader()->setDefaultSectionSize(CompactRowHeight(*mConstantTable));
    mFolderEdit = new QLineEdit(part);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), part);
    connect(browse, &QPushButton::clicked, this, [this] {
        // The folder's files show, so that the user sees which warriors are in it.
        const QString folder =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Fight the warriors in"),
                                              mFolderEdit->text(), QFileDialog::Options());
        // An empty result means the folder dialog was cancelled, so the typed folder is kept.
        if (!folder.isEmpty())
            mFolderEdit->setText(folder);
    });
    mRoundsBox = new QSpinBox(part);
    // Prepare replaces the rounds with the settings' rounds, but only the first time, while the
    // folder field is still empty.
    mRoundsBox->setRange(1, 1000000);
    mBudgetBox = new QSpinBox(part);
    mBudgetBox->setRange(1, 1000000);
    // The budget is passed to PlanRace as its last argument for each run.
    mBudgetBox->setValue(100);
    mBudgetBox->setToolTip(QStringLiteral(
        "With more candidates than this, they race: all fight a few rounds, the better half "
        "goes on with more, until the best fight every round. The race costs about as much "
        "as this many candidates fighting every round."));
    mSeedEdit = new QLineEdit(part);
    mSeedEdit->setObjectName(QStringLiteral("OptimizeSeed"));
    mSeedEdit->setPlaceholderText(QStringLiteral("fresh"));
    mSeedEdit->setToolTip(QStringLiteral("The seed of the warriors' placements: the same seed "
                                         "gives the same battles; empty draws a fresh one"));
    mStartButton = new QPushButton(QStringLiteral("&Start"), part);
    // Start's result is not needed here; when it refuses, it has already put the reason in the
    // status line.
    connect(mStartButton, &QPushButton::clicked, this, [this] { Start(); });

    auto* folder = new QHBoxLayout;
    folder->addWidget(new QLabel(QStringLiteral("Warriors to fight:"), part));
    folder->addWidget(mFolderEdit, 1);
    folder->addWidget(browse);
    auto* run = new QHBoxLayout;
    run->addWidget(new QLabel(QStringLiteral("Rounds:"), part));
    run->addWidget(mRoundsBox);
    run->addSpacing(16);
    run->addWidget(new QLabel(QStringLiteral("Budget:"), part));
    run->addWidget(mBudgetBox);
    run->addSpacing(16);
    run->addWidget(new QLabel(QStringLiteral("Seed:"), part));
    run->addWidget(mSeedEdit);
    run->addStretch(1);
    run->addWidget(mStartButton);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new QLabel(QStringLiteral("Constants of the source (tick those to vary):"), part));
    layout->addWidget(mConstantTable);
    layout->addLayout(folder);
    layout->addLayout(run);
    return part;
}

QWidget* TOptimizeDialog::CreateResultPart() {
    // Plot above the top table in a 3:2 height split. A click on the plot selects the same
    // candidate through Choose.
    auto* part = new QSplitter(Qt::Vertical, this);
    mPlot = new TOptimizePlot(part);
    connect(mPlot, &TOptimizePlot::CandidateClicked, this, &TOptimizeDialog::Choose);
    mTopTable = new QTableWidget(0, 0, part);
    mTopTable->verticalHeader()->hide();
    mTopTable->verticalHeader()->setDefaultSectionSize(CompactRowHeight(*mTopTable));
    mTopTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTopTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTopTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column 0 of each row carries the candidate index under Qt::UserRole, so a selected row maps
    // back to the candidate. Choose blocks this table's signals while it selects, so this handler
    // does not call it again.
    connect(mTopTable, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem*> selected = mTopTable->selectedItems();
        if (!selected.isEmpty())
            Choose(mTopTable->item(selected.front()->row(), 0)->data(Qt::UserRole).toULongLong());
    });
    part->addWidget(mPlot);
    part->addWidget(mTopTable);
    part->setStretchFactor(0, 3);
    part->setStretchFactor(1, 2);
    return part;
}

// Setting mCancel makes the search stop at its next check. The join keeps the worker from
// outliving the members it reads and writes.
TOptimizeDialog::~TOptimizeDialog() {
    mCancel = true;
    if (mWorker.joinable())
        mWorker.join();
}

void TOptimizeDialog::Prepare(const TsimulatorSettings& ParaSettings, const QString& ParaFolder) {
    mSettings = ParaSettings;
    // The folder and rounds the user chose stay for the next run.
    if (mFolderEdit->text().isEmpty()) {
        mFolderEdit->setText(QDir::toNativeSeparators(ParaFolder));
        // The box allows no fewer than 1 round, so a settings value of 0 or below is raised to 1.
        mRoundsBox->setValue(std::max(ParaSettings.MaxRounds(), 1));
    }
    // Reads the source as it is now; constants edited since the last Prepare are picked up.
    const QByteArray source = mEditor.SynEditMain()->text().toUtf8();
    std::vector<TEquConstant> constants = FindEquConstants(source.toStdString());
    // A constant of several lines stands for statements, not a number.
    std::erase_if(constants,
                  [](const TEquConstant& ParaConstant) { return ParaConstant.mSeveralLines; });
    // Counts constants whose value is a number; when exactly one has one, only that row starts
    // ticked.
    const auto numbers =
        std::count_if(constants.begin(), constants.end(), [](const TEquConstant& ParaConstant) {
            return ParaConstant.mValue.has_value();
        });
    // Rows are rebuilt from scratch, so ticks and ranges entered earlier are lost on each Prepare.
    mConstantTable->setRowCount(0);
    for (const TEquConstant& constant : constants) {
        const int row = mConstantTable->rowCount();
        mConstantTable->insertRow(row);
        auto* vary = new QTableWidgetItem;
        vary->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // The only number of the source is the obvious one to vary.
        vary->setCheckState(numbers == 1 && constant.mValue ? Qt::Checked : Qt::Unchecked);
        mConstantTable->setItem(row, ccVary, vary);
        mConstantTable->setItem(row, ccName, FixedItem(QString::fromStdString(constant.mName)));
        mConstantTable->setItem(row, ccValue, FixedItem(QString::fromStdString(constant.mText)));
        // A constant without a numeric value gets its range as though its value were 0, so 0..20.
        const std::int64_t value = constant.mValue.value_or(0);
        const int lowest = -static_cast<int>(MaxVaryMagnitude);
        // The range starts where the constant's meaning does: a positive one (a step,
        // a distance) stays positive, one of 0 does not go below it.
        std::int64_t from = value - DefaultReach;
        if (value > 0) {
            from = std::max<std::int64_t>(from, 1);
        } else if (value == 0) {
            from = 0;
        }
        mConstantTable->setCellWidget(row, ccFrom, RangeBox(from, lowest));
        mConstantTable->setCellWidget(row, ccTo, RangeBox(value + DefaultReach, lowest));
        // Step allows 1 and up, so a range can never have a zero or negative step.
        mConstantTable->setCellWidget(row, ccStep, RangeBox(1, 1));
    }
    mConstantTable->resizeColumnsToContents();
    FitRows(*mConstantTable);
    // Results of constants the source no longer has would be of another warrior.
    const bool stale =
        std::any_of(mRanges.begin(), mRanges.end(), [&](const TVaryRange& ParaRange) {
            return std::none_of(constants.begin(), constants.end(),
                                [&](const TEquConstant& ParaConstant) {
                                    return ParaConstant.mName == ParaRange.mName;
                                });
        });
    if (stale) {
        mRanges.clear();
        ClearOutcome();
    }
    // With no EQU constants there is nothing to vary, so Start stays disabled.
    mStartButton->setEnabled(!constants.empty());
    mStatusLabel->setText(constants.empty()
                              ? QStringLiteral("The source defines no constant with EQU: there is "
                                               "nothing to vary.")
                              : QStringLiteral("Tick the constants to vary, set their ranges and "
                                               "press Start."));
}

void TOptimizeDialog::ClearOutcome() {
    mOutcome = {};
    mChosen.reset();
    mPlot->Clear();
    mTopTable->setRowCount(0);
    mChosenLabel->clear();
    mUseButton->setEnabled(false);
}

// Collects a range for each ticked row, reading From, To and Step from the row's spin boxes. It
// returns nullopt, with the reason in the status line, for the first row with From above To, for
// no ticked row, or for a grid too large. From equal to To is accepted as one value.
std::optional<std::vector<TVaryRange>> TOptimizeDialog::TickedRanges() {
    std::vector<TVaryRange> ranges;
    for (int row = 0; row < mConstantTable->rowCount(); ++row) {
        if (mConstantTable->item(row, ccVary)->checkState() != Qt::Checked)
            continue;
        const auto box = [&](int ParaColumn) {
            return static_cast<std::int64_t>(
                qobject_cast<QSpinBox*>(mConstantTable->cellWidget(row, ParaColumn))->value());
        };
        TVaryRange range{mConstantTable->item(row, ccName)->text().toStdString(), box(ccFrom),
                         box(ccTo), box(ccStep)};
        if (range.mFrom > range.mTo) {
            mStatusLabel->setText(QStringLiteral("%1: From must not be above To.")
                                      .arg(QString::fromStdString(range.mName)));
            return std::nullopt;
        }
        ranges.push_back(std::move(range));
    }
    if (ranges.empty()) {
        mStatusLabel->setText(QStringLiteral("Tick at least one constant to vary."));
        return std::nullopt;
    }
    // Count gives no value when the grid cannot report a count; that case is refused like one
    // above MaxCandidates.
    const std::optional<std::uint64_t> count = TCandidateGrid(ranges).Count();
    if (!count || *count > MaxCandidates) {
        mStatusLabel->setText(QStringLiteral("The ranges make more than %1 candidates; narrow "
                                             "them or take a larger step.")
                                  .arg(MaxCandidates));
        return std::nullopt;
    }
    return ranges;
}

bool TOptimizeDialog::Start() {
    // The running check comes before validation, so a second Start during a run leaves the status
    // line unchanged.
    if (IsRunning())
        return false;
    std::optional<std::vector<TVaryRange>> ranges = TickedRanges();
    if (!ranges)
        return false;
    // A worker that has ended but was not joined is joined here, because assigning to a joinable
    // std::thread calls std::terminate.
    if (mWorker.joinable())
        mWorker.join();
    // mRanges is set before ClearOutcome and before the worker starts, because the plot axes and
    // the top-table headers of this run are built from it.
    mRanges = *ranges;
    ClearOutcome();
    mStartButton->setEnabled(false);
    mCancelButton->setEnabled(true);
    mProgressBar->setValue(0);
    // Both flags are reset before the thread starts, so IsRunning is true and the first progress
    // post is not dropped.
    mCancel = false;
    mFinished = false;
    TsimulatorSettings settings = mSettings;
    // The run uses a copy of the settings carrying the rounds from the box; mSettings itself keeps
    // its own rounds.
    settings.SetMaxRounds(mRoundsBox->value());
    // The source as the editor's Compile hands it to the assembler.
    std::string source = mEditor.SynEditMain()->text().toLatin1().toStdString();
    std::string folder = QDir::fromNativeSeparators(mFolderEdit->text()).toStdString();
    mStatusLabel->setText(QStringLiteral("Assembling the candidates ..."));
    // A seed typed is used as it is; anything else is replaced by a fresh one, shown.
    bool typed = false;
    // Surrounding spaces are trimmed, so " 42 " is seed 42. An empty or non-numeric text fails the
    // conversion and a fresh seed is drawn.
    const qulonglong typedSeed = mSeedEdit->text().trimmed().toULongLong(&typed);
    const std::uint64_t seed = typed ? typedSeed : FreshBattleSeed();
    // The seed used is written back, so a later Start repeats the same placements unless the field
    // is cleared.
    mSeedEdit->setText(QString::number(seed));
    // Every argument is passed by value, so the worker has its own copies and touches no widget;
    // mBudgetBox is read here on the window's thread.
    mWorker = std::thread(&TOptimizeDialog::Run, this, mEditor.DisplayName().toStdString(),
                          std::move(source), std::move(folder), *ranges, std::move(settings),
                          mBudgetBox->value(), seed);
    return true;
}

// Runs on the worker thread. It loads the opponents, assembles one candidate per grid point and
// runs the race. It then posts exactly one of ShowFailure or ShowOutcome to the window's thread,
// and either one ends the run.
void TOptimizeDialog::Run(std::string ParaName, std::string ParaSource, std::string ParaFolder,
                          std::vector<TVaryRange> ParaRanges, TsimulatorSettings ParaSettings,
                          std::int32_t ParaBudget, std::uint64_t ParaSeed) {
    TBattleSetup setup;
    setup.mSettings = ParaSettings;
    // The argument 2 is passed as given; its meaning is not shown here.
    setup.mAssemblerSettings = AssemblerSettingsFor(ParaSettings, 2);
    setup.mSeed = ParaSeed;
    // Collects the messages about warriors that were not loaded; they are appended to the failure
    // text so the user sees why.
    std::ostringstream skipped;
    std::vector<TLoadedWarrior> opponents =
        LoadWarriorSet(ExpandWarriorSet({ParaFolder}, skipped), setup.mAssemblerSettings, skipped);
    if (opponents.empty()) {
        const QString text = QStringLiteral("The folder holds no warrior that loads.\n") +
                             QString::fromStdString(skipped.str());
        QMetaObject::invokeMethod(this, [this, text] { ShowFailure(text); });
        return;
    }
    const TCandidateGrid grid(ParaRanges);
    TCandidateSet candidates =
        AssembleCandidates(ParaName, ParaSource, grid, setup.mAssemblerSettings);
    if (candidates.mAccepted.empty()) {
        // When no candidate assembled, the first candidate's values and refusal stand as the
        // example in the message.
        const TOptimizerCandidate& first = candidates.mCandidates.front();
        const QString text =
            QStringLiteral("No candidate assembles; %1 says: %2")
                .arg(Describe(ParaRanges, first.mValues), QString::fromStdString(first.mRefusal));
        QMetaObject::invokeMethod(this, [this, text] { ShowFailure(text); });
        return;
    }
    const std::size_t accepted = candidates.mAccepted.size();
    TOptimizerSearch search(setup, std::move(opponents), std::move(candidates),
                            PlanRace(accepted, ParaSettings.MaxRounds(), ShownBest, ParaBudget));
    const TDuelRoundPoints points = DuelRoundPoints(ParaSettings.ScoringType());
    // Starting at the clock's epoch makes the first progress report always pass the throttle.
    auto lastShown = std::chrono::steady_clock::time_point{};
    search.mOnProgress = [&](const TOptimizerProgress& ParaProgress) {
        const auto now = std::chrono::steady_clock::now();
        // Reports closer than 100 ms to the last one shown are dropped, so the window's event
        // queue is not flooded.
        if (now - lastShown < ProgressInterval)
            return;
        lastShown = now;
        QString text = QStringLiteral("Stage %1 of %2: %3 of %4 candidates done")
                           .arg(ParaProgress.mStage + 1)
                           .arg(ParaProgress.mStages)
                           .arg(ParaProgress.mCandidatesDone)
                           .arg(ParaProgress.mStageCandidates);
        if (ParaProgress.mBest) {
            const std::size_t best = *ParaProgress.mBest;
            text += QStringLiteral("; best so far %1, score %2")
                        .arg(Describe(ParaRanges, search.Candidates().mCandidates[best].mValues))
                        .arg(search.Standings()[best].Score(), 0, 'f', 2);
        }
        // Rounds done as per mille of rounds planned; planned is at least 1.0 to avoid division by
        // zero. For example, 250 of 1000 gives 250.
        const int perMille = static_cast<int>(1000.0 * ParaProgress.mRoundsDone /
                                              std::max(ParaProgress.mRoundsPlanned, 1.0));
        // The candidates are plotted as they finish, not only once the race is over.
        std::vector<TOptimizePlotPoint> plotted =
            PlotPoints(search.Candidates().mCandidates, search.Standings(), points);
        // Text, per mille and points are captured by value, so the window's thread never reads the
        // search's own data.
        QMetaObject::invokeMethod(this,
                                  [this, text, perMille, plotted = std::move(plotted)]() mutable {
                                      ShowProgress(text, perMille);
                                      ShowCandidates(std::move(plotted));
                                  });
    };
    // hardware_concurrency may return 0, so at least one battle thread is used.
    TThreadBattleExecutor executor(
        static_cast<std::int32_t>(std::max(std::thread::hardware_concurrency(), 1u)));
    std::string error;
    const bool finished = search.Run(executor, &mCancel, error);
    // Stopping with an error message is a failure. Stopping without one is a cancel, which still
    // shows the standings reached so far.
    if (!finished && !error.empty()) {
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromStdString(error)] { ShowFailure(text); });
        return;
    }
    TOutcome outcome;
    outcome.mCandidates = search.Candidates().mCandidates;
    outcome.mStandings = search.Standings();
    outcome.mRanking = search.Ranking();
    outcome.mStages = search.Stages().size();
    outcome.mStagesDone = search.StagesDone();
    outcome.mOpponents = search.Opponents().size();
    // A run that did not finish and reached here was cancelled, so its results are marked as
    // partial.
    outcome.mInterrupted = !finished;
    QMetaObject::invokeMethod(this, [this, outcome = std::move(outcome)] { ShowOutcome(outcome); });
}

void TOptimizeDialog::Cancel() {
    // Only a running optimisation can be cancelled; this also makes the call from closeEvent
    // harmless when idle.
    if (!IsRunning())
        return;
    // The worker keeps going until the search notices the flag; the run ends when its outcome is
    // posted, not here.
    mCancel = true;
    mCancelButton->setEnabled(false);
    mStatusLabel->setText(QStringLiteral("Cancelling ..."));
}

void TOptimizeDialog::closeEvent(QCloseEvent* ParaEvent) {
    // Closing the window while it runs cancels the optimisation.
    Cancel();
    QDialog::closeEvent(ParaEvent);
}

void TOptimizeDialog::ShowProgress(const QString& ParaText, int ParaPerMille) {
    // Posts already queued when the run ended or a cancel was asked are ignored, so they cannot
    // overwrite the final status or plot.
    if (mFinished || mCancel)
        return;
    mStatusLabel->setText(ParaText);
    // The bar never moves backwards and never passes 1000: a late 400 after 450 leaves it at 450.
    mProgressBar->setValue(std::max(mProgressBar->value(), std::min(ParaPerMille, 1000)));
}

void TOptimizeDialog::ShowCandidates(std::vector<TOptimizePlotPoint> ParaPoints) {
    if (mFinished || mCancel)
        return;
    // Shares the drawing with ShowOutcome, but only while the run is live.
    PlotCandidates(std::move(ParaPoints));
}

void TOptimizeDialog::PlotCandidates(std::vector<TOptimizePlotPoint> ParaPoints) {
    // One axis per varied constant, in the order of mRanges, which is also the order of each
    // candidate's values.
    std::vector<TOptimizePlot::TAxis> axes;
    for (const TVaryRange& range : mRanges)
        axes.push_back({QString::fromStdString(range.mName), range.mFrom, range.mTo, range.mStep});
    mPlot->SetData(std::move(axes), std::move(ParaPoints));
}

void TOptimizeDialog::ShowOutcome(const TOutcome& ParaOutcome) {
    // A copy is kept, because Choose and UseChosenValues read candidates and standings from
    // mOutcome after this returns.
    mOutcome = ParaOutcome;
    const std::vector<TCandidateStanding>& standings = mOutcome.mStandings;
    const TDuelRoundPoints points = DuelRoundPoints(mSettings.ScoringType());
    PlotCandidates(PlotPoints(mOutcome.mCandidates, standings, points));

    // Columns: Rank, then one per varied constant, then six figures; each row below is filled in
    // that same order.
    QStringList headers{QStringLiteral("Rank")};
    for (const TVaryRange& range : mRanges)
        headers.append(QString::fromStdString(range.mName));
    headers << QStringLiteral("Score") << QStringLiteral("Std. error") << QStringLiteral("Wins")
            << QStringLiteral("Losses") << QStringLiteral("Ties") << QStringLiteral("Rounds");
    mTopTable->clear();
    mTopTable->setColumnCount(static_cast<int>(headers.size()));
    mTopTable->setHorizontalHeaderLabels(headers);
    // At most ShownBest rows, fewer when fewer candidates were ranked.
    const std::size_t shown = std::min<std::size_t>(mOutcome.mRanking.size(), ShownBest);
    mTopTable->setRowCount(static_cast<int>(shown));
    for (std::size_t rank = 0; rank < shown; ++rank) {
        const std::size_t number = mOutcome.mRanking[rank];
        const TCandidateStanding& standing = standings[number];
        const int row = static_cast<int>(rank);
        int column = 0;
        QTableWidgetItem* first = NumberItem(QString::number(rank + 1));
        // The candidate index behind the rank, read back by the selection handler and by Choose.
        first->setData(Qt::UserRole, static_cast<qulonglong>(number));
        mTopTable->setItem(row, column++, first);
        for (const std::int64_t value : mOutcome.mCandidates[number].mValues)
            mTopTable->setItem(row, column++, NumberItem(QString::number(value)));
        mTopTable->setItem(row, column++, NumberItem(QString::number(standing.Score(), 'f', 2)));
        mTopTable->setItem(row, column++,
                           NumberItem(QString::number(standing.StandardError(points), 'f', 2)));
        for (const std::int64_t figure :
             {standing.mWins, standing.Losses(), standing.mTies, standing.mRounds})
            mTopTable->setItem(row, column++, NumberItem(QString::number(figure)));
    }
    mTopTable->resizeColumnsToContents();

    const auto refused = std::count_if(
        mOutcome.mCandidates.begin(), mOutcome.mCandidates.end(),
        [](const TOptimizerCandidate& ParaCandidate) { return ParaCandidate.mRefused; });
    // A cancelled run names the stage it stopped in (counted from 1). A finished one names the
    // stage count only when it raced in more than one.
    QString status =
        mOutcome.mInterrupted
            ? QStringLiteral("Cancelled in stage %1 of %2: the best so far (partial).")
                  .arg(mOutcome.mStagesDone + 1)
                  .arg(mOutcome.mStages)
            : QStringLiteral("Done: %1 candidates against %2 warriors%3.")
                  .arg(mOutcome.mCandidates.size())
                  .arg(mOutcome.mOpponents)
                  .arg(mOutcome.mStages > 1
                           ? QStringLiteral(", raced in %1 stages").arg(mOutcome.mStages)
                           : QString());
    if (refused > 0)
        status += QStringLiteral(" %1 candidates did not assemble.").arg(refused);
    mStatusLabel->setText(status);
    // A cancelled run leaves the bar where the progress left it, so the bar shows how far the run
    // got.
    if (!mOutcome.mInterrupted)
        mProgressBar->setValue(mProgressBar->maximum());
    // The best ranked candidate is chosen at once, so Use is ready without a click.
    if (!mOutcome.mRanking.empty())
        Choose(mOutcome.mRanking.front());
    // Called last, so the results are in place before Finished is emitted.
    EndRun();
}

void TOptimizeDialog::ShowFailure(const QString& ParaText) {
    // Trimming drops the newline that ends the collected load messages.
    mStatusLabel->setText(ParaText.trimmed());
    EndRun();
}

void TOptimizeDialog::Choose(std::size_t ParaCandidate) {
    // An index with no standing is ignored; after ClearOutcome the standings are empty, so every
    // index is ignored.
    if (ParaCandidate >= mOutcome.mStandings.size())
        return;
    mChosen = ParaCandidate;
    mPlot->SetChosen(ParaCandidate);
    for (int row = 0; row < mTopTable->rowCount(); ++row) {
        if (mTopTable->item(row, 0)->data(Qt::UserRole).toULongLong() != ParaCandidate)
            continue;
        // Blocks the table's selection signal so selecting the row does not call Choose again.
        const QSignalBlocker quiet(mTopTable);
        mTopTable->selectRow(row);
    }
    const TCandidateStanding& standing = mOutcome.mStandings[ParaCandidate];
    // Shows the values, score ± standard error and rounds fought.
    mChosenLabel->setText(
        QStringLiteral("Chosen: %1, score %2 ± %3 in %4 rounds")
            .arg(Describe(mRanges, mOutcome.mCandidates[ParaCandidate].mValues))
            .arg(standing.Score(), 0, 'f', 2)
            .arg(standing.StandardError(DuelRoundPoints(mSettings.ScoringType())), 0, 'f', 2)
            .arg(standing.mRounds));
    mUseButton->setEnabled(true);
}

bool TOptimizeDialog::UseChosenValues() {
    if (!mChosen)
        return false;
    std::vector<TConstantValue> values;
    // Values are in the order of mRanges, so the k-th constant name gets the k-th value.
    const std::vector<std::int64_t>& chosen = mOutcome.mCandidates[*mChosen].mValues;
    for (std::size_t k = 0; k < mRanges.size(); ++k)
        values.push_back({mRanges[k].mName, chosen[k]});
    // The source is read again here, so edits made after the run are kept around the replaced
    // constants.
    const QByteArray source = mEditor.SynEditMain()->text().toUtf8();
    std::string replaced;
    std::string error;
    // The call fails when the source no longer defines the constants as it did; the source is then
    // left as it is.
    if (!ReplaceEquConstants(source.toStdString(), values, replaced, error)) {
        mStatusLabel->setText(
            QStringLiteral("The source has changed: %1.").arg(QString::fromStdString(error)));
        return false;
    }
    // The status line below tells the user that Undo takes this write back.
    mEditor.ReplaceSourceText(
        QString::fromUtf8(replaced.data(), static_cast<qsizetype>(replaced.size())));
    mStatusLabel->setText(QStringLiteral("Wrote %1 into the source (Undo takes it back).")
                              .arg(Describe(mRanges, chosen)));
    return true;
}

void TOptimizeDialog::EndRun() {
    // Set first, so IsRunning turns false and any progress still queued is dropped.
    mFinished = true;
    mCancelButton->setEnabled(false);
    mStartButton->setEnabled(true);
    // The worker has already posted its last message, so the join waits only for it to return.
    if (mWorker.joinable())
        mWorker.join();
    emit Finished();
}
