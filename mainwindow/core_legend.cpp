/*
 * Draws the legend of the core picture from one table, Entries, in which each row pairs a mark
 * with its text. For each row, paintEvent has DrawMark paint the mark in a sample warrior colour
 * over a black square, then writes the text at TextLeft. sizeHint measures the widest text and
 * counts the rows. The static Entries() returns the same texts in the same order, so the drawing
 * and the listing cannot drift apart.
 */
#include "mainwindow/core_legend.h"

#include <QPainter>

namespace {

// One kind per legend row; m_executed and m_written are drawn alike and differ only in pen colour.
enum TMark { m_box, m_cross, m_plus, m_minus, m_dot, m_pointer, m_executed, m_written, m_view };

struct TEntry {
    TMark mMark;
    const char* mText;
};

constexpr TEntry Entries[] = {
    {m_box, "executed, or loaded at the round's start"},
    {m_cross, "written"},
    {m_plus, "incremented"},
    {m_minus, "decremented"},
    {m_dot, "read"},
    {m_pointer, "the instruction a warrior runs next"},
    {m_executed, "breakpoint: when executed"},
    {m_written, "breakpoint: when written"},
    {m_view, "cells a Core View lists (red, blue, green: its first three)"},
};

// Cell is the side of a mark's square, RowHeight the height of each row, TextLeft the x where the
// text starts, clear of the mark drawn from x 8.
constexpr int Cell = 10;
constexpr int RowHeight = 18;
constexpr int TextLeft = 28;

// A warrior's colour for the samples; each warrior has its own, as in the list.
const QColor SampleWarrior(96, 160, 255);
const QColor Background(0, 0, 0);

void DrawMark(QPainter& ParaPainter, TMark ParaMark, QRect ParaCell) {
    const QRect c = ParaCell;
    // The black border reaches two pixels past the cell, so the outlines and lines drawn outside
    // it below show against the picture's background, not the widget's.
    ParaPainter.fillRect(c.adjusted(-2, -2, 2, 2), Background);
    ParaPainter.setPen(SampleWarrior);
    switch (ParaMark) {
    case m_box:
        ParaPainter.fillRect(c, SampleWarrior);
        break;
    case m_cross:
        ParaPainter.drawLine(c.topLeft(), c.bottomRight());
        ParaPainter.drawLine(c.topRight(), c.bottomLeft());
        break;
    case m_plus:
        ParaPainter.drawLine(c.left(), c.center().y(), c.right(), c.center().y());
        ParaPainter.drawLine(c.center().x(), c.top(), c.center().x(), c.bottom());
        break;
    case m_minus:
        ParaPainter.drawLine(c.left(), c.center().y(), c.right(), c.center().y());
        break;
    case m_dot:
        ParaPainter.drawPoint(c.center());
        break;
    case m_pointer:
        ParaPainter.fillRect(c, QColor(255, 0, 0));
        break;
    case m_executed:
    case m_written:
        ParaPainter.setPen(ParaMark == m_executed ? QColor(255, 64, 160) : QColor(255, 140, 0));
        // The outline stands outside the cell, within the black border cleared above, as a
        // breakpoint's frame surrounds its cell.
        ParaPainter.drawRect(c.adjusted(-2, -2, 1, 1));
        break;
    case m_view:
        ParaPainter.setPen(QColor(255, 0, 0));
        // Drawn one pixel below the cell, so the cell's own mark stays whole.
        ParaPainter.drawLine(c.left(), c.bottom() + 1, c.right(), c.bottom() + 1);
        break;
    }
}

} // namespace

TCoreLegend::TCoreLegend(QWidget* ParaParent) : QWidget(ParaParent) {
    setObjectName(QStringLiteral("CoreLegend"));
    setToolTip(QStringLiteral("Each cell of the core picture has the colour of the warrior that "
                              "touched it last (the colours of the warrior list); its mark "
                              "says how. Hold the mouse over a cell for its address, "
                              "instruction and last access."));
}

QStringList TCoreLegend::Entries() {
    QStringList entries;
    // Qualified with :: because the member function Entries hides the table's name.
    for (const TEntry& entry : ::Entries) {
        entries << QLatin1String(entry.mText);
    }
    return entries;
}

QSize TCoreLegend::sizeHint() const {
    int width = 0;
    for (const TEntry& entry : ::Entries) {
        width = std::max(width, fontMetrics().horizontalAdvance(QLatin1String(entry.mText)));
    }
    // The width is the text start plus the widest text plus an 8-pixel margin. The height is 18
    // per row plus paintEvent's starting top of 4; nine rows give 166.
    return {TextLeft + width + 8, RowHeight * static_cast<int>(std::size(::Entries)) + 4};
}

void TCoreLegend::paintEvent(QPaintEvent* ParaEvent) {
    QWidget::paintEvent(ParaEvent);
    QPainter painter(this);
    int top = 4;
    for (const TEntry& entry : ::Entries) {
        // Centres the 10-pixel mark in the 18-pixel row, less one pixel: top + 4 - 1 = top + 3.
        const QRect cell(8, top + (RowHeight - Cell) / 2 - 1, Cell, Cell);
        DrawMark(painter, entry.mMark, cell);
        // DrawMark leaves the pen in a mark's colour, so it is set back to the text colour for
        // every row.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(TextLeft, top, width() - TextLeft, RowHeight),
                         Qt::AlignVCenter | Qt::AlignLeft, QLatin1String(entry.mText));
        top += RowHeight;
    }
}
