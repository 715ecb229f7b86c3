#pragma once

// The program's settings file, a plain INI file shared by the audio output ("Layout",
// "Audio"), the battle settings ("Battle") and the window's layout ("Window"). Each
// part reads and writes its own section and keeps the others as they are.

#include <QString>
#include <QStringList>

#include <map>

// $XDG_CONFIG_HOME/quorvane/quorvane.ini (by default under ~/.config).
QString SettingsFilePath();

// Earlier versions kept the settings in "QuorvaneASIOSettings.INI" beside it, under
// other key names ("Audio Left", "Audio Top", "Asio Driver"). While the settings file
// does not exist yet, it is made from that file, keys renamed; from then on the old
// file is never read again. True when the old file was taken over.
bool TakeOverOldSettingsFile(const QString& ParaPath = SettingsFilePath());

// The "Key=Value" lines of one section, keys in lower case; section names are matched
// without regard to case. A missing file or section gives nothing.
std::map<QString, QString> ReadSettingsSection(const QString& ParaPath, const QString& ParaSection);

// Replaces one section's lines ("Key=Value"), creating the folder and the file when
// missing; false when the file could not be written.
bool WriteSettingsSection(const QString& ParaPath, const QString& ParaSection,
                          const QStringList& ParaLines);
