/*
 * Fills the warrior tree from TRow values given by the caller. ShowWarriors rebuilds every item,
 * numbering the rows from 1, and fits the name and author columns. ShowResults and
 * ShowProcessCounts then update only the score and count columns of existing rows, by position.
 * ClearScores blanks those columns without touching name, author or size. Selection is tracked by
 * row index, which ShowWarriors restores after the rebuild.
 */
#include "mainwindow/warrior_list_view.h"

#include "visualization/unit_TSimulatorCoreViewer_version_001.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int LeastTextColumnWidth = 150;

// The 12 by 12 pixmap is filled black and then painted with the colour inside a 1-pixel margin,
// leaving a dark rim.
QIcon ColorSwatch(TColor ParaColor) {
    QPixmap swatch(12, 12);
    swatch.fill(Qt::black); // a rim, so that white shows on a white list
    QPainter painter(&swatch);
    painter.fillRect(1, 1, 10, 10, ColorFromTColor(ParaColor));
    painter.end();
    return QIcon(swatch);
}

} // namespace

TWarriorListView::TWarriorListView(QWidget* ParaParent) : QTreeWidget(ParaParent) {
    setObjectName(QStringLiteral("WarriorListView"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderLabels({QStringLiteral("Nr.:"), QStringLiteral("Name:"), QStringLiteral("Author:"),
                     QStringLiteral("Size:"), QStringLiteral("Score:"),
                     QStringLiteral("Processes:"), QStringLiteral("Wins:"),
                     QStringLiteral("Losses:"), QStringLiteral("Ties:")});
    // The numbers take what they need; name and author start at their contents' width
    // and the user may widen or narrow them; the processes column takes what is left.
    QHeaderView* columns = header();
    columns->setStretchLastSection(true);
    for (int column : {c_number, c_size, c_score, c_processes, c_wins, c_losses}) {
        columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // These starting widths are replaced by FitTextColumns whenever ShowWarriors runs.
    setColumnWidth(c_name, 200);
    setColumnWidth(c_author, 200);
    setMinimumHeight(80);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TWarriorListView::ShowWarriors(const std::vector<TRow>& ParaRows) {
    // Selection is kept by position, not by warrior. After clear() the same index is selected
    // again if the new list still has that many rows; otherwise nothing is selected, since
    // topLevelItem returns null.
    const int selected = SelectedIndex();
    clear();
    for (std::size_t index = 0; index < ParaRows.size(); ++index) {
        const TRow& row = ParaRows[index];
        auto* item = new QTreeWidgetItem(this);
        // The number shown is 1-based, so the first warrior reads "1".
        item->setText(c_number, QString::number(index + 1));
        item->setIcon(c_number, ColorSwatch(row.mColor));
        if (row.mCompiled) {
            item->setText(c_name, row.mName);
            item->setText(c_author, row.mAuthor);
            item->setText(c_size, QString::number(row.mSize));
        } else {
            item->setText(c_name, QStringLiteral("%1 (not compiled)").arg(row.mName));
            item->setForeground(c_name, QBrush(Qt::darkRed));
            item->setToolTip(c_name, QStringLiteral("Compile this warrior in its editor before "
                                                    "starting a battle"));
        }
        // The note is added after the not-compiled suffix, so both can appear, and its tooltip
        // replaces the compile hint.
        if (!row.mNote.isEmpty()) {
            item->setText(c_name, QStringLiteral("%1 (%2)").arg(item->text(c_name), row.mNote));
            item->setToolTip(c_name, QStringLiteral("The battle under way keeps the warriors "
                                                    "and the code it started with; this "
                                                    "counts from the next Start"));
        }
        // Whatever the column's width, the whole text is a hover away.
        if (item->toolTip(c_name).isEmpty()) {
            item->setToolTip(c_name, item->text(c_name));
        }
        item->setToolTip(c_author, item->text(c_author));
    }
    FitTextColumns();
    if (QTreeWidgetItem* item = topLevelItem(selected)) {
        setCurrentItem(item);
    }
}

void TWarriorListView::FitTextColumns() {
    // As wide as the longest name and author, so that nothing is cut while there is
    // room; an empty list leaves room for common ones.
    for (int column : {c_name, c_author}) {
        // Each text column gets its content hint plus 8 pixels, but never less than 150. An empty
        // list's hint is small, so the floor is used.
        setColumnWidth(column, std::max(sizeHintForColumn(column) + 8, LeastTextColumnWidth));
    }
}

void TWarriorListView::ShowResults(const std::vector<std::optional<TResults>>& ParaResults) {
    // Only rows present in both the list and the vector are touched; extra entries on either side
    // are ignored. Each cell is rewritten only when its text changes.
    const int rows = std::min(topLevelItemCount(), static_cast<int>(ParaResults.size()));
    for (int row = 0; row < rows; ++row) {
        const std::optional<TResults>& results = ParaResults[static_cast<std::size_t>(row)];
        QTreeWidgetItem* item = topLevelItem(row);
        const auto show = [item](int ParaColumn, const QString& ParaText) {
            if (item->text(ParaColumn) != ParaText) {
                item->setText(ParaColumn, ParaText);
            }
        };
        show(c_score, results ? QString::number(results->mScore) : QString());
        show(c_wins, results ? QString::number(results->mWins) : QString());
        show(c_losses, results ? QString::number(results->mLosses) : QString());
        show(c_ties, results ? QString::number(results->mTies) : QString());
    }
}

// An empty optional blanks the cell, and a count of 0 shows "0", which is different from no count
// at all.
void TWarriorListView::ShowProcessCounts(const std::vector<std::optional<int>>& ParaCounts) {
    const int rows = std::min(topLevelItemCount(), static_cast<int>(ParaCounts.size()));
    for (int row = 0; row < rows; ++row) {
        const std::optional<int>& count = ParaCounts[static_cast<std::size_t>(row)];
        const QString text = count ? QString::number(*count) : QString();
        QTreeWidgetItem* item = topLevelItem(row);
        if (item->text(c_processes) != text) {
            item->setText(c_processes, text);
        }
    }
}

// All five result columns are blanked on every row; number, name, author and size stay.
void TWarriorListView::ClearScores() {
    for (int row = 0; row < topLevelItemCount(); ++row) {
        for (int column : {c_score, c_processes, c_wins, c_losses, c_ties}) {
            topLevelItem(row)->setText(column, QString());
        }
    }
}

int TWarriorListView::SelectedIndex() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        return -1;
    }
    return indexOfTopLevelItem(selected.first());
}

// An index without an item, such as -1 or one past the end, clears both the current item and the
// selection.
void TWarriorListView::SelectRow(int ParaIndex) {
    if (QTreeWidgetItem* item = topLevelItem(ParaIndex)) {
        setCurrentItem(item);
    } else {
        setCurrentItem(nullptr);
        clearSelection();
    }
}
