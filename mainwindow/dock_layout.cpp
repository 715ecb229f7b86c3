#include "mainwindow/dock_layout.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>

#include <algorithm>

namespace {

// Screens at least this large have room for the views side by side.
constexpr int WideScreen = 1600;
constexpr int TallScreen = 950;

// The tab bar of the docks ParaDock is stacked with, if it is.
int TabBarHeight(QMainWindow& ParaWindow, QDockWidget* ParaDock) {
    if (ParaWindow.tabifiedDockWidgets(ParaDock).isEmpty()) {
        return 0;
    }
    for (const QTabBar* tabs : ParaWindow.findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (tabs->tabText(tab) == ParaDock->windowTitle()) {
                return tabs->sizeHint().height();
            }
        }
    }
    return 0;
}

} // namespace

bool StackedTogether(QMainWindow& ParaWindow, QDockWidget* ParaDock, QDockWidget* ParaOther) {
    return ParaWindow.tabifiedDockWidgets(ParaDock).contains(ParaOther);
}

void ArrangeDocks(QMainWindow& ParaWindow, const TMainWindowDocks& ParaDocks, QSize ParaRoom) {
    const TMainWindowDocks& d = ParaDocks;
    const bool wide = ParaRoom.width() >= WideScreen;
    const bool tall = ParaRoom.height() >= TallScreen;
    QMainWindow& w = ParaWindow;
    // The right-hand column runs the window's whole height: a Core View is tall.
    w.setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    w.setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    w.addDockWidget(Qt::TopDockWidgetArea, d.mWarriors);
    w.addDockWidget(Qt::BottomDockWidgetArea, d.mStepping);
    w.addDockWidget(Qt::BottomDockWidgetArea, d.mSpeed);
    w.splitDockWidget(d.mStepping, d.mSpeed, Qt::Horizontal);
    // Below the Core View, already at the top of the column.
    w.addDockWidget(Qt::RightDockWidgetArea, d.mStatus);
    w.addDockWidget(Qt::RightDockWidgetArea, d.mHistory);
    if (tall) {
        w.splitDockWidget(d.mStatus, d.mHistory, Qt::Vertical);
    } else {
        w.tabifyDockWidget(d.mStatus, d.mHistory);
    }
    if (wide) {
        w.addDockWidget(Qt::TopDockWidgetArea, d.mProcesses);
        w.addDockWidget(Qt::TopDockWidgetArea, d.mPSpace);
        w.splitDockWidget(d.mWarriors, d.mProcesses, Qt::Horizontal);
        w.splitDockWidget(d.mProcesses, d.mPSpace, Qt::Vertical);
        w.addDockWidget(Qt::BottomDockWidgetArea, d.mAudio);
        w.splitDockWidget(d.mSpeed, d.mAudio, Qt::Horizontal);
    } else {
        // The list alone above the picture, with no tab bar, has room for eight rows;
        // the pictures wait behind the status, the audio controls behind the speed
        // controls, where they have the height they need.
        for (QDockWidget* tab : {d.mProcesses, d.mPSpace}) {
            w.addDockWidget(Qt::RightDockWidgetArea, tab);
            w.tabifyDockWidget(d.mHistory, tab);
        }
        w.addDockWidget(Qt::BottomDockWidgetArea, d.mAudio);
        w.tabifyDockWidget(d.mSpeed, d.mAudio);
    }
    for (QDockWidget* tab : {d.mPairs, d.mLegend}) {
        if (tab != nullptr) {
            w.addDockWidget(wide ? Qt::TopDockWidgetArea : Qt::RightDockWidgetArea, tab);
            w.tabifyDockWidget(d.mPSpace, tab);
        }
    }
    d.mPSpace->raise();
    d.mWarriors->raise();
    d.mSpeed->raise();
    d.mStatus->raise();
}

void SizeDocks(QMainWindow& ParaWindow, const TMainWindowDocks& ParaDocks,
               const TDockContentSizes& ParaSizes) {
    const TMainWindowDocks& d = ParaDocks;
    const TDockContentSizes& want = ParaSizes;
    QMainWindow& w = ParaWindow;
    // What a dock needs around its view: its title bar and frame, the same for every
    // dock (taken from one whose view is no scroll area, whose hint may lag behind its
    // contents), and the tab bar of the docks it is stacked with.
    const QSize frame = d.mStatus->sizeHint() - d.mStatus->widget()->sizeHint();
    const auto around = [&](QDockWidget* ParaDock) {
        return frame + QSize(0, TabBarHeight(w, ParaDock));
    };
    const int controlsHeight = std::max(want.mStepping.height() + around(d.mStepping).height(),
                                        want.mSpeed.height() + around(d.mSpeed).height());
    w.resizeDocks({d.mWarriors, d.mStepping},
                  {want.mListHeight + around(d.mWarriors).height(), controlsHeight}, Qt::Vertical);
    QList<QDockWidget*> controls = {d.mStepping, d.mSpeed};
    QList<int> widths = {want.mStepping.width() + around(d.mStepping).width(),
                         want.mSpeed.width() + around(d.mSpeed).width()};
    if (!StackedTogether(w, d.mSpeed, d.mAudio)) {
        controls << d.mAudio;
        widths << want.mAudioWidth + around(d.mAudio).width();
    }
    w.resizeDocks(controls, widths, Qt::Horizontal);
    if (w.dockWidgetArea(d.mProcesses) == Qt::TopDockWidgetArea) {
        w.resizeDocks({d.mWarriors}, {want.mListWidth + around(d.mWarriors).width()},
                      Qt::Horizontal);
    }
    if (d.mCoreView == nullptr) {
        return;
    }
    w.resizeDocks({d.mCoreView},
                  {std::max(want.mCoreViewWidth, want.mStatus.width()) + around(d.mStatus).width()},
                  Qt::Horizontal);
    // The status as high as its lines, the history (below it on a tall screen) a dozen
    // lines, the Core View the rest of the column.
    const bool historyBelow = !StackedTogether(w, d.mStatus, d.mHistory);
    const int statusHeight = want.mStatus.height() + around(d.mStatus).height();
    const int historyHeight = historyBelow ? want.mHistoryHeight + around(d.mHistory).height() : 0;
    const int column = d.mCoreView->height() + d.mStatus->height() + TabBarHeight(w, d.mStatus) +
                       (historyBelow ? d.mHistory->height() : 0);
    const int coreView = std::max(column - statusHeight - historyHeight, 1);
    if (historyBelow) {
        w.resizeDocks({d.mCoreView, d.mStatus, d.mHistory}, {coreView, statusHeight, historyHeight},
                      Qt::Vertical);
    } else {
        w.resizeDocks({d.mCoreView, d.mStatus}, {coreView, statusHeight}, Qt::Vertical);
    }
}
