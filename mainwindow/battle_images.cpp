/*
 * Records and paints the two battle pictures. TProcessHistoryImage keeps one row of
 * ProcessesImageWidth columns per warrior, and each column holds the highest process count sampled
 * for the cycles that map to it. Restart sizes those rows to the colour list and clears them.
 * Sample folds each new count in, and wipes every row first when the cycle goes back. paintEvent
 * draws the rows as one line per warrior on a logarithmic scale above a time axis. TPSpaceImage
 * keeps only the last P-space copies given to Sample and paints them as one band per warrior,
 * shading each cell by its value against the core size set at Restart.
 */
#include "mainwindow/battle_images.h"

#include "visualization/unit_TSimulatorCoreViewer_version_001.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The process picture records this many columns and rows and is drawn scaled to the
// control; a strip below it carries the time axis.
constexpr int ProcessesImageWidth = 800;
constexpr int ProcessesImageHeight = 100;
constexpr int TimeAxisHeight = 14;
constexpr int PSpaceImageWidth = 500;
constexpr int PSpaceImageHeight = 40;

} // namespace

TProcessHistoryImage::TProcessHistoryImage(QWidget* ParaParent) : QWidget(ParaParent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QStringLiteral("Processes of each warrior over the cycles of this round "
                              "(logarithmic scale)"));
}

void TProcessHistoryImage::SetMaxCycles(std::int32_t ParaMaxCycles) {
    // Kept at least 1 because ColumnOfCycle and DrawTimeAxis divide by it.
    mMaxCycles = std::max<std::int32_t>(ParaMaxCycles, 1);
    update();
}

void TProcessHistoryImage::Restart(const std::vector<TColor>& ParaColors,
                                   std::int32_t ParaMaxCycles, std::int32_t ParaMaxProcesses) {
    mColors = ParaColors;
    mMaxCycles = std::max<std::int32_t>(ParaMaxCycles, 1);
    mMaxProcesses = std::max<std::int32_t>(ParaMaxProcesses, 1);
    // One row per colour, every entry -1 for nothing recorded; Sample fills only the warriors that
    // have both a row and a count.
    mColumns.assign(mColors.size(), std::vector<std::int32_t>(ProcessesImageWidth, -1));
    // With -1, the first Sample of a battle, even at cycle 0, is never taken for a new round, so
    // nothing is cleared.
    mLastCycle = -1;
    update();
}

std::int32_t TProcessHistoryImage::ColumnOfCycle(std::int32_t ParaCycle) const {
    // Cycles map proportionally onto columns, computed in 64 bits so that cycle times 800 cannot
    // overflow; with 80000 cycles, cycle 40000 gives 40000*800/80000 = column 400. A negative
    // cycle counts as 0.
    const std::int64_t column = static_cast<std::int64_t>(std::max<std::int32_t>(ParaCycle, 0)) *
                                ProcessesImageWidth / mMaxCycles;
    // The round's last cycle would give column 800, one past the end, so the result is clamped to
    // 799.
    return static_cast<std::int32_t>(std::min<std::int64_t>(column, ProcessesImageWidth - 1));
}

int TProcessHistoryImage::RowOfCount(std::int32_t ParaCount) const {
    // Count c sits at log2(1+c)/log2(1+max) of the usable height; with a limit of 8000, one
    // process gives 1/log2(8001), about 0.077, or roughly 7 of the 97 rows, and zero processes
    // gives 0.
    const double scale = std::log2(1.0 + mMaxProcesses);
    const double share = std::log2(1.0 + std::max<std::int32_t>(ParaCount, 0)) / scale;
    const int usable = ProcessesImageHeight - 3;
    // Share 0 lands on row 98 and share 1 on row 1, which leaves a one-row margin at the top and
    // bottom; counts above the limit clamp to the top row.
    return ProcessesImageHeight - 2 - static_cast<int>(std::lround(std::min(share, 1.0) * usable));
}

