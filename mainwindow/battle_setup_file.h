#pragma once

// A battle setup in one file, so that a session can be taken up again: the battle
// settings (the "Battle" section, as in the program's settings file) and the listed
// warriors in order ("Warriors"): each by its file, and by its source where it has no
// file or its source differs from the file's.

#include <QString>
#include <QStringList>

#include <vector>

class TsimulatorSettings;

struct TBattleSetupWarrior {
    // The warrior's file, absolute; empty when it has none.
    QString mFile;
    // The source to use instead of the file's; empty to read the file.
    QString mSource;
};

// The suffix a saved setup is given.
inline constexpr const char* BattleSetupSuffix = "qsetup";

// Writes ParaSettings and ParaWarriors to ParaPath (replacing the file); false when it
// could not be written.
bool WriteBattleSetup(const QString& ParaPath, const TsimulatorSettings& ParaSettings,
                      const std::vector<TBattleSetupWarrior>& ParaWarriors);

// Reads a setup: the battle settings into ParaSettings (values that cannot be taken
// are left as they were and named in the result), the warriors into ParaWarriors.
// A file that is no setup (no "Warriors" section) gives that as its only problem and
// changes nothing.
QStringList ReadBattleSetup(const QString& ParaPath, TsimulatorSettings& ParaSettings,
                            std::vector<TBattleSetupWarrior>& ParaWarriors);
