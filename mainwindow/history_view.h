#pragma once

// The history: the last instructions executed through the gates, newest first, one
// row each with the warrior's number, the address, the instruction and the cycle.

#include <QList>
#include <QStringList>
#include <QTreeWidget>

class THistoryView : public QTreeWidget {
    Q_OBJECT

public:
    explicit THistoryView(int ParaLength, QWidget* ParaParent = nullptr);

    // Rows of four texts: warrior, address, instruction, cycle.
    void ShowRows(const QList<QStringList>& ParaRows);
};