void TProcessHistoryImage::Sample(std::int32_t ParaCycle,
                                  const std::vector<std::int32_t>& ParaProcessCounts) {
    // A cycle below the last one sampled means a new round has begun, so every recorded column is
    // reset to -1 before this sample is stored.
    if (ParaCycle < mLastCycle) {
        for (auto& columns : mColumns) {
            std::fill(columns.begin(), columns.end(), -1);
        }
    }
    mLastCycle = ParaCycle;
    const std::int32_t column = ColumnOfCycle(ParaCycle);
    const std::size_t warriors = std::min(ParaProcessCounts.size(), mColumns.size());
    for (std::size_t warrior = 0; warrior < warriors; ++warrior) {
        std::int32_t& recorded = mColumns[warrior][static_cast<std::size_t>(column)];
        // When a round is longer than 800 cycles, several cycles share one column; keeping the
        // maximum stops later, smaller samples from hiding a short peak.
        recorded = std::max(recorded, ParaProcessCounts[warrior]);
    }
    update();
}

std::int32_t TProcessHistoryImage::RecordedCount(std::size_t ParaWarrior,
                                                 std::int32_t ParaColumn) const {
    // A warrior or column out of range reports -1, the same as a column that was never sampled.
    if (ParaWarrior >= mColumns.size() || ParaColumn < 0 || ParaColumn >= ProcessesImageWidth) {
        return -1;
    }
    return mColumns[ParaWarrior][static_cast<std::size_t>(ParaColumn)];
}

