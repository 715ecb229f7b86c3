#include "simulation/unit_Tsimulator_version_001.h"

#include "core/unit_TsimulatorWarpAroundFunctions_version_001.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

struct TThrottleSetup {
    double mSpeed;
    double mMaximumExtractionQuantity;
    double mMaximumWaitingTime;
    bool mEnabled;
};

void SetUpThrottle(TSpeedThrottle& ParaThrottle, const TThrottleSetup& ParaSetup) {
    ParaThrottle.SetSpeed(ParaSetup.mSpeed);
    ParaThrottle.SetMaximumExtractionQuantity(ParaSetup.mMaximumExtractionQuantity);
    ParaThrottle.SetMaximumWaitingTime(ParaSetup.mMaximumWaitingTime);
    ParaThrottle.SetEnabled(ParaSetup.mEnabled);
}

// ParaValue reduced into 0..ParaModulus-1 whatever its sign or size.
std::int32_t ReduceModulo(std::int64_t ParaValue, std::int32_t ParaModulus) {
    std::int64_t remainder = ParaValue % ParaModulus;
    if (remainder < 0)
        remainder += ParaModulus;
    return static_cast<std::int32_t>(remainder);
}

} // namespace

// ------------------------------------------------------------------ life cycle

TSimulator::TSimulator(TsimulatorSettings& ParaSettings) : mSettings(ParaSettings) {
    mRandomWarriorPositionGenerator.SetCoreSize(mSettings.CoreSize());
    mRandomWarriorPositionGenerator.SetMaxWarriorSize(mSettings.MaxWarriorSize());
    // One unit per step at one step a second; only the cycle throttle meters from
    // the start, and its bucket may hold a whole round of cycles.
    SetUpThrottle(mActionThrottle, {1.0, 1.0, 1.0, false});
    SetUpThrottle(mWarriorThrottle, {1.0, 1.0, 1.0, false});
    SetUpThrottle(mProcessThrottle, {1.0, 1.0, 1.0, false});
    SetUpThrottle(mCycleThrottle, {1.0, 80000.0, 1.0, true});
    SetUpThrottle(mRoundThrottle, {1.0, 1.0, 1.0, false});
    for (TSpeedThrottle* throttle :
         {&mActionThrottle, &mWarriorThrottle, &mProcessThrottle, &mCycleThrottle, &mRoundThrottle})
        throttle->SetChangeCounter(&mAttention);
    ApplySettings();
    mThread = std::thread([this] { Execute(); });
}

TSimulator::~TSimulator() {
    Terminate();
    if (mThread.joinable())
        mThread.join();
}

void TSimulator::SetFirstRoundPositions(std::vector<std::int32_t> ParaPositions) {
    std::lock_guard<std::mutex> control(mControlMutex);
    mFirstRoundPositions = std::move(ParaPositions);
}

void TSimulator::SetRoundPlacer(TRoundPlacer ParaPlacer) {
    std::lock_guard<std::mutex> control(mControlMutex);
    mRoundPlacer = std::move(ParaPlacer);
}

// ------------------------------------------------------------------ control

void TSimulator::Start() {
    {
        std::lock_guard<std::mutex> control(mControlMutex);
        mStartSignal = true;
    }
    mControlChanged.notify_all();
}

void TSimulator::Stop() {
    // The attention counter moves first: a worker that sees the stop flag then sees the
    // counter moved too, and looks at the flags before its next cycle.
    mAttention.fetch_add(1);
    {
        std::lock_guard<std::mutex> control(mControlMutex);
        mStartSignal = false;
        mStop.store(true);
    }
    mControlChanged.notify_all();
    // A worker holding at a breakpoint tests the stop flag under this mutex.
    { std::lock_guard<std::mutex> lock(mBreakMutex); }
    mBreakChanged.notify_all();
}

void TSimulator::WaitForDone() {
    std::unique_lock<std::mutex> control(mControlMutex);
    mControlChanged.wait(control, [this] {
        return mDoneSignal || !(mSeriesRunning || (mStartSignal && !mTerminated));
    });
    mDoneSignal = false;
    mStop.store(false);
}

