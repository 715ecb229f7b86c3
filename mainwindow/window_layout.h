#pragma once

// What the main window keeps of its layout between runs, in the "Window" section of
// the program's settings file: its geometry and the arrangement of its docks as Qt
// saves them, and how many Core Views it had.

#include <QByteArray>
#include <QString>

struct TWindowLayout {
    QByteArray mGeometry;
    QByteArray mState;
    int mCoreViews = 0;
    // Whether the file held a layout at all.
    bool mStored = false;
};

TWindowLayout ReadWindowLayout(const QString& ParaPath);
// False when the file could not be written.
bool WriteWindowLayout(const QString& ParaPath, const TWindowLayout& ParaLayout);
