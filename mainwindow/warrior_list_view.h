#pragma once

// The warrior list: one row per listed warrior with its number and colour, name,
// author and size as its last compile left them, and its score and process count once
// a battle has run. Rebuilding the list keeps the row the user had selected.

#include "visualization/unit_TPixelMap_version_001.h"

#include <QString>
#include <QTreeWidget>

#include <optional>
#include <vector>

class TWarriorListView : public QTreeWidget {
    Q_OBJECT

public:
    enum TColumn {
        c_number,
        c_name,
        c_author,
        c_size,
        c_score,
        c_processes,
        c_wins,
        c_losses,
        c_ties,
        c_count
    };

    // A warrior's results: score, wins, losses and ties.
    struct TResults {
        int mScore = 0;
        int mWins = 0;
        int mLosses = 0;
        int mTies = 0;
    };

    struct TRow {
        bool mCompiled = false;
        // A compiled warrior's own name and author; for one not compiled, the name it
        // goes by (its file's or "warrior N").
        QString mName;
        QString mAuthor;
        int mSize = 0;
        TColor mColor = 0;
        // Said after the name in brackets when not empty: how the row differs from
        // what the battle under way runs.
        QString mNote;
    };

    explicit TWarriorListView(QWidget* ParaParent = nullptr);

    void ShowWarriors(const std::vector<TRow>& ParaRows);
    // Results of the first rows; an empty optional leaves a row's results empty.
    void ShowResults(const std::vector<std::optional<TResults>>& ParaResults);
    // Process counts of the first rows; an empty optional leaves a row's count empty.
    void ShowProcessCounts(const std::vector<std::optional<int>>& ParaCounts);
    void ClearScores();

    // The selected row, -1 for none.
    int SelectedIndex() const;
    void SelectRow(int ParaIndex);

private:
    void FitTextColumns();
};