bool TSimulator::WaitForDone(std::int32_t ParaMilliseconds) {
    std::unique_lock<std::mutex> control(mControlMutex);
    mControlChanged.wait_for(
        control, std::chrono::milliseconds(std::max(ParaMilliseconds, 0)),
        [this] { return mDoneSignal || !(mSeriesRunning || (mStartSignal && !mTerminated)); });
    return std::exchange(mDoneSignal, false);
}

void TSimulator::Pause() {
    for (TSpeedThrottle* throttle :
         {&mActionThrottle, &mWarriorThrottle, &mProcessThrottle, &mCycleThrottle, &mRoundThrottle})
        throttle->SetPaused(true);
}

void TSimulator::UnPause() {
    for (TSpeedThrottle* throttle :
         {&mActionThrottle, &mWarriorThrottle, &mProcessThrottle, &mCycleThrottle, &mRoundThrottle})
        throttle->SetPaused(false);
}

void TSimulator::Terminate() {
    {
        std::lock_guard<std::mutex> control(mControlMutex);
        mTerminated = true;
        mStartSignal = true;
        mDoneSignal = true;
    }
    mControlChanged.notify_all();
}

std::string TSimulator::RefusalReason() const {
    std::lock_guard<std::mutex> control(mControlMutex);
    return mRefusalReason;
}

// ------------------------------------------------------------------ debugging

TStepPreview TSimulator::PreviewStep() {
    if (mWarriorCount <= 0 || mCore.empty())
        return {};
    TStepPreview preview = mStepUnderWay;
    if (preview.mProgramCounter < 0) {
        // Between steps: the next warrior in turn that still has a process.
        preview = {};
        for (std::int32_t k = 0; k < mWarriorCount && preview.mWarrior < 0; ++k) {
            const std::int32_t index = (mNextWarriorIndex + k) % mWarriorCount;
            const TSimulatorProcessQueue& queue =
                mWarrior[static_cast<std::size_t>(index)]->ProcessQueue();
            if (queue.Processes() > 0) {
                preview.mWarrior = index;
                preview.mProgramCounter = queue.GetHead();
            }
        }
        if (preview.mWarrior < 0)
            return {};
        preview.mInstruction = mCore[static_cast<std::size_t>(preview.mProgramCounter)];
    }
    PreviewPointers(preview);
    return preview;
}

void TSimulator::SetBreakpoint(std::int32_t ParaCell, TBreakpointKind ParaKind, bool ParaOn) {
    if (ParaCell < 0 || static_cast<std::size_t>(ParaCell) >= mBreakpoints.size())
        return;
    std::uint8_t& kinds = mBreakpoints[static_cast<std::size_t>(ParaCell)];
    const bool hadAny = kinds != 0;
    kinds = static_cast<std::uint8_t>(ParaOn ? (kinds | ParaKind) : (kinds & ~ParaKind));
    const bool hasAny = kinds != 0;
    if (hadAny != hasAny) {
        mBreakpointCount.fetch_add(hasAny ? 1 : -1);
        // The unmetered loop must leave for the gates (or may come back).
        mAttention.fetch_add(1);
    }
}

std::uint8_t TSimulator::BreakpointKinds(std::int32_t ParaCell) const {
    if (ParaCell < 0 || static_cast<std::size_t>(ParaCell) >= mBreakpoints.size())
        return 0;
    return mBreakpoints[static_cast<std::size_t>(ParaCell)];
}

void TSimulator::ClearBreakpoints() {
    std::fill(mBreakpoints.begin(), mBreakpoints.end(), std::uint8_t{0});
    mBreakpointCount.store(0);
    mAttention.fetch_add(1);
}

void TSimulator::ContinueFromBreakpoint() {
    {
        std::lock_guard<std::mutex> lock(mBreakMutex);
        mBreakReleased = true;
    }
    mBreakChanged.notify_all();
}

