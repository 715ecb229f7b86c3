#pragma once

// The processes one quorvane-battle run is made of. Started by an MPI launcher
// (mpirun, or srun under Slurm) on several processes, the first process (rank 0) does
// everything the program does alone: it reads the warriors, plans the battles,
// gathers the results and prints; the others only fight the works it hands them,
// with the setup and the assembled warriors it sends them. Started any other way
// (or on one process), it is this one process and nothing else changes.
//
// A build without MPI has only the one process.

#include "battle/battle_executor.h"

#include <cstdint>
#include <memory>

class TBattleCluster {
public:
    // Joins the MPI run when an MPI launcher started the program (and does nothing
    // otherwise). ParaJobs: the threads this process fights with (--jobs, or its
    // processors); every process says its own.
    TBattleCluster(int& ParaArgc, char**& ParaArgv, std::int32_t ParaJobs);
    // The first process tells the others that the run is over; then every process
    // leaves the MPI run.
    ~TBattleCluster();
    TBattleCluster(const TBattleCluster&) = delete;
    TBattleCluster& operator=(const TBattleCluster&) = delete;

    // A process that only fights for the first one: ServeWorks is all it does.
    bool IsWorker() const;
    // Fights what the first process hands out until it says the run is over.
    // Returns the exit status.
    int ServeWorks();

    // The first process's executor: every process of the run with its threads, or,
    // alone, this process's threads (MakeBattleExecutor). Destroy it before the cluster.
    std::unique_ptr<TBattleExecutor> MakeExecutor();

private:
    class TMembership;
    std::unique_ptr<TMembership> mMembership;
    std::int32_t mJobs;
};
