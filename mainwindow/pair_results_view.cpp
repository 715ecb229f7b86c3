/*
 * Fills a read-only table with one row for each two-warrior battle of a series. ShowBattles keeps
 * only the results whose first warrior index is 0 or more and sizes the table to that count. It
 * writes each cell through SetCell, which creates the item on first use and changes its text only
 * when it differs. Warriors appear as a one-based number followed by the roster name.
 */
#include "mainwindow/pair_results_view.h"

#include <QHeaderView>

namespace {

// An index outside the names gives the number alone: index 4 with three names reads "5", because
// trimmed drops the trailing space.
QString Named(const QStringList& ParaNames, std::int32_t ParaIndex) {
    const QString name =
        ParaIndex >= 0 && ParaIndex < ParaNames.size() ? ParaNames[ParaIndex] : QString();
    return QStringLiteral("%1 %2").arg(ParaIndex + 1).arg(name).trimmed();
}

void SetCell(QTableWidget& ParaTable, int ParaRow, int ParaColumn, const QString& ParaText) {
    QTableWidgetItem* item = ParaTable.item(ParaRow, ParaColumn);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        // Cells can be selected (whole rows, as set below) but never edited.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        ParaTable.setItem(ParaRow, ParaColumn, item);
    }
    if (item->text() != ParaText) {
        item->setText(ParaText);
    }
}

} // namespace

TPairResultsView::TPairResultsView(QWidget* ParaParent) : QTableWidget(ParaParent) {
    setObjectName(QStringLiteral("PairResultsView"));
    setColumnCount(c_count);
    setHorizontalHeaderLabels({QStringLiteral("Warrior"), QStringLiteral("Against"),
                               QStringLiteral("Its wins"), QStringLiteral("Their wins"),
                               QStringLiteral("Ties"), QStringLiteral("Outcome")});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    // The two name columns share the spare width and the count columns fit their contents. The
    // outcome column, which is last, stretches as well.
    for (int column : {c_first, c_second}) {
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    }
    for (int column : {c_first_wins, c_second_wins, c_ties}) {
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setToolTip(QStringLiteral("With \"Every pair of warriors\" (Battle settings), each pair's "
                              "battle: the wins of each, the ties and who is ahead"));
}

void TPairResultsView::ShowBattles(const std::vector<TSimulator::TBattleResult>& ParaBattles,
                                   const QStringList& ParaNames) {
    std::vector<const TSimulator::TBattleResult*> pairs;
    for (const TSimulator::TBattleResult& battle : ParaBattles) {
        // Results with a negative first index are left out. If none remain, the table has no rows.
        if (battle.mFirst >= 0) {
            pairs.push_back(&battle);
        }
    }
    // The table is resized only when the count changes, so existing items are kept and only
    // changed texts are rewritten.
    if (rowCount() != static_cast<int>(pairs.size())) {
        setRowCount(static_cast<int>(pairs.size()));
    }
    for (int row = 0; row < static_cast<int>(pairs.size()); ++row) {
        const TSimulator::TBattleResult& pair = *pairs[static_cast<std::size_t>(row)];
        SetCell(*this, row, c_first, Named(ParaNames, pair.mFirst));
        SetCell(*this, row, c_second, Named(ParaNames, pair.mSecond));
        SetCell(*this, row, c_first_wins, QString::number(pair.mWinsFirst));
        SetCell(*this, row, c_second_wins, QString::number(pair.mWinsSecond));
        SetCell(*this, row, c_ties, QString::number(pair.mTies));
        // If warriors 0 and 2 have 7 and 3 wins, the lead is 4 and the cell reads "1 ahead by 4
        // after N rounds"; equal wins read "even".
        const int lead = pair.mWinsFirst - pair.mWinsSecond;
        QString outcome;
        if (lead > 0) {
            outcome = QStringLiteral("%1 ahead by %2").arg(pair.mFirst + 1).arg(lead);
        } else if (lead < 0) {
            outcome = QStringLiteral("%1 ahead by %2").arg(pair.mSecond + 1).arg(-lead);
        } else {
            outcome = QStringLiteral("even");
        }
        SetCell(*this, row, c_outcome,
                QStringLiteral("%1 after %2 rounds").arg(outcome).arg(pair.mRounds));
    }
}
