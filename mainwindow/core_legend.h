#pragma once

// What the marks of the core picture mean, drawn as the picture draws them: a cell in
// the colour of the warrior that touched it last, its mark telling how (executed or
// loaded, written, incremented, decremented, read), the red box of an instruction
// about to run, the outlines of breakpoints and the lines under the Core Views' cells.

#include <QWidget>

class TCoreLegend : public QWidget {
    Q_OBJECT

public:
    explicit TCoreLegend(QWidget* ParaParent = nullptr);

    QSize sizeHint() const override;
    // The legend's entries, in order, as its rows say them.
    static QStringList Entries();

protected:
    void paintEvent(QPaintEvent* ParaEvent) override;
};
