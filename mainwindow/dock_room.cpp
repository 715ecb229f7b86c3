/*
 * Keeps docks from losing the room the user gave them. Watch records a dock's current height or
 * width. The filter updates that record only on a resize that comes from a separator drag, meaning
 * the window's size is unchanged and a mouse button is held. WindowResized then gives each docked,
 * visible dock that has shrunk below its record its recorded extent again. Clear drops every watch
 * and filter.
 */
#include "mainwindow/dock_room.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>

TDockRoom::TDockRoom(QMainWindow& ParaWindow) : QObject(&ParaWindow), mWindow(ParaWindow) {}

int TDockRoom::Extent(const TWatched& ParaWatched) const {
    return ParaWatched.mOrientation == Qt::Vertical ? ParaWatched.mDock->height()
                                                    : ParaWatched.mDock->width();
}

void TDockRoom::Watch(QDockWidget* ParaDock, Qt::Orientation ParaOrientation) {
    if (ParaDock == nullptr) {
        return;
    }
    TWatched watched{ParaDock, ParaOrientation, 0};
    watched.mRoom = Extent(watched);
    mWatched.push_back(watched);
    ParaDock->installEventFilter(this);
    // Recording the window size here lets later resizes be compared against the window as it stood
    // when the dock was watched.
    mWindowSize = mWindow.size();
}

void TDockRoom::Clear() {
    for (const TWatched& watched : mWatched) {
        if (watched.mDock != nullptr) {
            watched.mDock->removeEventFilter(this);
        }
    }
    mWatched.clear();
}

void TDockRoom::WindowResized() {
    // Taken first, so resizes the window's layout makes after this call are weighed against the
    // new size.
    mWindowSize = mWindow.size();
    for (const TWatched& watched : mWatched) {
        if (watched.mDock != nullptr && !watched.mDock->isFloating() &&
            watched.mDock->isVisible() && Extent(watched) < watched.mRoom) {
            // Docks are only grown back; one larger than its record is left as it is.
            mWindow.resizeDocks({watched.mDock.data()}, {watched.mRoom}, watched.mOrientation);
        }
    }
}

bool TDockRoom::eventFilter(QObject* ParaWatched, QEvent* ParaEvent) {
    // Only a drag of a separator counts: the sizes the window's layout hands out as it
    // gives room back (later, when the layout runs) are no choice of the user's.
    if (ParaEvent->type() == QEvent::Resize && mWindow.size() == mWindowSize &&
        QGuiApplication::mouseButtons() != Qt::NoButton) {
        for (TWatched& watched : mWatched) {
            if (watched.mDock == ParaWatched && !watched.mDock->isFloating()) {
                watched.mRoom = Extent(watched);
            }
        }
    }
    // The event always goes on to the dock; the filter only observes.
    return QObject::eventFilter(ParaWatched, ParaEvent);
}
