#pragma once

// The picture of an optimisation: the score against the value of the one varied
// constant (a line through the candidates, each with its standard error as a bar),
// or, for two constants, a heat map of the score over both. Candidates that raced
// out early fought fewer rounds: grey dots without bars, paler cells. A click on a
// candidate chooses it.

#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct TOptimizePlotPoint {
    std::size_t mCandidate = 0;        // its number in the grid
    std::vector<std::int64_t> mValues; // one per constant
    double mScore = 0.0;
    double mError = 0.0;      // the score's standard error
    bool mFullRounds = false; // fought every round (not raced out)
};

class TOptimizePlot : public QWidget {
    Q_OBJECT

public:
    explicit TOptimizePlot(QWidget* ParaParent = nullptr);

    // One axis per constant: its name and its range (one or two constants; any
    // other number shows a note instead of a plot).
    struct TAxis {
        QString mName;
        std::int64_t mFrom = 0;
        std::int64_t mTo = 0;
        std::int64_t mStep = 1;
    };
    void SetData(std::vector<TAxis> ParaAxes, std::vector<TOptimizePlotPoint> ParaPoints);
    void Clear();
    // The candidate drawn as chosen (ringed), if any.
    void SetChosen(std::optional<std::size_t> ParaCandidate);
    std::optional<std::size_t> Chosen() const { return mChosen; }

    // 1 for the line, 2 for the heat map, 0 for no plot.
    int Dimensions() const;
    // Where candidate ParaCandidate is drawn, in the widget's coordinates.
    std::optional<QPoint> PointOf(std::size_t ParaCandidate) const;
    std::size_t PointCount() const { return mPoints.size(); }

    QSize minimumSizeHint() const override { return {320, 200}; }

signals:
    void CandidateClicked(std::size_t ParaCandidate);

protected:
    void paintEvent(QPaintEvent* ParaEvent) override;
    void mousePressEvent(QMouseEvent* ParaEvent) override;

private:
    QRect PlotArea() const;
    void FindScoreRange();
    QPointF LinePoint(const TOptimizePlotPoint& ParaPoint) const;
    QRectF HeatCell(const TOptimizePlotPoint& ParaPoint) const;
    void PaintLine(QPainter& ParaPainter) const;
    void PaintHeatMap(QPainter& ParaPainter) const;
    void PaintAxes(QPainter& ParaPainter) const;

    std::vector<TAxis> mAxes;
    std::vector<TOptimizePlotPoint> mPoints;
    std::optional<std::size_t> mChosen;
    double mLow = 0.0; // the score at the bottom of the plot
    double mHigh = 1.0;
};
