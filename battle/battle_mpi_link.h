#pragma once

// The messages between the processes of an MPI run of quorvane-battle, over
// MPI_COMM_WORLD. Nothing waits on a send: a message is posted and goes while both
// sides keep looking for what arrived, so two processes that send to each other at
// once never wait on each other. Only the thread that joined MPI calls it.

#include "battle/battle_wire.h"

#include <mpi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

enum TBattleMessageTag : int {
    bmt_run = 1, // first -> others: the setup and roster of the works that follow
    bmt_works,   // first -> others: works to fight
    bmt_cancel,  // first -> others: drop the works not begun, stop those under way
    bmt_quit,    // first -> others: the run is over
    bmt_results, // others -> first: works that ended, or were dropped
    bmt_alive,   // others -> first: still fighting what it holds
};

struct TBattleMessage {
    int mRank = 0;
    int mTag = 0;
    TWireBytes mBytes;
};

class TMpiLink {
public:
    TMpiLink() = default;
    // Waits until every posted message has gone.
    ~TMpiLink();
    TMpiLink(const TMpiLink&) = delete;
    TMpiLink& operator=(const TMpiLink&) = delete;

    // Posts ParaBytes to ParaRank; it goes while the link is used. Several posts may
    // share one message's bytes.
    void Post(int ParaRank, TBattleMessageTag ParaTag, std::shared_ptr<const TWireBytes> ParaBytes);
    void Post(int ParaRank, TBattleMessageTag ParaTag, TWireBytes ParaBytes);
    // Lets posted messages go on, and forgets those that went.
    void Progress();
    // Waits until every posted message has gone.
    void Flush();
    // The next message from ParaSource (MPI_ANY_SOURCE: from anyone) that has
    // arrived, if any.
    std::optional<TBattleMessage> TryReceive(int ParaSource);

private:
    struct TPosted {
        MPI_Request mRequest;
        std::shared_ptr<const TWireBytes> mBytes; // kept until the message has gone
    };
    std::vector<std::unique_ptr<TPosted>> mPosted;
};

// This process's rank and the number of processes in the run.
int BattleRank();
int BattleRanks();

// Ends every process of the run after printing "quorvane-battle: " and ParaMessage
// on standard error; the launcher exits with ParaStatus.
[[noreturn]] void AbortBattleRun(const std::string& ParaMessage, int ParaStatus);
