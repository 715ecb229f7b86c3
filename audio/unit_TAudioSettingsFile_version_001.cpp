#include "audio/unit_TAudioSettingsFile_version_001.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <utility>

namespace {

const QString LayoutSection = QStringLiteral("Layout");
const QString AudioSection = QStringLiteral("Audio");
const QString AudioLeftKey = QStringLiteral("Audio Left");
const QString AudioTopKey = QStringLiteral("Audio Top");
const QString AsioDriverKey = QStringLiteral("Asio Driver");
const QString ChannelsKey = QStringLiteral("Channels");

// The stored spelling of a name that matches ParaWanted without regard to
// case, or ParaWanted itself when there is none.
QString StoredName(const QStringList& ParaStored, const QString& ParaWanted) {
    for (const QString& name : ParaStored) {
        if (name.compare(ParaWanted, Qt::CaseInsensitive) == 0) {
            return name;
        }
    }
    return ParaWanted;
}

std::optional<int> ReadInteger(QSettings& ParaFile, const QString& ParaSection,
                               const QString& ParaKey) {
    ParaFile.beginGroup(StoredName(ParaFile.childGroups(), ParaSection));
    const QString key = StoredName(ParaFile.childKeys(), ParaKey);
    std::optional<int> result;
    if (ParaFile.contains(key)) {
        bool parsed = false;
        const int value = ParaFile.value(key).toString().trimmed().toInt(&parsed, 10);
        if (parsed) {
            result = value;
        }
    }
    ParaFile.endGroup();
    return result;
}

// Writes under the stored spelling and drops other spellings of the same key,
// so that a hand-edited file does not end up with two values for one key.
void WriteInteger(QSettings& ParaFile, const QString& ParaSection, const QString& ParaKey,
                  int ParaValue) {
    const QStringList groups = ParaFile.childGroups();
    for (const QString& group : groups) {
        if (group.compare(ParaSection, Qt::CaseInsensitive) != 0) {
            continue;
        }
        ParaFile.beginGroup(group);
        const QStringList keys = ParaFile.childKeys();
        for (const QString& key : keys) {
            if (key.compare(ParaKey, Qt::CaseInsensitive) == 0) {
                ParaFile.remove(key);
            }
        }
        ParaFile.endGroup();
    }
    ParaFile.beginGroup(StoredName(groups, ParaSection));
    ParaFile.setValue(ParaKey, QString::number(ParaValue));
    ParaFile.endGroup();
}

bool EnsureFolder(const QString& ParaPath) {
    return QDir().mkpath(QFileInfo(ParaPath).absolutePath());
}

} // namespace

QString TAudioSettingsFile::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvane/") + QString::fromLatin1(FileName);
}

TAudioSettingsFile::TAudioSettingsFile(QString ParaPath) : mPath(std::move(ParaPath)) {}

TAudioSettings TAudioSettingsFile::Read() const {
    TAudioSettings settings;
    if (!QFileInfo::exists(mPath)) {
        return settings;
    }
    QSettings file(mPath, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        return settings;
    }
    settings.mAudioLeft = ReadInteger(file, LayoutSection, AudioLeftKey);
    settings.mAudioTop = ReadInteger(file, LayoutSection, AudioTopKey);
    settings.mAsioDriver =
        ReadInteger(file, AudioSection, AsioDriverKey).value_or(settings.mAsioDriver);
    settings.mChannels = ReadInteger(file, AudioSection, ChannelsKey).value_or(settings.mChannels);
    return settings;
}

bool TAudioSettingsFile::Write(const TAudioSettings& ParaSettings) const {
    if (!EnsureFolder(mPath)) {
        return false;
    }
    QSettings file(mPath, QSettings::IniFormat);
    if (ParaSettings.mAudioLeft) {
        WriteInteger(file, LayoutSection, AudioLeftKey, *ParaSettings.mAudioLeft);
    }
    if (ParaSettings.mAudioTop) {
        WriteInteger(file, LayoutSection, AudioTopKey, *ParaSettings.mAudioTop);
    }
    WriteInteger(file, AudioSection, AsioDriverKey, ParaSettings.mAsioDriver);
    WriteInteger(file, AudioSection, ChannelsKey, ParaSettings.mChannels);
    file.sync();
    return file.status() == QSettings::NoError;
}

bool TAudioSettingsFile::WriteDriver(int ParaDriverIndex) const {
    if (!EnsureFolder(mPath)) {
        return false;
    }
    QSettings file(mPath, QSettings::IniFormat);
    WriteInteger(file, AudioSection, AsioDriverKey, ParaDriverIndex);
    file.sync();
    return file.status() == QSettings::NoError;
}
