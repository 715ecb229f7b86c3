/*
 * Draws optimisation results as a widget: a score line with error bars when one constant varies,
 * or a heat map of scores when two vary. SetData stores the axes and points, sorts the points,
 * works out the score range and asks for a repaint. paintEvent picks the line or the heat map from
 * Dimensions() and then draws the axes. LinePoint and HeatCell turn a point into widget
 * coordinates, and painting, PointOf and mouse picking all rely on them, so all three agree on
 * where a candidate sits. A click selects the candidate under it through SetChosen and emits
 * CandidateClicked.
 */
#include "authoring/optimize_plot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Room for the axis labels around the plot.
constexpr int MarginLeft = 64;
constexpr int MarginRight = 16;
constexpr int MarginTop = 12;
constexpr int MarginBottom = 44;
constexpr int LegendWidth = 56; // the heat map's colour scale
constexpr double PickRadius = 8.0;

// Dark blue for the lowest score through green to yellow for the highest.
QColor HeatColour(double ParaShare) {
    // Scores below the range or above it take the end colours. For example, 0.25 blends halfway
    // from low to middle, and 0.75 blends halfway from middle to high.
    const double t = std::clamp(ParaShare, 0.0, 1.0);
    const QColor low(40, 30, 110);
    const QColor middle(30, 150, 120);
    const QColor high(250, 225, 40);
    const auto blend = [](const QColor& ParaA, const QColor& ParaB, double ParaT) {
        return QColor::fromRgbF(
            static_cast<float>(ParaA.redF() + (ParaB.redF() - ParaA.redF()) * ParaT),
            static_cast<float>(ParaA.greenF() + (ParaB.greenF() - ParaA.greenF()) * ParaT),
            static_cast<float>(ParaA.blueF() + (ParaB.blueF() - ParaA.blueF()) * ParaT));
    };
    return t < 0.5 ? blend(low, middle, t * 2.0) : blend(middle, high, (t - 0.5) * 2.0);
}

// The fraction of the way from ParaFrom to ParaTo. An empty or reversed range gives 0.5, which
// puts every point in the middle.
double Share(std::int64_t ParaValue, std::int64_t ParaFrom, std::int64_t ParaTo) {
    return ParaTo > ParaFrom
               ? static_cast<double>(ParaValue - ParaFrom) / static_cast<double>(ParaTo - ParaFrom)
               : 0.5;
}

} // namespace

