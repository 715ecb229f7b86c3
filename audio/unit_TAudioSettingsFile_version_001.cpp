/*
 * Reads and writes the audio settings as a plain INI file through QSettings with a format of its
 * own, so section and key names are stored as written. ReadPlainIni turns lines into "Section/Key"
 * entries, and WritePlainIni groups them back into sections. Between the two, ReadInteger and
 * WriteInteger find names without regard to case. Read returns defaults for whatever is missing or
 * unparsable, while Write and WriteDriver set only the keys they are given and leave the file's
 * other entries as they were.
 */
#include "audio/unit_TAudioSettingsFile_version_001.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <utility>

namespace {

const QString LayoutSection = QStringLiteral("Layout");
const QString AudioSection = QStringLiteral("Audio");
const QString AudioLeftKey = QStringLiteral("Window Left");
const QString AudioTopKey = QStringLiteral("Window Top");
const QString AsioDriverKey = QStringLiteral("Output Device");
const QString ChannelsKey = QStringLiteral("Channels");

// The stored spelling of a name that matches ParaWanted without regard to
// case, or ParaWanted itself when there is none.
QString StoredName(const QStringList& ParaStored, const QString& ParaWanted) {
    // With stored names "audio" and "Layout", asking for "Audio" gives "audio", and asking for
    // "Extra" gives "Extra" back unchanged.
    for (const QString& name : ParaStored) {
        if (name.compare(ParaWanted, Qt::CaseInsensitive) == 0) {
            return name;
        }
    }
    return ParaWanted;
}

std::optional<int> ReadInteger(QSettings& ParaFile, const QString& ParaSection,
                               const QString& ParaKey) {
    // Opening the group under the file's own spelling lets a file with "[audio]" be found when
    // asked for "Audio"; the key is looked up the same way.
    ParaFile.beginGroup(StoredName(ParaFile.childGroups(), ParaSection));
    const QString key = StoredName(ParaFile.childKeys(), ParaKey);
    std::optional<int> result;
    if (ParaFile.contains(key)) {
        bool parsed = false;
        // Only a whole decimal integer counts: " 12 " gives 12 after trimming, while "12px" or
        // "0x0C" fails to parse and leaves the result empty, so the caller keeps its default.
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
    // The group list is taken once, before any removal, and the final write goes under the first
    // matching spelling in it, or under ParaSection when the file has none.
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
    // The key is written in ParaKey's own spelling, after every spelling of it was removed above,
    // and the value is stored as decimal text.
    ParaFile.setValue(ParaKey, QString::number(ParaValue));
    ParaFile.endGroup();
}

// A plain INI file as the settings file has always been: "[Section]" lines and
// "Key=Value" lines, names written as they are (QSettings' own INI format
// would write "Audio%20Left"). Lines that are neither, and comments, are
// skipped; a file with NUL bytes is not text and counts as damaged.
bool ReadPlainIni(QIODevice& ParaDevice, QSettings::SettingsMap& ParaMap) {
    const QByteArray bytes = ParaDevice.readAll();
    // Returning false makes QSettings report a format error, which Read turns into defaults.
    if (bytes.contains('\0')) {
        return false;
    }
    QString section;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[ Audio ]" becomes section "Audio"; lines before the first header keep their keys
            // without a section prefix.
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line such as "=5", with nothing before the equals sign, is skipped like a line that
        // has none.
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')) || equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        // "Channels = 2" under "[Audio]" becomes the entry "Audio/Channels" with value "2"; a
        // later line with the same key replaces it.
        ParaMap.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key,
                       line.mid(equals + 1).trimmed());
    }
    return true;
}

bool WritePlainIni(QIODevice& ParaDevice, const QSettings::SettingsMap& ParaMap) {
    QMap<QString, QStringList> sections;
    for (auto entry = ParaMap.cbegin(); entry != ParaMap.cend(); ++entry) {
        const qsizetype slash = entry.key().indexOf(QLatin1Char('/'));
        // Splitting at the first slash undoes what ReadPlainIni builds; entries without a slash
        // collect under an empty section, which is written with no header.
        const QString section = slash < 0 ? QString() : entry.key().left(slash);
        const QString key = slash < 0 ? entry.key() : entry.key().mid(slash + 1);
        sections[section].append(key + QLatin1Char('=') + entry.value().toString());
    }
    QByteArray text;
    // QMap walks sections in sorted order, so the section without a header comes first, and each
    // section is followed by one blank line.
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!section.key().isEmpty()) {
            text += '[' + section.key().toUtf8() + "]\n";
        }
        for (const QString& line : section.value()) {
            text += line.toUtf8() + '\n';
        }
        text += '\n';
    }
    // A short write counts as failure, which QSettings then reports through its status.
    return ParaDevice.write(text) == text.size();
}

QSettings::Format PlainIniFormat() {
    // The format is registered once, on the first call, and every later QSettings object reuses
    // it.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("INI"), &ReadPlainIni, &WritePlainIni);
    return format;
}

bool EnsureFolder(const QString& ParaPath) {
    // Creates the folder that will hold the file; mkpath also succeeds when the folder is already
    // there.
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
    // A missing file gives the defaults without creating anything.
    if (!QFileInfo::exists(mPath)) {
        return settings;
    }
    QSettings file(mPath, PlainIniFormat());
    if (file.status() != QSettings::NoError) {
        return settings;
    }
    settings.mAudioLeft = ReadInteger(file, LayoutSection, AudioLeftKey);
    settings.mAudioTop = ReadInteger(file, LayoutSection, AudioTopKey);
    const std::optional<int> driver = ReadInteger(file, AudioSection, AsioDriverKey);
    // The flag tells a file without a driver entry apart from one that stores -1, since both leave
    // mAsioDriver at -1.
    settings.mAsioDriverStored = driver.has_value();
    settings.mAsioDriver = driver.value_or(settings.mAsioDriver);
    settings.mChannels = ReadInteger(file, AudioSection, ChannelsKey).value_or(settings.mChannels);
    return settings;
}

bool TAudioSettingsFile::Write(const TAudioSettings& ParaSettings) const {
    if (!EnsureFolder(mPath)) {
        return false;
    }
    QSettings file(mPath, PlainIniFormat());
    // Window positions are written only when known, so an unknown position leaves a stored one in
    // place; driver and channels are always written.
    if (ParaSettings.mAudioLeft) {
        WriteInteger(file, LayoutSection, AudioLeftKey, *ParaSettings.mAudioLeft);
    }
    if (ParaSettings.mAudioTop) {
        WriteInteger(file, LayoutSection, AudioTopKey, *ParaSettings.mAudioTop);
    }
    WriteInteger(file, AudioSection, AsioDriverKey, ParaSettings.mAsioDriver);
    WriteInteger(file, AudioSection, ChannelsKey, ParaSettings.mChannels);
    // sync writes the file now, and the status afterwards shows whether that worked.
    file.sync();
    return file.status() == QSettings::NoError;
}

bool TAudioSettingsFile::WriteDriver(int ParaDriverIndex) const {
    if (!EnsureFolder(mPath)) {
        return false;
    }
    QSettings file(mPath, PlainIniFormat());
    // Only the driver key changes; window positions and channels stay as stored.
    WriteInteger(file, AudioSection, AsioDriverKey, ParaDriverIndex);
    file.sync();
    return file.status() == QSettings::NoError;
}
