/*
 * Wraps non-blocking MPI point-to-point messages over MPI_COMM_WORLD. Post starts an MPI_Isend and
 * keeps its request and bytes in mPosted. Progress tests them and drops those that completed,
 * while Flush and the destructor wait for all of them. TryReceive probes for a message, then
 * receives exactly that one at its own size. The file also has rank queries and a run-wide abort.
 */
#include "battle/battle_mpi_link.h"

#include "battle/battle_options.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

TMpiLink::~TMpiLink() {
    Flush();
}

void TMpiLink::Post(int ParaRank, TBattleMessageTag ParaTag,
                    std::shared_ptr<const TWireBytes> ParaBytes) {
    // MPI takes the count as an int, so a larger buffer could not be described.
    if (ParaBytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        AbortBattleRun("a message of " + std::to_string(ParaBytes->size()) +
                           " bytes is too large to send to another process",
                       BattleExitRefused);
    auto posted = std::make_unique<TPosted>();
    // The shared pointer keeps the buffer alive while MPI may still read it.
    posted->mBytes = std::move(ParaBytes);
    MPI_Isend(posted->mBytes->data(), static_cast<int>(posted->mBytes->size()), MPI_BYTE, ParaRank,
              ParaTag, MPI_COMM_WORLD, &posted->mRequest);
    mPosted.push_back(std::move(posted));
}

void TMpiLink::Post(int ParaRank, TBattleMessageTag ParaTag, TWireBytes ParaBytes) {
    Post(ParaRank, ParaTag, std::make_shared<const TWireBytes>(std::move(ParaBytes)));
}

void TMpiLink::Progress() {
    std::erase_if(mPosted, [](const std::unique_ptr<TPosted>& ParaPosted) {
        int gone = 0;
        // A completed request is freed by MPI_Test, so its entry can be erased.
        MPI_Test(&ParaPosted->mRequest, &gone, MPI_STATUS_IGNORE);
        return gone != 0;
    });
}

void TMpiLink::Flush() {
    // The destructor calls this, so no buffer is freed under a send still under way.
    for (const std::unique_ptr<TPosted>& posted : mPosted)
        MPI_Wait(&posted->mRequest, MPI_STATUS_IGNORE);
    mPosted.clear();
}

std::optional<TBattleMessage> TMpiLink::TryReceive(int ParaSource) {
    int arrived = 0;
    MPI_Status status;
    // The probe gives the source, tag and size. The receive below names that same source and tag
    // and takes the probed message; a zero-byte alive message gives an empty buffer.
    MPI_Iprobe(ParaSource, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status);
    if (arrived == 0)
        return std::nullopt;
    int count = 0;
    MPI_Get_count(&status, MPI_BYTE, &count);
    TBattleMessage message{status.MPI_SOURCE, status.MPI_TAG,
                           TWireBytes(static_cast<std::size_t>(count))};
    MPI_Recv(message.mBytes.data(), count, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG,
             MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return message;
}

int BattleRank() {
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    return rank;
}

int BattleRanks() {
    int ranks = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    return ranks;
}

void AbortBattleRun(const std::string& ParaMessage, int ParaStatus) {
    // Flushing stdout first keeps earlier output ahead of the error line.
    std::fflush(stdout);
    std::fprintf(stderr, "quorvane-battle: %s\n", ParaMessage.c_str());
    std::fflush(stderr);
    MPI_Abort(MPI_COMM_WORLD, ParaStatus);
    // _Exit keeps the noreturn promise if MPI_Abort returns, and it skips destructors such as the
    // link's wait.
    std::_Exit(ParaStatus);
}
