/*
 * Shows recent executed instructions as a flat, unselectable four-column list in a fixed-width
 * font. The constructor sizes the columns from sample texts. ShowRows reuses the rows already
 * there and adds or deletes only the difference.
 */
#include "mainwindow/history_view.h"

#include <QFontDatabase>
#include <QHeaderView>

THistoryView::THistoryView(int ParaLength, QWidget* ParaParent) : QTreeWidget(ParaParent) {
    setObjectName(QStringLiteral("HistoryList"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Address"),
                     QStringLiteral("Instruction"), QStringLiteral("Cycle")});
    setToolTip(QStringLiteral("The last %1 instructions executed in this round, newest first, "
                              "while stepping or running below the cycle level")
                   .arg(ParaLength));
    const QFontMetrics metrics(font());
    // Each width is the advance of a sample text with one spare character, so a four-digit address
    // and a typical instruction fit without eliding.
    const int columnWidths[] = {metrics.horizontalAdvance(QStringLiteral("Nr.00")),
                                metrics.horizontalAdvance(QStringLiteral("Address0")),
                                metrics.horizontalAdvance(QStringLiteral("MOV.AB $0000, $0000 ")),
                                metrics.horizontalAdvance(QStringLiteral("000000"))};
    for (int column = 0; column < 4; ++column) {
        setColumnWidth(column, columnWidths[column]);
    }
    setMinimumWidth(200);
    setMinimumHeight(metrics.lineSpacing() * 6);
    header()->setStretchLastSection(true);
}

void THistoryView::ShowRows(const QList<QStringList>& ParaRows) {
    // Surplus rows are removed from the end. takeTopLevelItem hands the item over, so deleting it
    // frees the row.
    while (topLevelItemCount() > ParaRows.size()) {
        delete takeTopLevelItem(topLevelItemCount() - 1);
    }
    for (int row = 0; row < ParaRows.size(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        if (item == nullptr) {
            item = new QTreeWidgetItem(this);
        }
        // A row given fewer than four texts leaves its remaining cells with whatever that reused
        // item showed before.
        for (int column = 0; column < 4 && column < ParaRows[row].size(); ++column) {
            item->setText(column, ParaRows[row][column]);
        }
    }
}
