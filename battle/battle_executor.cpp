#include "battle/battle_executor.h"

#include "battle/battle_work_simulator.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Works a job may run ahead of the oldest unfinished one: enough that a long battle
// does not hold the others up, few enough that the results waiting for it stay small.
constexpr std::size_t WindowPerJob = 32;

// How often a job waiting for the window looks at the cancel flag.
constexpr std::chrono::milliseconds CancelPoll{50};

// What the jobs of one Execute share, under its mutex.
class TPlanProgress {
public:
    TPlanProgress(const TBattlePlan& ParaPlan, const TBattleResultSink& ParaSink,
                  const std::atomic<bool>* ParaCancel, std::size_t ParaWindow)
        : mPlan(ParaPlan), mSink(ParaSink), mCancel(ParaCancel), mWindow(ParaWindow) {}

    // The next work to fight, or nothing when the run is over for this job.
    std::optional<std::size_t> Take() {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            if (mStopped || Cancelled() || mNext >= mPlan.Count())
                return std::nullopt;
            if (mNext < mOldest + mWindow)
                return mNext++;
            mChanged.wait_for(lock, CancelPoll);
        }
    }

    // A work has ended: whole, or dropped (nothing) after a cancel. Hands on every
    // result that is next in plan order.
    void Finish(std::size_t ParaIndex, std::optional<TBattleWorkResult> ParaResult) {
        const std::lock_guard<std::mutex> lock(mMutex);
        mEnded.emplace(ParaIndex, std::move(ParaResult));
        while (!mEnded.empty() && mEnded.begin()->first == mOldest) {
            auto ended = mEnded.extract(mEnded.begin());
            ++mOldest;
            if (!ended.mapped() || mStopped)
                continue;
            if (mSink(ended.key(), std::move(*ended.mapped())))
                ++mHandedOn;
            else
                mStopped = true;
        }
        mChanged.notify_all();
    }

    bool AllHandedOn() const { return !mStopped && mHandedOn == mPlan.Count(); }

private:
    bool Cancelled() const { return mCancel != nullptr && mCancel->load(); }

    const TBattlePlan& mPlan;
    const TBattleResultSink& mSink;
    const std::atomic<bool>* mCancel;
    const std::size_t mWindow;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::size_t mNext = 0;   // the next work to hand out
    std::size_t mOldest = 0; // the first work not yet handed on (or dropped)
    std::size_t mHandedOn = 0;
    bool mStopped = false;                                          // the sink asked to end
    std::map<std::size_t, std::optional<TBattleWorkResult>> mEnded; // waiting for mOldest
};

} // namespace

TThreadBattleExecutor::TThreadBattleExecutor(std::int32_t ParaJobs)
    : mJobs(std::max(ParaJobs, 1)) {}

bool TThreadBattleExecutor::Execute(const TBattleSetup& ParaSetup,
                                    std::span<const TLoadedWarrior> ParaRoster,
                                    const TBattlePlan& ParaPlan, const TBattleResultSink& ParaSink,
                                    const std::atomic<bool>* ParaCancel) {
    const auto jobs = static_cast<std::size_t>(mJobs);
    TPlanProgress progress(ParaPlan, ParaSink, ParaCancel, jobs * WindowPerJob);
    const auto fightWorks = [&] {
        std::optional<TBattleWorkSimulator> simulator;
        while (const std::optional<std::size_t> index = progress.Take()) {
            const TBattleWork work = ParaPlan.Work(*index);
            if (!simulator)
                simulator.emplace(ParaSetup);
            TBattleWorkResult result = simulator->Fight(ParaRoster, work, ParaCancel);
            // A battle the cancel stopped has fewer rounds than its work: it is dropped.
            const bool whole = !result.mError.empty() || result.mStatistics.mRounds == work.mRounds;
            progress.Finish(*index, whole ? std::optional(std::move(result)) : std::nullopt);
        }
    };
    const std::size_t helpers = std::min(ParaPlan.Count(), jobs);
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < helpers; ++i)
        threads.emplace_back(fightWorks);
    fightWorks();
    for (std::thread& thread : threads)
        thread.join();
    return progress.AllHandedOn();
}

std::unique_ptr<TBattleExecutor> MakeBattleExecutor(std::int32_t ParaJobs) {
    return std::make_unique<TThreadBattleExecutor>(ParaJobs);
}