TOptimizePlot::TOptimizePlot(QWidget* ParaParent) : QWidget(ParaParent) {
    // The widget never shrinks below the 320 by 200 hint, so the margins always leave a plot area.
    setMinimumSize(minimumSizeHint());
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TOptimizePlot::SetData(std::vector<TAxis> ParaAxes,
                            std::vector<TOptimizePlotPoint> ParaPoints) {
    // The axes must be in place before FindScoreRange runs, because it calls Dimensions(), which
    // reads them.
    mAxes = std::move(ParaAxes);
    mPoints = std::move(ParaPoints);
    // The line is drawn in the order of the values.
    std::sort(mPoints.begin(), mPoints.end(),
              [](const TOptimizePlotPoint& ParaA, const TOptimizePlotPoint& ParaB) {
                  // Vectors compare element by element, so with two constants the points are
                  // ordered by the first value and then by the second.
                  return ParaA.mValues < ParaB.mValues;
              });
    // Any chosen candidate from earlier data is dropped. The caller sets a new one with SetChosen.
    mChosen.reset();
    FindScoreRange();
    update();
}

void TOptimizePlot::Clear() {
    // Empty data makes Dimensions() 0, so the widget shows the placeholder text.
    SetData({}, {});
}

void TOptimizePlot::SetChosen(std::optional<std::size_t> ParaCandidate) {
    mChosen = ParaCandidate;
    update();
}

int TOptimizePlot::Dimensions() const {
    // With no points, or with more than two axes, nothing is plotted. An empty axis list also
    // gives 0.
    return mPoints.empty() || mAxes.size() > 2 ? 0 : static_cast<int>(mAxes.size());
}

QRect TOptimizePlot::PlotArea() const {
    // Only the heat map takes room on the right for its colour scale.
    const int legend = Dimensions() == 2 ? LegendWidth : 0;
    return rect().adjusted(MarginLeft, MarginTop, -(MarginRight + legend), -MarginBottom);
}

void TOptimizePlot::FindScoreRange() {
    // The line's bars must fit; the heat map scales its colours to the scores.
    for (std::size_t i = 0; i < mPoints.size(); ++i) {
        const TOptimizePlotPoint& point = mPoints[i];
        // Only the line draws bars, and only for candidates that fought every round, so only those
        // stretch the range by their error.
        const bool bars = Dimensions() == 1 && point.mFullRounds;
        const double low = bars ? point.mScore - point.mError : point.mScore;
        const double high = bars ? point.mScore + point.mError : point.mScore;
        // The first point seeds the range. With no points the loop never runs and the earlier
        // range stays, but nothing is drawn in that case.
        mLow = i == 0 ? low : std::min(mLow, low);
        mHigh = i == 0 ? high : std::max(mHigh, high);
    }
    // A flat plot still needs a height.
    if (mHigh <= mLow)
        mHigh = mLow + 1.0;
}

QPointF TOptimizePlot::LinePoint(const TOptimizePlotPoint& ParaPoint) const {
    const QRectF area = PlotArea();
    const double x = Share(ParaPoint.mValues[0], mAxes[0].mFrom, mAxes[0].mTo);
    // Widget y grows downward, so the share is measured up from the bottom. For example, with a
    // range of 2 to 6, a score of 5 is 75% of the way up.
    const double y = (ParaPoint.mScore - mLow) / (mHigh - mLow);
    return {area.left() + x * area.width(), area.bottom() - y * area.height()};
}

QRectF TOptimizePlot::HeatCell(const TOptimizePlotPoint& ParaPoint) const {
    const QRectF area = PlotArea();
    // One cell per value of each range.
    const auto cells = [&](std::size_t ParaAxis) {
        const TAxis& axis = mAxes[ParaAxis];
        // The count of values on the axis. For example, from 10 to 30 in steps of 5 gives 20 / 5 +
        // 1 = 5 cells.
        return static_cast<double>((axis.mTo - axis.mFrom) / axis.mStep + 1);
    };
    const auto index = [&](std::size_t ParaAxis) {
        const TAxis& axis = mAxes[ParaAxis];
        // Value 20 on that axis gives index (20 - 10) / 5 = 2, the third cell.
        return static_cast<double>((ParaPoint.mValues[ParaAxis] - axis.mFrom) / axis.mStep);
    };
    const double width = area.width() / cells(0);
    const double height = area.height() / cells(1);
    // Cells fill upward from the bottom, so the top edge of a row is the bottom minus (index + 1)
    // cell heights.
    return {area.left() + index(0) * width, area.bottom() - (index(1) + 1) * height, width, height};
}

// Takes the first point with that candidate number. It gives nullopt when no point matches or when
// nothing is plotted.
std::optional<QPoint> TOptimizePlot::PointOf(std::size_t ParaCandidate) const {
    for (const TOptimizePlotPoint& point : mPoints) {
        if (point.mCandidate != ParaCandidate)
            continue;
        if (Dimensions() == 1)
            return LinePoint(point).toPoint();
        if (Dimensions() == 2)
            return HeatCell(point).center().toPoint();
    }
    return std::nullopt;
}

void TOptimizePlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (Dimensions() == 0) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         mAxes.size() > 2 ? QStringLiteral("A plot shows one or two constants; "
                                                           "the table lists every candidate.")
                                          : QStringLiteral("The scores appear here."));
        return;
    }
    if (Dimensions() == 1)
        PaintLine(painter);
    else
        PaintHeatMap(painter);
    PaintAxes(painter);
}

void TOptimizePlot::PaintLine(QPainter& ParaPainter) const {
    QColor line = palette().color(QPalette::Highlight);
    line.setAlpha(140);
    QPainterPath path;
    for (std::size_t i = 0; i < mPoints.size(); ++i) {
        const QPointF at = LinePoint(mPoints[i]);
        // Points are sorted in SetData, so the path runs through them in value order.
        i == 0 ? path.moveTo(at) : path.lineTo(at);
    }
    ParaPainter.setPen(QPen(line, 1.0));
    ParaPainter.drawPath(path);
    // Pixels per score unit, used to turn each standard error into a bar length.
    const double scale = PlotArea().height() / (mHigh - mLow);
    const QColor grey(160, 160, 160);
    // Candidates that raced out fought few rounds: grey dots, their wide bars left out
    // so that the bars of those that fought every round stay readable.
    for (const bool fullRounds : {false, true}) {
        for (const TOptimizePlotPoint& point : mPoints) {
            if (point.mFullRounds != fullRounds)
                continue;
            const QPointF at = LinePoint(point);
            const QColor colour = fullRounds ? palette().color(QPalette::Text) : grey;
            ParaPainter.setPen(QPen(colour, 1.0));
            ParaPainter.setBrush(colour);
            if (fullRounds) {
                const double bar = point.mError * scale;
                ParaPainter.drawLine(QPointF(at.x(), at.y() - bar), QPointF(at.x(), at.y() + bar));
                ParaPainter.drawLine(QPointF(at.x() - 3, at.y() - bar),
                                     QPointF(at.x() + 3, at.y() - bar));
                ParaPainter.drawLine(QPointF(at.x() - 3, at.y() + bar),
                                     QPointF(at.x() + 3, at.y() + bar));
            }
            // Grey dots are smaller, so a full-round dot at the same place stays visible.
            ParaPainter.drawEllipse(at, fullRounds ? 3.0 : 2.0, fullRounds ? 3.0 : 2.0);
        }
    }
    // The ring is drawn in its own pass after every dot, so nothing covers it.
    for (const TOptimizePlotPoint& point : mPoints) {
        if (mChosen && *mChosen == point.mCandidate) {
            ParaPainter.setBrush(Qt::NoBrush);
            ParaPainter.setPen(QPen(QColor(220, 40, 40), 2.0));
            ParaPainter.drawEllipse(LinePoint(point), 7.0, 7.0);
        }
    }
}

