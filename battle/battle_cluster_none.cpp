// A build without MPI: the run is this one process.

#include "battle/battle_cluster.h"

class TBattleCluster::TMembership {};

TBattleCluster::TBattleCluster(int&, char**&, std::int32_t ParaJobs) : mJobs(ParaJobs) {}

TBattleCluster::~TBattleCluster() = default;

bool TBattleCluster::IsWorker() const {
    return false;
}

int TBattleCluster::ServeWorks() {
    return 0;
}

std::unique_ptr<TBattleExecutor> TBattleCluster::MakeExecutor() {
    return MakeBattleExecutor(mJobs);
}
