/*
 * Runs a battle plan across all processes of an MPI run from rank 0. This process's own threads
 * draw works from the plan through a fighter pool, while a polling loop posts batches of works to
 * each other rank, counts what each rank holds, and feeds returned results into the same progress.
 * Each round of the loop moves posted sends on, tops up every rank, sends a cancel once when the
 * progress stops, drains every arrived message, and then checks for the end and for lost ranks.
 * The encoded setup and roster go out before any works, and only when they differ from the last
 * ones sent.
 */
#include "battle/battle_mpi_executor.h"

#include "battle/battle_fighter_pool.h"
#include "battle/battle_options.h"
#include "battle/battle_peer_watch.h"
#include "battle/battle_plan_progress.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

// Works another process holds per thread: one under way and one waiting, so that
// its thread starts the next as soon as one ends, without a message in between.
constexpr std::size_t HeldPerJob = 2;

// How long the loop rests when nothing came and nothing went: short beside any
// battle, long enough to cost nothing.
constexpr std::chrono::microseconds Rest{500};

// A process silent this long while it holds works is lost (it says it is alive every
// few seconds); a gap this long between two looks is this process's own pause.
constexpr std::chrono::seconds LostAfter{60};
constexpr std::chrono::seconds PauseAfter{10};

} // namespace

TMpiBattleExecutor::TMpiBattleExecutor(TMpiLink& ParaLink, std::int32_t ParaJobs,
                                       std::vector<std::int32_t> ParaWorkerJobs,
                                       std::vector<std::string> ParaWorkerHosts)
    : mLink(ParaLink), mJobs(ParaJobs), mWorkerJobs(std::move(ParaWorkerJobs)),
      mWorkerHosts(std::move(ParaWorkerHosts)) {}

std::int32_t TMpiBattleExecutor::Width() const {
    // Sums the threads of every process, starting from this one's. For example, mJobs 4 and
    // mWorkerJobs {8, 8} give 20.
    return std::accumulate(mWorkerJobs.begin(), mWorkerJobs.end(), mJobs);
}

void TMpiBattleExecutor::SendRun(const TBattleSetup& ParaSetup,
                                 std::span<const TLoadedWarrior> ParaRoster) {
    TWireBytes run = EncodeBattleRun(ParaSetup, ParaRoster);
    // The whole encoded run is compared byte for byte. A plan with the same setup and roster posts
    // nothing, so the other ranks keep their pools.
    if (run == mSentRun)
        return;
    // One shared buffer serves every post, so the bytes are not copied once per rank; the link
    // keeps it alive until each send has gone.
    const auto shared = std::make_shared<const TWireBytes>(run);
    for (std::size_t worker = 0; worker < mWorkerJobs.size(); ++worker)
        mLink.Post(static_cast<int>(worker + 1), bmt_run, shared);
    mSentRun = std::move(run);
}