void TSimulator::HoldAtBreakpoint() {
    ReleaseWorkerLock();
    {
        std::unique_lock<std::mutex> lock(mBreakMutex);
        mHoldingAtBreakpoint.store(true);
        mBreakChanged.wait(lock, [this] { return mBreakReleased || StopRequested(); });
        mBreakReleased = false;
        mHoldingAtBreakpoint.store(false);
    }
    AcquireWorkerLock();
}

std::vector<TStepHistoryEntry> TSimulator::History() const {
    std::vector<TStepHistoryEntry> entries;
    entries.reserve(mHistoryCount);
    for (std::size_t k = 1; k <= mHistoryCount; ++k)
        entries.push_back(mHistory[(mHistoryNext + HistoryLength - k) % HistoryLength]);
    return entries;
}

// ------------------------------------------------------------------ the lock

void TSimulator::Lock() {
    mLockRequests.fetch_add(1);
    mAttention.fetch_add(1);
    mCriticalSection.lock();
    mLockGrants.fetch_add(1);
    mLockRequests.fetch_sub(1);
}

void TSimulator::UnLock() {
    mCriticalSection.unlock();
}

void TSimulator::AcquireWorkerLock() {
    if (!mWorkerHoldsLock) {
        mCriticalSection.lock();
        mWorkerHoldsLock = true;
    }
}

void TSimulator::ReleaseWorkerLock() {
    if (mWorkerHoldsLock) {
        mWorkerHoldsLock = false;
        mCriticalSection.unlock();
    }
}

// Lets a waiting reader in. The worker waits until at least one reader has taken
// the lock (or none waits any more), since an unlock followed at once by a lock
// would usually win the lock straight back.
void TSimulator::HandOverLock() {
    if (!mWorkerHoldsLock)
        return;
    const std::uint32_t grantsBefore = mLockGrants.load();
    ReleaseWorkerLock();
    while (mLockRequests.load() != 0 && mLockGrants.load() == grantsBefore)
        std::this_thread::yield();
    AcquireWorkerLock();
}

// ------------------------------------------------------------------ gates

// An enabled throttle may make the worker wait, so the simulator lock is let go
// first; it is taken again before the step the gate guards.
bool TSimulator::WaitAtEnabledGate(TSpeedThrottle& ParaThrottle) {
    ReleaseWorkerLock();
    bool passed = true;
    while (std::trunc(ParaThrottle.QuantityAvailable()) == 0.0) {
        if (StopRequested()) {
            passed = false;
            break;
        }
        ParaThrottle.SleepIfWaitingTimeAvailable(1.0);
    }
    AcquireWorkerLock();
    return passed;
}

void TSimulator::UseEnabledUnit(TSpeedThrottle& ParaThrottle) {
    ReleaseWorkerLock();
    ParaThrottle.QuantityUsed(1.0);
    AcquireWorkerLock();
}

// A disabled throttle's bucket is not used, and enabling it empties the bucket and
// restarts its clock anyway, so only an enabled throttle needs the reset.
void TSimulator::ResetThrottle(TSpeedThrottle& ParaThrottle) {
    if (!ParaThrottle.IsEnabled())
        return;
    ReleaseWorkerLock();
    ParaThrottle.Reset();
    AcquireWorkerLock();
}

// ------------------------------------------------------------------ settings

