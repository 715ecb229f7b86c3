#pragma once

// Where the main window's docks stand in a new window, and how large they start: the
// core picture in the middle; the warrior list, eight rows high, above it; the
// stepping and speed controls below it; the first Core View, the execution status and
// the history in a column at the right, the height of the window. On a wide screen
// the process and P-space pictures stand beside the list, the audio controls beside
// the speed controls and the history below the status; on a laptop's the pictures are
// tabs behind the status and the audio controls a tab behind the speed controls, so
// that the core, a Core View, the stepping controls and the status all show at once
// and the list needs no tab bar.

#include <QSize>

class QDockWidget;
class QMainWindow;

struct TMainWindowDocks {
    QDockWidget* mWarriors = nullptr;
    QDockWidget* mProcesses = nullptr;
    QDockWidget* mPSpace = nullptr;
    QDockWidget* mStepping = nullptr;
    QDockWidget* mSpeed = nullptr;
    QDockWidget* mAudio = nullptr;
    QDockWidget* mStatus = nullptr;
    QDockWidget* mHistory = nullptr;
    // The pairs' results, a tab beside the P-space picture.
    QDockWidget* mPairs = nullptr;
    // The picture's legend, a tab there too.
    QDockWidget* mLegend = nullptr;
    // The first Core View still open; none when every one is closed.
    QDockWidget* mCoreView = nullptr;
};

// Puts the docks in their places for a screen of ParaRoom (available pixels).
void ArrangeDocks(QMainWindow& ParaWindow, const TMainWindowDocks& ParaDocks, QSize ParaRoom);

// What the views need, without their docks' title bars and frames.
struct TDockContentSizes {
    int mListHeight = 0;    // per arrangement: a few rows of the list
    QSize mStepping;        // the stepping controls
    QSize mSpeed;           // the speed controls
    int mAudioWidth = 0;    // the audio controls, where they stand beside them
    int mListWidth = 0;     // the list's columns, where the pictures stand beside it
    QSize mStatus;          // the execution status
    int mHistoryHeight = 0; // the history, where it stands below the status
    int mCoreViewWidth = 0; // the first Core View's listing
};

// Sizes the docks of a new layout to their views; the core picture takes the rest.
// Run once the window has its size.
void SizeDocks(QMainWindow& ParaWindow, const TMainWindowDocks& ParaDocks,
               const TDockContentSizes& ParaSizes);

// Whether ParaDock shares its place with ParaOther as tabs.
bool StackedTogether(QMainWindow& ParaWindow, QDockWidget* ParaDock, QDockWidget* ParaOther);
