// A build with MPI: started by an MPI launcher, the program joins the run.

#include "battle/battle_cluster.h"

#include "battle/battle_mpi_executor.h"
#include "battle/battle_mpi_link.h"
#include "battle/battle_mpi_worker.h"
#include "battle/battle_options.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Whether an MPI launcher started this process: mpirun of Open MPI, or a launcher
// that speaks PMIx or PMI (srun, Hydra). Started any other way, joining MPI would
// cost a second and could only make a run of one process.
bool StartedByMpiLauncher() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"})
        if (std::getenv(name) != nullptr)
            return true;
    return false;
}

// The launcher ends every process of the run when one of them dies (or when the job
// is cancelled): the first process says so before it goes, in the one place the
// user reads.
extern "C" void EndedFromOutside(int) {
    static const char message[] =
        "quorvane-battle: the run was ended from outside: one of its processes was lost, or "
        "the job was cancelled. Nothing more is printed; an optimisation with --resume goes on "
        "from the battles its file kept.\n";
    const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    static_cast<void>(written);
    _exit(BattleExitLost);
}

} // namespace

class TBattleCluster::TMembership {
public:
    explicit TMembership(int& ParaArgc, char**& ParaArgv, std::int32_t ParaJobs) {
        int provided = MPI_THREAD_SINGLE;
        MPI_Init_thread(&ParaArgc, &ParaArgv, MPI_THREAD_FUNNELED, &provided);
        mRank = BattleRank();
        mRanks = BattleRanks();
        if (provided < MPI_THREAD_FUNNELED)
            AbortBattleRun("the MPI library cannot run beside the threads that fight",
                           BattleExitRefused);
        GatherWhoFights(ParaJobs);
        mLink.emplace();
    }

    ~TMembership() {
        if (mRank == 0)
            for (int worker = 1; worker < mRanks; ++worker)
                mLink->Post(worker, bmt_quit, TWireBytes{});
        mLink.reset();
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        MPI_Finalize();
    }

    int mRank = 0;
    int mRanks = 1;
    std::vector<std::int32_t> mJobs; // of every rank, on the first
    std::vector<std::string> mHosts; // of every rank, on the first
    std::optional<TMpiLink> mLink;

private:
    void GatherWhoFights(std::int32_t ParaJobs) {
        int jobs = ParaJobs;
        std::vector<int> allJobs(static_cast<std::size_t>(mRanks));
        MPI_Gather(&jobs, 1, MPI_INT, allJobs.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
        char host[MPI_MAX_PROCESSOR_NAME] = {};
        int length = 0;
        MPI_Get_processor_name(host, &length);
        std::vector<char> allHosts(static_cast<std::size_t>(mRanks) * MPI_MAX_PROCESSOR_NAME);
        MPI_Gather(host, MPI_MAX_PROCESSOR_NAME, MPI_CHAR, allHosts.data(), MPI_MAX_PROCESSOR_NAME,
                   MPI_CHAR, 0, MPI_COMM_WORLD);
        if (mRank != 0)
            return;
        for (int rank = 0; rank < mRanks; ++rank) {
            mJobs.push_back(allJobs[static_cast<std::size_t>(rank)]);
            const char* name =
                allHosts.data() + static_cast<std::size_t>(rank) * MPI_MAX_PROCESSOR_NAME;
            mHosts.emplace_back(name, strnlen(name, MPI_MAX_PROCESSOR_NAME));
        }
    }
};

TBattleCluster::TBattleCluster(int& ParaArgc, char**& ParaArgv, std::int32_t ParaJobs)
    : mJobs(ParaJobs) {
    if (!StartedByMpiLauncher())
        return;
    mMembership = std::make_unique<TMembership>(ParaArgc, ParaArgv, ParaJobs);
    if (mMembership->mRank == 0 && mMembership->mRanks > 1)
        std::signal(SIGTERM, EndedFromOutside);
}

TBattleCluster::~TBattleCluster() = default;

bool TBattleCluster::IsWorker() const {
    return mMembership && mMembership->mRank > 0;
}

int TBattleCluster::ServeWorks() {
    return ServeBattleWorks(*mMembership->mLink, mJobs);
}

std::unique_ptr<TBattleExecutor> TBattleCluster::MakeExecutor() {
    if (!mMembership || mMembership->mRanks < 2)
        return MakeBattleExecutor(mJobs);
    return std::make_unique<TMpiBattleExecutor>(
        *mMembership->mLink, mJobs,
        std::vector<std::int32_t>(mMembership->mJobs.begin() + 1, mMembership->mJobs.end()),
        std::vector<std::string>(mMembership->mHosts.begin() + 1, mMembership->mHosts.end()));
}