void TSimulator::ApplySettings() {
    if (!mSettings.IsValid())
        return;
    const auto coreSize = static_cast<std::size_t>(mSettings.CoreSize());
    if (mCore.size() != coreSize)
        mCore.resize(coreSize, EmptyInstruction);
    mRandomWarriorPositionGenerator.SetCoreSize(mSettings.CoreSize());
    mRandomWarriorPositionGenerator.SetMaxWarriorSize(mSettings.MaxWarriorSize());
    if (mBreakpoints.size() != coreSize) {
        mBreakpoints.resize(coreSize, 0);
        mBreakpointCount.store(static_cast<std::int32_t>(
            std::count_if(mBreakpoints.begin(), mBreakpoints.end(),
                          [](std::uint8_t ParaKinds) { return ParaKinds != 0; })));
    }
    const auto warriorCount = static_cast<std::size_t>(mSettings.MaxWarriorCount());
    if (mWarrior.size() != warriorCount) {
        mWarrior.resize(warriorCount, nullptr);
        mStepWarriors.resize(warriorCount);
    }
    if (mLimits.mCoreSize != mSettings.CoreSize() || mSampleOfValue.empty()) {
        // Bitwise AND, OR and XOR of two numbers stay below 2 * CoreSize.
        mSampleOfValue.resize(2 * coreSize);
        for (std::size_t v = 0; v < mSampleOfValue.size(); ++v)
            mSampleOfValue[v] =
                (static_cast<double>(v) / static_cast<double>(coreSize) - 0.5) * 2.0;
    }
    mLimits.mCoreSize = mSettings.CoreSize();
    mLimits.mPSpaceSize = mSettings.PSpaceSize();
    mLimits.mMaxCycles = mSettings.MaxCycles();
    mLimits.mMaxRounds = mSettings.MaxRounds();
    mLimits.mBattleType = mSettings.BattleType();
    mLimits.mScoringType = mSettings.ScoringType();
}

// ------------------------------------------------------------------ the worker

void TSimulator::Execute() {
    for (;;) {
        {
            std::unique_lock<std::mutex> control(mControlMutex);
            mControlChanged.wait(control, [this] { return mStartSignal || mTerminated; });
            if (mTerminated)
                return;
            mStartSignal = false;
            mSeriesRunning = true;
        }
        RunSeries();
        {
            std::lock_guard<std::mutex> control(mControlMutex);
            mSeriesRunning = false;
            mDoneSignal = true;
        }
        mControlChanged.notify_all();
    }
}

void TSimulator::RunSeries() {
    AcquireWorkerLock();
    mStatistics = {};
    mInstructionsExecuted = 0;
    mPSpaceRead = false;
    mRound = 0;
    mBattleNumber = 0;
    mBattleResults.clear();
    mCurrentWarriorIndex = 0;
    std::string refusal = CheckSeries();
    {
        std::lock_guard<std::mutex> control(mControlMutex);
        mRefusalReason = refusal;
    }
    if (refusal.empty()) {
        ApplySettings();
        mBattle.ClearScores();
        if (mLimits.mBattleType == sbt_duel)
            ExecuteDuelBattles();
        else if (mLimits.mBattleType == sbt_multi)
            ExecuteMultiBattle();
    }
    // The roster may change (and free warriors) once the series is over; the audio
    // output keeps mixing from the working list, so it must not point at them. Nor
    // may a warrior keep pointing at a shared P-space that the next series moves.
    for (std::int32_t i = 0; i < mBattle.WarriorCount(); ++i)
        mBattle.GetWarrior(i)->SetSharedPSpace(nullptr);
    mCurrentWarrior = nullptr;
    mWarriorCount = 0;
    ReleaseWorkerLock();
}

// Why a series cannot run safely, or empty when it can.
std::string TSimulator::CheckSeries() const {
    std::string settingsFaults;
    if (!mSettings.IsValid(&settingsFaults))
        return "The settings cannot run a battle: " + settingsFaults;
    if (mCoreVisualizer == nullptr)
        return "No core visualizer is attached to the simulator.";
    const std::int32_t rosterCount = mBattle.WarriorCount();
    const std::int32_t battleWarriors =
        mSettings.BattleType() == sbt_multi ? rosterCount : std::min(rosterCount, 2);
    if (mSettings.BattleType() == sbt_multi && rosterCount > mSettings.MaxWarriorCount())
        return "A multi battle of " + std::to_string(rosterCount) +
               " warriors does not fit the core: at most " +
               std::to_string(mSettings.MaxWarriorCount()) + " warriors of " +
               std::to_string(mSettings.MaxWarriorSize()) + " cells fit " +
               std::to_string(mSettings.CoreSize()) + " cells.";
    if (mCoreVisualizer->CoreSize() < mSettings.CoreSize())
        return "The core visualizer holds " + std::to_string(mCoreVisualizer->CoreSize()) +
               " cells, fewer than the core's " + std::to_string(mSettings.CoreSize()) + ".";
    if (mCoreVisualizer->WarriorCount() < battleWarriors)
        return "The core visualizer has room for " +
               std::to_string(mCoreVisualizer->WarriorCount()) + " warriors, the battle has " +
               std::to_string(battleWarriors) + ".";
    return {};
}

