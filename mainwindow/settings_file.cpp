/*
 * Reads and rewrites an INI file one section at a time. ReadIni splits the file into trimmed,
 * non-empty lines grouped by section, with sections kept in first-seen order. SectionName matches
 * a section without regard to case, so both reads and writes reuse the file's own spelling.
 * WriteSettingsSection replaces one section and writes every section back through QSaveFile, so
 * the old file stays in place until commit. TakeOverOldSettingsFile copies an older file once and
 * renames three keys.
 */
#include "mainwindow/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

namespace {

// The file as its sections' raw lines, in the order read.
struct TIniText {
    QStringList mSections;
    std::map<QString, QStringList> mLines; // "" = before any section
};

TIniText ReadIni(const QString& ParaPath) {
    TIniText ini;
    // The unnamed section is listed first, so lines before any header are written back at the top
    // without a header.
    ini.mSections << QString();
    QFile file(ParaPath);
    // A missing or unreadable file reads as empty, and a later write then creates the file with
    // only the written section.
    if (!file.open(QIODevice::ReadOnly)) {
        return ini;
    }
    QString section;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // A header that appears again later adds to the same section's lines. The next write puts
        // them under a single header.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (!ini.mSections.contains(section)) {
                ini.mSections << section;
            }
            continue;
        }
        if (!line.isEmpty()) {
            ini.mLines[section] << line;
        }
    }
    return ini;
}

QString SectionName(const TIniText& ParaIni, const QString& ParaWanted) {
    for (const QString& name : ParaIni.mSections) {
        if (name.compare(ParaWanted, Qt::CaseInsensitive) == 0) {
            return name;
        }
    }
    return ParaWanted;
}

} // namespace

QString SettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvane/quorvane.ini");
}

bool TakeOverOldSettingsFile(const QString& ParaPath) {
    const QString old =
        QFileInfo(ParaPath).absolutePath() + QStringLiteral("/QuorvaneASIOSettings.INI");
    // Nothing happens when the new file already exists or there is no old file, so the takeover
    // can happen only once.
    if (QFileInfo::exists(ParaPath) || !QFileInfo::exists(old)) {
        return false;
    }
    QFile from(old);
    if (!from.open(QIODevice::ReadOnly)) {
        return false;
    }
    static const std::pair<const char*, const char*> renamed[] = {{"Audio Left", "Window Left"},
                                                                  {"Audio Top", "Window Top"},
                                                                  {"Asio Driver", "Output Device"}};
    QStringList lines = QString::fromUtf8(from.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        for (const auto& [before, after] : renamed) {
            // equals > 0 requires a key before '='. Everything from '=' onward is kept, so "Audio
            // Left=40" becomes "Window Left=40".
            if (equals > 0 && key.compare(QLatin1String(before), Qt::CaseInsensitive) == 0) {
                line = QLatin1String(after) + line.mid(equals);
            }
        }
    }
    QDir().mkpath(QFileInfo(ParaPath).absolutePath());
    QSaveFile to(ParaPath);
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    return to.open(QIODevice::WriteOnly) && to.write(bytes) == bytes.size() && to.commit();
}

std::map<QString, QString> ReadSettingsSection(const QString& ParaPath,
                                               const QString& ParaSection) {
    std::map<QString, QString> values;
    const TIniText ini = ReadIni(ParaPath);
    const auto found = ini.mLines.find(SectionName(ini, ParaSection));
    if (found == ini.mLines.end()) {
        return values;
    }
    for (const QString& line : found->second) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines starting with ';' are skipped as comments. When a key appears twice, the later
        // line's value wins.
        if (equals > 0 && !line.startsWith(QLatin1Char(';'))) {
            values[line.left(equals).trimmed().toLower()] = line.mid(equals + 1).trimmed();
        }
    }
    return values;
}

bool WriteSettingsSection(const QString& ParaPath, const QString& ParaSection,
                          const QStringList& ParaLines) {
    TIniText ini = ReadIni(ParaPath);
    const QString section = SectionName(ini, ParaSection);
    if (!ini.mSections.contains(section)) {
        ini.mSections << section;
    }
    ini.mLines[section] = ParaLines;

    QByteArray text;
    for (const QString& name : ini.mSections) {
        const auto found = ini.mLines.find(name);
        // Sections with no lines are left out, so writing an empty list removes that section from
        // the file.
        if (found == ini.mLines.end() || found->second.isEmpty()) {
            continue;
        }
        if (!name.isEmpty()) {
            // Each written section ends with a blank line.
            text += '[' + name.toUtf8() + "]\n";
        }
        for (const QString& line : found->second) {
            text += line.toUtf8() + '\n';
        }
        text += '\n';
    }
    if (!QDir().mkpath(QFileInfo(ParaPath).absolutePath())) {
        return false;
    }
    QSaveFile file(ParaPath);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(text);
    return file.commit();
}
