#pragma once

// The room the docks had before their window was made smaller. A window that
// shrinks takes its room from the docks as well as from the picture, but one that
// grows gives it all to the picture; this gives each watched dock back the size it
// had (as the layout first set it or the user last dragged it) as soon as the window
// has room for it.

#include <QObject>
#include <QPointer>
#include <QSize>

#include <vector>

class QDockWidget;
class QMainWindow;

class TDockRoom : public QObject {
public:
    explicit TDockRoom(QMainWindow& ParaWindow);

    // Watches ParaDock's height (Qt::Vertical) or width (Qt::Horizontal), starting
    // from its present size.
    void Watch(QDockWidget* ParaDock, Qt::Orientation ParaOrientation);
    // Forgets every dock watched.
    void Clear();
    // Once the window has its new size: docks smaller than they were get their room
    // back, as far as the window has it.
    void WindowResized();

protected:
    bool eventFilter(QObject* ParaWatched, QEvent* ParaEvent) override;

private:
    struct TWatched {
        QPointer<QDockWidget> mDock;
        Qt::Orientation mOrientation = Qt::Vertical;
        int mRoom = 0;
    };
    int Extent(const TWatched& ParaWatched) const;

    QMainWindow& mWindow;
    std::vector<TWatched> mWatched;
    // The window's size when it was last resized: a dock dragged to a new size while
    // the window keeps it was resized by the user, not by the window.
    QSize mWindowSize;
};