void TSimulator::ExecuteDuelBattles() {
    const std::int32_t rosterCount = mBattle.WarriorCount();
    for (std::int32_t first = 0; first < rosterCount; ++first) {
        for (std::int32_t second = first + 1; second < rosterCount; ++second) {
            // Stopped, the series ends here: the battles left are not counted as run.
            if (StopRequested())
                return;
            AcquireWorkerLock();
            mWarrior[0] = mBattle.GetWarrior(first);
            mWarrior[1] = mBattle.GetWarrior(second);
            mWarriorCount = 2;
            mBattleResults.push_back({first, second});
            ExecuteBattle();
        }
    }
}

void TSimulator::ExecuteMultiBattle() {
    AcquireWorkerLock();
    mWarriorCount = mBattle.WarriorCount();
    for (std::int32_t i = 0; i < mWarriorCount; ++i)
        mWarrior[static_cast<std::size_t>(i)] = mBattle.GetWarrior(i);
    mBattleResults.push_back({});
    ExecuteBattle();
}

void TSimulator::ExecuteBattle() {
    AcquireWorkerLock();
    ++mBattleNumber;
    ClearHistory();
    PrepareBattleWarriors();
    ResetThrottle(mRoundThrottle);
    for (std::int32_t round = 0; round < mLimits.mMaxRounds; ++round) {
        if (StopRequested() || !PassGate(mRoundThrottle))
            return;
        PrepareRound(round);
        ResetThrottle(mCycleThrottle);
        if (!ExecuteRoundCycles())
            return;
        EndRound();
        UseUnit(mRoundThrottle);
    }
}

// Every battle starts from cleared P-space with cell 0 at -1 (mod CoreSize). A
// warrior kept by the roster from earlier settings is brought to these sizes here,
// before the first round, so the executor never reaches past its arrays.
void TSimulator::PrepareBattleWarriors() {
    for (std::int32_t i = 0; i < mWarriorCount; ++i) {
        TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(i)];
        if (warrior.PSpaceSize() != mLimits.mPSpaceSize)
            warrior.SetPSpaceSize(mLimits.mPSpaceSize);
        // The audio signal is kept only for a listener: a run without reports does not
        // hold a value for every cycle it might run.
        if (mReporting && warrior.AudioSignalSize() < mLimits.mMaxCycles)
            warrior.SetAudioSignalSize(mLimits.mMaxCycles);
        warrior.ClearPSpace();
        warrior.PSpace()[0] = static_cast<std::uint16_t>(mLimits.mCoreSize - 1);
    }
    ShareBattlePSpaces();
}

// Warriors of this battle with the same PIN get one cleared P-space for every cell
// but cell 0, which keeps each one's own round result; a PIN that no other warrior
// of the battle has shares nothing. Sized before the first round, like the rest.
void TSimulator::ShareBattlePSpaces() {
    for (std::int32_t i = 0; i < mWarriorCount; ++i)
        mWarrior[static_cast<std::size_t>(i)]->SetSharedPSpace(nullptr);
    if (mSharedPSpaces.size() < static_cast<std::size_t>(mWarriorCount))
        mSharedPSpaces.resize(static_cast<std::size_t>(mWarriorCount));
    for (std::int32_t i = 0; i < mWarriorCount; ++i) {
        TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(i)];
        if (!warrior.PSpacePin() || warrior.PSpaceAccess().mShared != nullptr)
            continue; // no PIN, or its group is formed already
        TPSpaceArray& shared = mSharedPSpaces[static_cast<std::size_t>(i)];
        for (std::int32_t j = i + 1; j < mWarriorCount; ++j) {
            TSimulatorWarrior& partner = *mWarrior[static_cast<std::size_t>(j)];
            if (partner.PSpacePin() != warrior.PSpacePin())
                continue;
            if (warrior.PSpaceAccess().mShared == nullptr) {
                shared.assign(static_cast<std::size_t>(mLimits.mPSpaceSize), 0);
                warrior.SetSharedPSpace(&shared);
            }
            partner.SetSharedPSpace(&shared);
        }
    }
}