void TOptimizePlot::PaintHeatMap(QPainter& ParaPainter) const {
    const double low = mLow;
    const double high = mHigh;
    ParaPainter.setPen(Qt::NoPen);
    // The grey fill shows wherever a grid value has no point, because only points get a coloured
    // cell.
    ParaPainter.fillRect(PlotArea(), QColor(210, 210, 210)); // values never fought
    for (const TOptimizePlotPoint& point : mPoints) {
        QColor colour = HeatColour((point.mScore - low) / (high - low));
        if (!point.mFullRounds)
            colour = colour.lighter(135);
        ParaPainter.fillRect(HeatCell(point), colour);
    }
    for (const TOptimizePlotPoint& point : mPoints) {
        if (mChosen && *mChosen == point.mCandidate) {
            ParaPainter.setBrush(Qt::NoBrush);
            ParaPainter.setPen(QPen(QColor(220, 40, 40), 2.0));
            ParaPainter.drawRect(HeatCell(point).adjusted(-1, -1, 1, 1));
        }
    }
    // The colour scale beside the map.
    const QRect area = PlotArea();
    const QRect scale(area.right() + 12, area.top(), 14, area.height());
    // The scale is painted one pixel row at a time, from the lowest colour at the bottom to the
    // highest at the top. The divisor is at least 1, so a scale one pixel tall is still handled
    // and the top row reaches 1.0.
    for (int y = 0; y < scale.height(); ++y)
        ParaPainter.fillRect(QRect(scale.left(), scale.bottom() - y, scale.width(), 1),
                             HeatColour(static_cast<double>(y) / std::max(scale.height() - 1, 1)));
    ParaPainter.setPen(palette().color(QPalette::Text));
    ParaPainter.drawText(QPoint(scale.left() - 4, area.top() - 2), QString::number(high, 'f', 1));
    ParaPainter.drawText(QPoint(scale.left() - 4, area.bottom() + 14),
                         QString::number(low, 'f', 1));
}

void TOptimizePlot::PaintAxes(QPainter& ParaPainter) const {
    const QRect area = PlotArea();
    ParaPainter.setBrush(Qt::NoBrush);
    ParaPainter.setPen(palette().color(QPalette::Text));
    ParaPainter.drawRect(area);
    const QFontMetrics metrics(font());
    const auto leftLabel = [&](int ParaY, const QString& ParaText) {
        ParaPainter.drawText(
            QRect(0, ParaY - metrics.height() / 2, MarginLeft - 6, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, ParaText);
    };
    const auto bottomLabel = [&](int ParaX, const QString& ParaText, Qt::Alignment ParaAlign) {
        ParaPainter.drawText(QRect(ParaX - 60, area.bottom() + 4, 120, metrics.height()), ParaAlign,
                             ParaText);
    };
    // Each label box is 120 pixels wide around ParaX. Shifting by 60 makes the lower value's box
    // start at the plot's left edge and the upper value's box end at its right edge.
    bottomLabel(area.left() + 60, QString::number(mAxes[0].mFrom), Qt::AlignLeft);
    bottomLabel(area.right() - 60, QString::number(mAxes[0].mTo), Qt::AlignRight);
    ParaPainter.drawText(
        QRect(area.left(), area.bottom() + 4 + metrics.height(), area.width(), metrics.height()),
        Qt::AlignHCenter, mAxes[0].mName);
    if (Dimensions() == 1) {
        leftLabel(area.top(), QString::number(mHigh, 'f', 1));
        leftLabel(area.bottom(), QString::number(mLow, 'f', 1));
        leftLabel(area.center().y(), QStringLiteral("score"));
    } else {
        // The second axis's labels sit half a line inside the corners, so they stay within the
        // plot's height.
        leftLabel(area.bottom() - metrics.height() / 2, QString::number(mAxes[1].mFrom));
        leftLabel(area.top() + metrics.height() / 2, QString::number(mAxes[1].mTo));
        leftLabel(area.center().y(), mAxes[1].mName);
    }
}

void TOptimizePlot::mousePressEvent(QMouseEvent* ParaEvent) {
    const QPointF at = ParaEvent->position();
    std::optional<std::size_t> picked;
    double nearest = PickRadius;
    for (const TOptimizePlotPoint& point : mPoints) {
        // On the heat map the first cell that contains the click wins.
        if (Dimensions() == 2 && HeatCell(point).contains(at)) {
            picked = point.mCandidate;
            break;
        }
        if (Dimensions() == 1) {
            const double distance =
                std::hypot(LinePoint(point).x() - at.x(), LinePoint(point).y() - at.y());
            // On the line the nearest point within PickRadius wins. Because the test is <=, a
            // later point at the same distance replaces an earlier one.
            if (distance <= nearest) {
                nearest = distance;
                picked = point.mCandidate;
            }
        }
    }
    // A click that hits nothing leaves the choice as it was and emits no signal.
    if (!picked)
        return;
    SetChosen(picked);
    emit CandidateClicked(*picked);
}