bool TMpiBattleExecutor::Execute(const TBattleSetup& ParaSetup,
                                 std::span<const TLoadedWarrior> ParaRoster,
                                 const TBattlePlan& ParaPlan, const TBattleResultSink& ParaSink,
                                 const std::atomic<bool>* ParaCancel) {
    SendRun(ParaSetup, ParaRoster);
    const auto width = static_cast<std::size_t>(Width());
    // The window is sized from the threads of the whole run, not from this process alone.
    TPlanProgress progress(ParaPlan, ParaSink, ParaCancel, width * BattleWindowPerJob);
    // The local threads and the loop below draw from the same progress, so works go to whichever
    // process is free, and results from both sides end in Finish.
    TFighterPool pool(
        ParaSetup, ParaRoster,
        [&]() -> std::optional<TNumberedWork> {
            if (const std::optional<std::size_t> index = progress.Take())
                return TNumberedWork{*index, ParaPlan.Work(*index)};
            return std::nullopt;
        },
        [&](std::size_t ParaIndex, std::optional<TBattleWorkResult> ParaResult) {
            progress.Finish(ParaIndex, std::move(ParaResult));
        },
        ParaCancel, mJobs);

    const std::size_t workers = mWorkerJobs.size();
    // Counts the works posted to each rank and not yet returned. It bounds further posts, decides
    // the end of the loop, and feeds the loss check.
    std::vector<std::size_t> held(workers, 0);
    TPeerWatch watch(workers, LostAfter, PauseAfter, TClock::now());
    bool cancelSent = false;
    for (;;) {
        const TClock::time_point now = TClock::now();
        bool moved = false;
        mLink.Progress();
        for (std::size_t worker = 0; worker < workers; ++worker) {
            // For example, a rank with 4 threads has room for 8 works; if it holds 5, up to 3 more
            // go in one message.
            const std::size_t room = static_cast<std::size_t>(mWorkerJobs[worker]) * HeldPerJob;
            std::vector<TNumberedWork> works;
            while (held[worker] + works.size() < room) {
                const std::optional<std::size_t> index = progress.TryTake();
                // Nothing to hand out now ends this rank's batch; the loop goes on to the next
                // rank.
                if (!index)
                    break;
                works.emplace_back(*index, ParaPlan.Work(*index));
            }
            if (works.empty())
                continue;
            held[worker] += works.size();
            watch.Holding(worker, held[worker], now);
            mLink.Post(static_cast<int>(worker + 1), bmt_works, EncodeWorks(works));
            moved = true;
        }
        // The cancel is sent once, and only to ranks still holding works. Such a rank returns its
        // unstarted works as empty results, so its held count still reaches zero.
        if (!cancelSent && progress.Stopping()) {
            for (std::size_t worker = 0; worker < workers; ++worker)
                if (held[worker] > 0)
                    mLink.Post(static_cast<int>(worker + 1), bmt_cancel, TWireBytes{});
            cancelSent = true;
        }
        while (std::optional<TBattleMessage> message = mLink.TryReceive(MPI_ANY_SOURCE)) {
            moved = true;
            const auto worker = static_cast<std::size_t>(message->mRank - 1);
            // Rank 0 wraps to a huge index and so also fails the second test; worker is only used
            // after this check.
            if (message->mRank < 1 || worker >= workers)
                AbortBattleRun("a message from rank " + std::to_string(message->mRank) +
                                   ", which is no process of this run",
                               BattleExitLost);
            // Any message, an alive one included, counts as a sign of life.
            watch.Heard(worker, now);
            if (message->mTag == bmt_alive)
                continue;
            std::vector<TNumberedResult> results;
            std::string error;
            // More results than held would wrap the unsigned count. For example, held 2 and 3
            // results end the run.
            if (message->mTag != bmt_results || !DecodeResults(message->mBytes, results, error) ||
                results.size() > held[worker])
                AbortBattleRun("rank " + std::to_string(message->mRank) +
                                   " sent what it was not "
                                   "asked for" +
                                   (error.empty() ? "" : ": " + error),
                               BattleExitLost);
            held[worker] -= results.size();
            watch.Holding(worker, held[worker], now);
            // Results may come in any order; the index places each one in the plan.
            for (auto& [index, result] : results)
                progress.Finish(index, std::move(result));
        }
        const bool nothingHeld = std::all_of(held.begin(), held.end(),
                                             [](std::size_t ParaHeld) { return ParaHeld == 0; });
        // The loop ends only when no other rank holds works and the progress has ended handing
        // out. The local threads are waited for by Join below.
        if (nothingHeld && progress.HandingOutEnded())
            break;
        // The check comes after the messages are drained, so a message that came in this round
        // counts.
        if (const std::optional<std::size_t> lost = watch.Lost(now)) {
            const std::size_t seconds = LostAfter.count();
            AbortBattleRun("rank " + std::to_string(*lost + 1) + " on " + mWorkerHosts[*lost] +
                               " has sent nothing for " + std::to_string(seconds) +
                               " s while it held works: it is taken as lost, and the run ends.",
                           BattleExitLost);
        }
        if (!moved)
            std::this_thread::sleep_for(Rest);
    }
    pool.Join();
    // The answer comes from the progress, which also covers cancelled plans.
    return progress.AllHandedOn();
}
