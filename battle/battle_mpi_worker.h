#pragma once

// A process of an MPI run other than the first: it reads no file and prints
// nothing. It fights the works the first process sends, on ParaJobs threads, with the
// setup and roster that came before them, sends each result back as it ends, says
// it is alive every few seconds while it holds works, drops what it holds when told
// to cancel, and returns once told that the run is over.

#include "battle/battle_mpi_link.h"

#include <cstdint>

// Returns the exit status (0).
int ServeBattleWorks(TMpiLink& ParaLink, std::int32_t ParaJobs);