void TProcessHistoryImage::paintEvent(QPaintEvent* /*ParaEvent*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The axis is drawn before the scale below, so it is laid out in widget pixels.
    DrawTimeAxis(painter);
    // The recorded columns and rows, stretched over the area above the axis.
    painter.scale(static_cast<double>(width()) / ProcessesImageWidth,
                  static_cast<double>(height() - TimeAxisHeight) / ProcessesImageHeight);
    // Faint lines at 1, 10, 100 and 1000 processes.
    painter.setPen(QColor(48, 48, 48));
    // The count grows tenfold while it stays within the limit, so a limit of 500 draws lines for
    // 1, 10 and 100 only.
    for (std::int32_t count = 1; count <= mMaxProcesses; count *= 10) {
        const int row = RowOfCount(count);
        painter.drawLine(0, row, ProcessesImageWidth - 1, row);
    }
    for (std::size_t warrior = 0; warrior < mColumns.size(); ++warrior) {
        QPainterPath path;
        bool drawing = false;
        const auto& columns = mColumns[warrior];
        for (int column = 0; column < ProcessesImageWidth; ++column) {
            const std::int32_t count = columns[static_cast<std::size_t>(column)];
            // Unsampled columns are skipped but the drawing flag is kept, so the line bridges gaps
            // to the next sampled column rather than breaking.
            if (count < 0) {
                continue;
            }
            const QPointF point(column, RowOfCount(count));
            if (drawing) {
                path.lineTo(point);
            } else {
                path.moveTo(point);
                // A half-column stub gives a path with only one sampled point something visible to
                // stroke.
                path.lineTo(point + QPointF(0.5, 0));
                drawing = true;
            }
        }
        // Restart sized mColumns from mColors, so every row has a colour at the same index.
        QPen pen(ColorFromTColor(mColors[warrior]), 1.5);
        pen.setCosmetic(true); // as thick at every size
        painter.setPen(pen);
        painter.drawPath(path);
    }
}

QSize TProcessHistoryImage::sizeHint() const {
    return {ProcessesImageWidth, 60 + TimeAxisHeight};
}

QSize TProcessHistoryImage::minimumSizeHint() const {
    return {200, 40 + TimeAxisHeight};
}

std::vector<std::int64_t> TProcessHistoryImage::AxisCycles() const {
    // Cycle 0, the quarters and the round's last cycle; in a round of a few cycles
    // quarters fall on the same cycle, which is named once.
    std::vector<std::int64_t> cycles;
    for (int quarter = 0; quarter <= 4; ++quarter) {
        // With 80000 cycles this yields 0, 20000, 40000, 60000 and 80000; with 2 it yields 0, 0,
        // 1, 1, 2, which the check below reduces to 0, 1, 2.
        const std::int64_t cycle = static_cast<std::int64_t>(mMaxCycles) * quarter / 4;
        if (cycles.empty() || cycles.back() != cycle) {
            cycles.push_back(cycle);
        }
    }
    return cycles;
}

void TProcessHistoryImage::DrawTimeAxis(QPainter& ParaPainter) const {
    const int top = height() - TimeAxisHeight;
    ParaPainter.fillRect(0, top, width(), TimeAxisHeight, QColor(24, 24, 24));
    ParaPainter.setPen(QColor(160, 160, 160));
    QFont font = ParaPainter.font();
    font.setPixelSize(TimeAxisHeight - 3);
    ParaPainter.setFont(font);
    const QFontMetrics metrics(font);
    // Each a tick where its cycle lies, and its number.
    for (const std::int64_t cycle : AxisCycles()) {
        // Spreads the cycles over the full width, so the round's last cycle falls on the rightmost
        // pixel.
        const int x = static_cast<int>(cycle * (width() - 1) / mMaxCycles);
        const QString label = cycle == 0 ? QStringLiteral("cycle 0") : QString::number(cycle);
        ParaPainter.drawLine(x, top, x, top + 3);
        const int labelWidth = metrics.horizontalAdvance(label);
        // Centres the label on its tick but keeps it at least one pixel inside both edges; a label
        // wider than the widget starts at 1.
        const int left = std::max(1, std::min(x - labelWidth / 2, width() - labelWidth - 1));
        ParaPainter.drawText(left, height() - 2, label);
    }
}

TPSpaceImage::TPSpaceImage(QWidget* ParaParent) : QWidget(ParaParent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QStringLiteral("P-space of each warrior, cell 0 at the left"));
}

QSize TPSpaceImage::sizeHint() const {
    return {PSpaceImageWidth, PSpaceImageHeight};
}

QSize TPSpaceImage::minimumSizeHint() const {
    return {200, 24};
}

void TPSpaceImage::Restart(const std::vector<TColor>& ParaColors, std::int32_t ParaCoreSize) {
    mColors = ParaColors;
    // Kept at least 1 because paintEvent divides cell values by it.
    mCoreSize = std::max<std::int32_t>(ParaCoreSize, 1);
    // With no copies the strip paints black until the next Sample.
    mPSpaces.clear();
    update();
}

void TPSpaceImage::Sample(const std::vector<std::vector<std::uint16_t>>& ParaPSpaces) {
    mPSpaces = ParaPSpaces;
    update();
}

void TPSpaceImage::paintEvent(QPaintEvent* /*ParaEvent*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // A band is drawn only for a warrior that has both a copy and a colour; its edges come from
    // integer division, so the bands tile the height without gaps.
    const std::size_t warriors = std::min(mPSpaces.size(), mColors.size());
    if (warriors == 0) {
        return;
    }
    for (std::size_t warrior = 0; warrior < warriors; ++warrior) {
        const int top = static_cast<int>(warrior) * height() / static_cast<int>(warriors);
        const int bottom = static_cast<int>(warrior + 1) * height() / static_cast<int>(warriors);
        const auto& cells = mPSpaces[warrior];
        const QColor base = ColorFromTColor(mColors[warrior]);
        const int cellCount = static_cast<int>(cells.size());
        for (int cell = 0; cell < cellCount; ++cell) {
            const std::uint16_t value = cells[static_cast<std::size_t>(cell)];
            // Zero cells are left as the black background.
            if (value == 0) {
                continue;
            }
            // Values are kept in 0..CoreSize-1; brighter means larger.
            const double share =
                std::clamp(static_cast<double>(value) / mCoreSize, 0.0, 1.0) * 0.75 + 0.25;
            const QColor shade(static_cast<int>(base.red() * share),
                               static_cast<int>(base.green() * share),
                               static_cast<int>(base.blue() * share));
            const int left = cell * width() / cellCount;
            // A slice is at least one pixel wide even when there are more cells than pixels.
            const int right = std::max(left + 1, (cell + 1) * width() / cellCount);
            // A dark pixel row is left below each band to part the warriors, unless the band is
            // only one pixel tall.
            painter.fillRect(left, top, right - left, std::max(bottom - top - 1, 1), shade);
        }
    }
}
