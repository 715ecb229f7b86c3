/*
 * Stores the main window's geometry, dock state and Core View count in the "Window" section of the
 * settings file. Both binary blobs are kept as base64 text.
 */
#include "mainwindow/window_layout.h"

#include "mainwindow/settings_file.h"

#include <algorithm>
#include <map>

namespace {

const QString WindowSection = QStringLiteral("Window");
// Core Views made again at the start, at most: a damaged file must not open thousands.
constexpr int MostCoreViewsRestored = 16;

} // namespace

// A section with neither geometry nor state returns an unstored, default layout. A CoreViews value
// that does not parse as an integer counts as 0, and any other value is clamped to 0 to 16, so 40
// becomes 16.
TWindowLayout ReadWindowLayout(const QString& ParaPath) {
    TWindowLayout layout;
    const std::map<QString, QString> values = ReadSettingsSection(ParaPath, WindowSection);
    const auto value = [&values](const char* ParaKey) {
        const auto found = values.find(QLatin1String(ParaKey));
        return found == values.end() ? QString() : found->second;
    };
    const QString geometry = value("geometry");
    const QString state = value("state");
    if (geometry.isEmpty() && state.isEmpty()) {
        return layout;
    }
    layout.mStored = true;
    layout.mGeometry = QByteArray::fromBase64(geometry.toLatin1());
    layout.mState = QByteArray::fromBase64(state.toLatin1());
    bool ok = false;
    const int coreViews = value("coreviews").toInt(&ok);
    layout.mCoreViews = ok ? std::clamp(coreViews, 0, MostCoreViewsRestored) : 0;
    return layout;
}

// The whole section is written as three key=value lines, and the result reports whether the write
// succeeded.
bool WriteWindowLayout(const QString& ParaPath, const TWindowLayout& ParaLayout) {
    return WriteSettingsSection(
        ParaPath, WindowSection,
        {QStringLiteral("Geometry=") + QString::fromLatin1(ParaLayout.mGeometry.toBase64()),
         QStringLiteral("State=") + QString::fromLatin1(ParaLayout.mState.toBase64()),
         QStringLiteral("CoreViews=%1").arg(ParaLayout.mCoreViews)});
}
