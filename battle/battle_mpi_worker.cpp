#include "battle/battle_mpi_worker.h"

#include "battle/battle_fighter_pool.h"
#include "battle/battle_options.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

// How long the loop rests when nothing came and nothing went: while it holds works,
// short beside any battle; while it waits for the first process to plan, longer.
constexpr std::chrono::microseconds BusyRest{500};
constexpr std::chrono::milliseconds IdleRest{10};

// While it holds works, it says it is alive at least this often.
constexpr std::chrono::seconds AliveEvery{5};

// The works handed to this process that no thread has taken yet.
class TWorkQueue {
public:
    void Add(std::vector<TNumberedWork> ParaWorks) {
        const std::lock_guard<std::mutex> lock(mMutex);
        for (TNumberedWork& work : ParaWorks)
            mWorks.push_back(std::move(work));
        mChanged.notify_all();
    }

    // The next work; waits for one. Nothing once closed.
    std::optional<TNumberedWork> Take() {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mClosed || !mWorks.empty(); });
        if (mClosed)
            return std::nullopt;
        TNumberedWork work = std::move(mWorks.front());
        mWorks.pop_front();
        return work;
    }

    std::vector<TNumberedWork> TakeAll() {
        const std::lock_guard<std::mutex> lock(mMutex);
        std::vector<TNumberedWork> works(std::make_move_iterator(mWorks.begin()),
                                         std::make_move_iterator(mWorks.end()));
        mWorks.clear();
        return works;
    }

    void Close() {
        const std::lock_guard<std::mutex> lock(mMutex);
        mClosed = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<TNumberedWork> mWorks;
    bool mClosed = false;
};

// The results the threads have ended and the loop has not sent yet.
class TResultOutbox {
public:
    void Add(TNumberedResult ParaResult) {
        const std::lock_guard<std::mutex> lock(mMutex);
        mResults.push_back(std::move(ParaResult));
    }
    std::vector<TNumberedResult> TakeAll() {
        const std::lock_guard<std::mutex> lock(mMutex);
        return std::exchange(mResults, {});
    }

private:
    std::mutex mMutex;
    std::vector<TNumberedResult> mResults;
};

class TBattleWorker {
public:
    TBattleWorker(TMpiLink& ParaLink, std::int32_t ParaJobs) : mLink(ParaLink), mJobs(ParaJobs) {}
    ~TBattleWorker() { StopFighting(); }

    int Serve() {
        TClock::time_point lastSent = TClock::now();
        for (;;) {
            const TClock::time_point now = TClock::now();
            bool moved = false;
            mLink.Progress();
            std::vector<TNumberedResult> results = mOutbox.TakeAll();
            if (!results.empty()) {
                mHeld -= results.size();
                mLink.Post(0, bmt_results, EncodeResults(results));
                lastSent = now;
                moved = true;
            } else if (mHeld > 0 && now - lastSent >= AliveEvery) {
                mLink.Post(0, bmt_alive, TWireBytes{});
                lastSent = now;
            }
            // Every work of the cancelled plan is accounted for: the next plan's
            // works, which only come after, are fought again.
            if (mHeld == 0)
                mCancel = false;
            while (std::optional<TBattleMessage> message = mLink.TryReceive(0)) {
                moved = true;
                if (message->mTag == bmt_quit)
                    return BattleExitSuccess;
                Handle(*message);
            }
            if (!moved)
                std::this_thread::sleep_for(mHeld > 0 ? TClock::duration(BusyRest)
                                                      : TClock::duration(IdleRest));
        }
    }

private:
    void Handle(const TBattleMessage& ParaMessage) {
        std::string error;
        switch (ParaMessage.mTag) {
        case bmt_run:
            StopFighting();
            if (!DecodeBattleRun(ParaMessage.mBytes, mSetup, mRoster, error))
                Fail(error);
            StartFighting();
            return;
        case bmt_works: {
            std::vector<TNumberedWork> works;
            if (!mPool || !DecodeWorks(ParaMessage.mBytes, mRoster.size(), works, error))
                Fail(error.empty() ? "works came before their run" : error);
            mHeld += works.size();
            mQueue->Add(std::move(works));
            return;
        }
        case bmt_cancel:
            mCancel = true;
            if (mQueue)
                for (TNumberedWork& work : mQueue->TakeAll())
                    mOutbox.Add({work.first, std::nullopt});
            return;
        default:
            Fail("a message of an unknown kind (" + std::to_string(ParaMessage.mTag) + ")");
        }
    }

    void StartFighting() {
        mQueue = std::make_unique<TWorkQueue>();
        mPool = std::make_unique<TFighterPool>(
            mSetup, mRoster, [this] { return mQueue->Take(); },
            [this](std::size_t ParaIndex, std::optional<TBattleWorkResult> ParaResult) {
                mOutbox.Add({ParaIndex, std::move(ParaResult)});
            },
            &mCancel, mJobs);
        if (mPool->Threads() == 0)
            Fail("the system gives no thread to fight with");
    }

    void StopFighting() {
        if (mQueue)
            mQueue->Close();
        mPool.reset();
        mQueue.reset();
    }

    [[noreturn]] void Fail(const std::string& ParaReason) {
        AbortBattleRun("rank " + std::to_string(BattleRank()) + ": " + ParaReason, BattleExitLost);
    }

    TMpiLink& mLink;
    const std::int32_t mJobs;
    TBattleSetup mSetup;
    std::vector<TLoadedWarrior> mRoster;
    std::unique_ptr<TWorkQueue> mQueue;
    TResultOutbox mOutbox;
    std::atomic<bool> mCancel{false};
    std::unique_ptr<TFighterPool> mPool; // after what its threads use
    std::size_t mHeld = 0;               // works handed to this process, not yet sent back
};

} // namespace

int ServeBattleWorks(TMpiLink& ParaLink, std::int32_t ParaJobs) {
    TBattleWorker worker(ParaLink, ParaJobs);
    return worker.Serve();
}