void TSimulator::PrepareRound(std::int32_t ParaRound) {
    mRound = ParaRound;
    mStepUnderWay = {};
    mNextWarriorIndex = 0;
    std::fill(mCore.begin(), mCore.end(), EmptyInstruction);
    mCoreVisualizer->Reset();
    mAudioCycle = 0.0;
    mCycle.store(0, std::memory_order_relaxed);
    for (std::int32_t i = 0; i < mWarriorCount; ++i) {
        TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(i)];
        // A whole round's signal, cleared only for a listener: a run without reports
        // would spend more on clearing it than on many a round.
        if (mReporting)
            warrior.ClearAudioSignals();
        warrior.ProcessQueue().Reset();
    }
    const std::vector<std::int32_t>& positions = RoundPositions(ParaRound);
    for (std::int32_t i = 0; i < mWarriorCount; ++i) {
        const std::int32_t position = static_cast<std::size_t>(i) < positions.size()
                                          ? positions[static_cast<std::size_t>(i)]
                                          : -1;
        if (position < 0)
            continue;
        LoadWarrior(i, position);
    }
    // Counted here too, so that a round of no cycles ends with a true count.
    mWarriorsAlive = CountWarriorsAlive();
}

// Where the warriors start in this round (-1: left out for want of room): the
// placer's, when there is one, else drawn now, the first round's fixed ones first.
const std::vector<std::int32_t>& TSimulator::RoundPositions(std::int32_t ParaRound) {
    if (mRoundPlacer) {
        mDrawnPositions = mRoundPlacer(ParaRound);
        for (std::int32_t& position : mDrawnPositions)
            if (position >= 0)
                position = ReduceModulo(position, mLimits.mCoreSize);
        return mDrawnPositions;
    }
    static const std::vector<std::int32_t> noneFixed;
    mRandomWarriorPositionGenerator.PlaceRound(
        mWarriorCount, ParaRound == 0 ? mFirstRoundPositions : noneFixed, mDrawnPositions);
    return mDrawnPositions;
}

// Copies the code into the core from ParaPosition on (wrapping at the end), marks
// it loaded and queues the first process. The numbers are brought into the core's
// range on the way in: the executor relies on that and checks nothing itself.
void TSimulator::LoadWarrior(std::int32_t ParaWarriorIndex, std::int32_t ParaPosition) {
    TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(ParaWarriorIndex)];
    const std::int32_t coreSize = mLimits.mCoreSize;
    const TinstructionArray& code = warrior.Instruction();
    std::int32_t cell = ParaPosition;
    for (const Tinstruction& instruction : code) {
        Tinstruction& target = mCore[static_cast<std::size_t>(cell)];
        target = instruction;
        target.mValueA = Tinstruction::SecureNumber(instruction.mValueA, coreSize);
        target.mValueB = Tinstruction::SecureNumber(instruction.mValueB, coreSize);
        mCoreVisualizer->MarkCell(cell, static_cast<std::uint8_t>(ParaWarriorIndex),
                                  scv_cot_loaded);
        cell = cell + 1 == coreSize ? 0 : cell + 1;
    }
    TSimulatorProcessQueue& queue = warrior.ProcessQueue();
    queue.EnQueue(static_cast<std::uint16_t>(
        ReduceModulo(std::int64_t{ParaPosition} + warrior.InstructionStart(), coreSize)));
    mCoreVisualizer->SetWarriorInstructionPointer(ParaWarriorIndex, queue.GetHead());
}

