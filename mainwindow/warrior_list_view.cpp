#include "mainwindow/warrior_list_view.h"

#include "visualization/unit_TSimulatorCoreViewer_version_001.h"

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int LeastTextColumnWidth = 150;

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
                     QStringLiteral("Processes:")});
    // The numbers take what they need; name and author start at their contents' width
    // and the user may widen or narrow them; the processes column takes what is left.
    QHeaderView* columns = header();
    columns->setStretchLastSection(true);
    for (int column : {c_number, c_size, c_score}) {
        columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    setColumnWidth(c_name, 200);
    setColumnWidth(c_author, 200);
    setMinimumHeight(80);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TWarriorListView::ShowWarriors(const std::vector<TRow>& ParaRows) {
    const int selected = SelectedIndex();
    clear();
    for (std::size_t index = 0; index < ParaRows.size(); ++index) {
        const TRow& row = ParaRows[index];
        auto* item = new QTreeWidgetItem(this);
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
        setColumnWidth(column, std::max(sizeHintForColumn(column) + 8, LeastTextColumnWidth));
    }
}

void TWarriorListView::ShowScores(const std::vector<std::optional<int>>& ParaScores) {
    const int rows = std::min(topLevelItemCount(), static_cast<int>(ParaScores.size()));
    for (int row = 0; row < rows; ++row) {
        const std::optional<int>& score = ParaScores[static_cast<std::size_t>(row)];
        topLevelItem(row)->setText(c_score, score ? QString::number(*score) : QString());
    }
}

void TWarriorListView::ShowProcessCounts(const std::vector<int>& ParaCounts) {
    const int rows = std::min(topLevelItemCount(), static_cast<int>(ParaCounts.size()));
    for (int row = 0; row < rows; ++row) {
        const QString count = QString::number(ParaCounts[static_cast<std::size_t>(row)]);
        QTreeWidgetItem* item = topLevelItem(row);
        if (item->text(c_processes) != count) {
            item->setText(c_processes, count);
        }
    }
}

void TWarriorListView::ClearScores() {
    for (int row = 0; row < topLevelItemCount(); ++row) {
        topLevelItem(row)->setText(c_score, QString());
        topLevelItem(row)->setText(c_processes, QString());
    }
}

int TWarriorListView::SelectedIndex() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        return -1;
    }
    return indexOfTopLevelItem(selected.first());
}

void TWarriorListView::SelectRow(int ParaIndex) {
    if (QTreeWidgetItem* item = topLevelItem(ParaIndex)) {
        setCurrentItem(item);
    } else {
        setCurrentItem(nullptr);
        clearSelection();
    }
}
