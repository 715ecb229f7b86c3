#pragma once

// In a series of every pair, the results pair by pair: who fought whom, the wins of
// each, the ties, and who is ahead by how much, as the rounds end.

#include "simulation/unit_Tsimulator_version_001.h"

#include <QStringList>
#include <QTableWidget>

#include <vector>

class TPairResultsView : public QTableWidget {
    Q_OBJECT

public:
    enum TColumn { c_first, c_second, c_first_wins, c_second_wins, c_ties, c_outcome, c_count };

    explicit TPairResultsView(QWidget* ParaParent = nullptr);

    // The battles of the series so far; ParaNames names the roster's warriors. A series
    // of all warriors at once has no pairs: the table stays empty.
    void ShowBattles(const std::vector<TSimulator::TBattleResult>& ParaBattles,
                     const QStringList& ParaNames);
};