// Wins and ties are counted whatever the scoring type, so that results which do not
// depend on it can be reported.
void TSimulator::CountRoundResults() {
    for (std::int32_t i = 0; i < mWarriorCount; ++i) {
        TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(i)];
        if (warrior.ProcessQueue().Processes() == 0)
            continue;
        if (mWarriorsAlive == 1)
            warrior.AddWin();
        else
            warrior.AddTie();
    }
    if (mBattleResults.empty())
        return;
    TBattleResult& result = mBattleResults.back();
    ++result.mRounds;
    if (result.mFirst < 0 || mWarriorCount != 2)
        return;
    const bool firstAlive = mWarrior[0]->ProcessQueue().Processes() > 0;
    const bool secondAlive = mWarrior[1]->ProcessQueue().Processes() > 0;
    if (firstAlive && !secondAlive)
        ++result.mWinsFirst;
    else if (secondAlive && !firstAlive)
        ++result.mWinsSecond;
    else if (firstAlive && secondAlive)
        ++result.mTies;
}

void TSimulator::EndRound() {
    ++mStatistics.mRounds;
    CountRoundResults();
    for (std::int32_t i = 0; i < mWarriorCount; ++i) {
        TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(i)];
        warrior.PSpace()[0] =
            static_cast<std::uint16_t>(warrior.ProcessQueue().Processes() > 0 ? mWarriorsAlive : 0);
    }
    switch (mLimits.mScoringType) {
    case sst_wins_only:
        ScoreWinsOnly();
        break;
    case sst_wins_plus_ties:
        ScoreWinsPlusTies();
        break;
    case sst_survivors:
        ScoreSurvivors();
        break;
    }
}

// ------------------------------------------------------------------ scoring

void TSimulator::AwardSurvivors(std::int32_t ParaPoints) {
    for (std::int32_t i = 0; i < mWarriorCount; ++i) {
        TSimulatorWarrior& warrior = *mWarrior[static_cast<std::size_t>(i)];
        if (warrior.ProcessQueue().Processes() > 0)
            warrior.SetScore(warrior.Score() + ParaPoints);
    }
}

void TSimulator::ScoreWinsOnly() {
    if (mWarriorsAlive == 1)
        AwardSurvivors(1);
}

void TSimulator::ScoreWinsPlusTies() {
    if (mWarriorsAlive >= 1)
        AwardSurvivors(mWarriorsAlive == 1 ? 3 : 1);
}

void TSimulator::ScoreSurvivors() {
    if (mWarriorsAlive >= 1)
        AwardSurvivors((mWarriorCount * mWarriorCount - 1) / mWarriorsAlive);
}

// ------------------------------------------------------------------ audio

double TSimulator::GetAudioSample(double ParaSamplesPerCycle) {
    return MixAudioSample(mWarrior, mWarriorCount, mCycle.load(std::memory_order_relaxed),
                          mAudioCycle, ParaSamplesPerCycle);
}

double TSimulator::MixAudioSample(const TsimulatorWarriorArray& ParaWarriors,
                                  std::int32_t ParaWarriorCount, std::int32_t ParaCycle,
                                  double& ParaAudioCycle, double ParaSamplesPerCycle) {
    if (!std::isfinite(ParaSamplesPerCycle) || ParaSamplesPerCycle <= 0.0)
        return 0.0;
    double sum = 0.0;
    double covered = 0.0;
    const double step = 1.0 / ParaSamplesPerCycle;
    while (covered < 1.0 && static_cast<double>(ParaCycle) > ParaAudioCycle) {
        const auto index = static_cast<std::size_t>(std::floor(ParaAudioCycle));
        for (std::int32_t i = 0; i < ParaWarriorCount; ++i)
            sum += ParaWarriors[static_cast<std::size_t>(i)]->AudioSignal()[index];
        if (ParaWarriorCount > 0)
            sum /= ParaWarriorCount;
        ParaAudioCycle += step;
        covered += ParaSamplesPerCycle;
    }
    return sum;
}
