#pragma once

// Two small pictures of a running battle below the core image: each warrior's number
// of processes over the cycles of the current round, and each warrior's P-space.
// Both are fed copies taken under the simulator's lock and paint from those copies.

#include "visualization/unit_TPixelMap_version_001.h"

#include <QWidget>

class QPainter;

#include <cstdint>
#include <vector>

// Process count over the round, one line per warrior in its colour. The x axis is the
// round's cycles, the y axis the count on a logarithmic scale up to the process limit,
// so a lone imp and a swarm of thousands both read clearly.
class TProcessHistoryImage : public QWidget {
    Q_OBJECT

public:
    explicit TProcessHistoryImage(QWidget* ParaParent = nullptr);

    // The round's length the time axis shows while no battle has started.
    void SetMaxCycles(std::int32_t ParaMaxCycles);
    // Forgets everything drawn and starts a battle with these warriors.
    void Restart(const std::vector<TColor>& ParaColors, std::int32_t ParaMaxCycles,
                 std::int32_t ParaMaxProcesses);
    // The counts at one cycle; a cycle below the last one seen starts a new round.
    void Sample(std::int32_t ParaCycle, const std::vector<std::int32_t>& ParaProcessCounts);

    // Highest count recorded in a column of the picture, or -1 where nothing was recorded.
    std::int32_t RecordedCount(std::size_t ParaWarrior, std::int32_t ParaColumn) const;
    // The cycles the time axis names, left to right: 0, the quarters and the last
    // cycle, each once.
    std::vector<std::int64_t> AxisCycles() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ParaEvent) override;

private:
    std::int32_t ColumnOfCycle(std::int32_t ParaCycle) const;
    int RowOfCount(std::int32_t ParaCount) const;
    void DrawTimeAxis(QPainter& ParaPainter) const;

    std::vector<TColor> mColors;
    // Per warrior, per column: the highest count sampled in that column, -1 for none.
    std::vector<std::vector<std::int32_t>> mColumns;
    std::int32_t mMaxCycles = 1;
    std::int32_t mMaxProcesses = 1;
    std::int32_t mLastCycle = -1;
};

// P-space of every warrior as a horizontal strip: one band per warrior, one slice per
// cell, dark where the cell is 0 and brighter in the warrior's colour the larger its
// value. Cell 0, which receives each round's result, is the leftmost slice.
class TPSpaceImage : public QWidget {
    Q_OBJECT

public:
    explicit TPSpaceImage(QWidget* ParaParent = nullptr);

    void Restart(const std::vector<TColor>& ParaColors, std::int32_t ParaCoreSize);
    // Copies of each warrior's P-space; the image keeps its own copy.
    void Sample(const std::vector<std::vector<std::uint16_t>>& ParaPSpaces);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ParaEvent) override;

private:
    std::vector<TColor> mColors;
    std::vector<std::vector<std::uint16_t>> mPSpaces;
    std::int32_t mCoreSize = 1;
};
