/*
 * Saves and restores a battle setup file. WriteBattleSetup first removes any file at the path. It
 * then writes the battle settings through WriteBattleSettings, and the "Warriors" section as a
 * Count line plus, numbered from 1, a File line for each warrior and a Source line where a source
 * is given. ReadBattleSetup checks for a usable count before it touches any output, then fills the
 * settings and rebuilds the warrior list.
 */
#include "mainwindow/battle_setup_file.h"

#include "mainwindow/battle_settings_dialog.h"
#include "mainwindow/settings_file.h"

#include <QFile>

#include <map>

namespace {

const QString WarriorsSection = QStringLiteral("Warriors");

// A source on one line of the file: its UTF-8 bytes in base 64.
QString EncodeSource(const QString& ParaSource) {
    return QString::fromLatin1(ParaSource.toUtf8().toBase64());
}

QString DecodeSource(const QString& ParaText) {
    return QString::fromUtf8(QByteArray::fromBase64(ParaText.toLatin1()));
}

} // namespace

bool WriteBattleSetup(const QString& ParaPath, const TsimulatorSettings& ParaSettings,
                      const std::vector<TBattleSetupWarrior>& ParaWarriors) {
    // A setup file holds this setup only.
    if (QFile::exists(ParaPath) && !QFile::remove(ParaPath)) {
        return false;
    }
    QStringList lines;
    lines << QStringLiteral("Count=%1").arg(ParaWarriors.size());
    for (std::size_t index = 0; index < ParaWarriors.size(); ++index) {
        const TBattleSetupWarrior& warrior = ParaWarriors[index];
        lines << QStringLiteral("File%1=%2").arg(index + 1).arg(warrior.mFile);
        if (!warrior.mSource.isEmpty()) {
            lines
                << QStringLiteral("Source%1=%2").arg(index + 1).arg(EncodeSource(warrior.mSource));
        }
    }
    // The settings are written first; when they fail, the && skips the Warriors section and the
    // result is false.
    return WriteBattleSettings(ParaPath, ParaSettings) &&
           WriteSettingsSection(ParaPath, WarriorsSection, lines);
}

QStringList ReadBattleSetup(const QString& ParaPath, TsimulatorSettings& ParaSettings,
                            std::vector<TBattleSetupWarrior>& ParaWarriors) {
    const std::map<QString, QString> values = ReadSettingsSection(ParaPath, WarriorsSection);
    const auto count = values.find(QStringLiteral("count"));
    bool counted = false;
    // With "Count=3" this gives 3; a missing count or text such as "x" leaves counted false, so
    // the file is refused.
    const int warriors = count == values.end() ? 0 : count->second.toInt(&counted);
    // Zero is accepted and gives an empty list; a negative count is refused like a missing one.
    if (!counted || warriors < 0) {
        return {QStringLiteral("%1 is no battle setup: it lists no warriors.").arg(ParaPath)};
    }
    // Only now, once the file is known to be a setup, are the settings read; their problems head
    // the returned list.
    QStringList problems = ReadBattleSettings(ParaPath, ParaSettings);
    // The list is replaced, not added to.
    ParaWarriors.clear();
    for (int index = 1; index <= warriors; ++index) {
        TBattleSetupWarrior warrior;
        const auto file = values.find(QStringLiteral("file%1").arg(index));
        const auto source = values.find(QStringLiteral("source%1").arg(index));
        if (file != values.end()) {
            warrior.mFile = file->second;
        }
        if (source != values.end()) {
            warrior.mSource = DecodeSource(source->second);
        }
        // Such a warrior is reported and left out, so the list can be shorter than Count; the
        // message numbers it as the file does.
        if (warrior.mFile.isEmpty() && warrior.mSource.isEmpty()) {
            problems << QStringLiteral("Warrior %1 has neither a file nor a source.").arg(index);
            continue;
        }
        ParaWarriors.push_back(warrior);
    }
    return problems;
}
