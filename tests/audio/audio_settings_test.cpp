/*
 * Checks that TAudioSettingsFile keeps the window position, output driver and channel count in an
 * INI file, and survives missing, damaged and hand-edited files. Each test gets its own temporary
 * folder from the fixture. The test then writes raw bytes or a TAudioSettings there, and checks
 * what Read returns or what text lands on disk. ExpectDefaults fixes the fallback state that every
 * unreadable or absent value must give: no window position, driver -1 not marked as stored, and 0
 * channels.
 */
#include "audio/unit_TAudioSettingsFile_version_001.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Each test gets a fresh QTemporaryDir, which is removed with its contents when the fixture is
// destroyed, so no test sees another's files.
class AudioSettingsFile : public testing::Test {
protected:
    // Names may include subfolders that do not exist yet, which lets tests cover both a missing
    // folder and a write that creates one.
    QString PathOf(const char* ParaName) const { return mFolder.filePath(QString(ParaName)); }

    // Writes the bytes exactly as given, so tests can place CRLF line ends, mixed-case names and
    // non-text bytes on disk.
    void WriteRaw(const QString& ParaPath, const QByteArray& ParaBytes) const {
        QFile file(ParaPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ParaBytes);
    }

    QTemporaryDir mFolder;
};

void ExpectDefaults(const TAudioSettings& ParaSettings) {
    EXPECT_FALSE(ParaSettings.mAudioLeft.has_value());
    EXPECT_FALSE(ParaSettings.mAudioTop.has_value());
    EXPECT_EQ(ParaSettings.mAsioDriver, -1);
    EXPECT_FALSE(ParaSettings.mAsioDriverStored);
    EXPECT_EQ(ParaSettings.mChannels, 0);
}

TEST_F(AudioSettingsFile, MissingFileGivesTheDefaults) {
    // Neither the folder nor the file exists, and Read must still return the defaults rather than
    // fail.
    ExpectDefaults(TAudioSettingsFile(PathOf("none/quorvane.ini")).Read());
}

TEST_F(AudioSettingsFile, RoundTripAcrossTwoRuns) {
    // The folder does not exist yet: the first write creates it.
    const TAudioSettingsFile file(PathOf("config/quorvane/quorvane.ini"));
    TAudioSettings written;
    written.mAudioLeft = 120;
    written.mAudioTop = -8; // a window partly above the screen's top stays there
    written.mAsioDriver = 2;
    written.mChannels = 1;
    ASSERT_TRUE(file.Write(written));

    // A second TAudioSettingsFile on the same path does the reading, so nothing held by the
    // writing object can make the values appear.
    const TAudioSettings read = TAudioSettingsFile(file.Path()).Read();
    EXPECT_EQ(read.mAudioLeft, 120);
    EXPECT_EQ(read.mAudioTop, -8);
    EXPECT_EQ(read.mAsioDriver, 2);
    EXPECT_TRUE(read.mAsioDriverStored);
    EXPECT_EQ(read.mChannels, 1);

    // "None" chosen on purpose is stored too, unlike a file that never named one.
    ASSERT_TRUE(file.WriteDriver(-1));
    // WriteDriver changes only the driver, so the channels and window position from the first
    // write must still be there.
    const TAudioSettings afterChoice = file.Read();
    EXPECT_EQ(afterChoice.mAsioDriver, -1);
    EXPECT_TRUE(afterChoice.mAsioDriverStored);
    EXPECT_EQ(afterChoice.mChannels, 1);
    EXPECT_EQ(afterChoice.mAudioLeft, 120);
}

TEST_F(AudioSettingsFile, WritesTheSectionsAndKeysAsNamed) {
    const QString path = PathOf("quorvane.ini");
    TAudioSettings settings;
    settings.mAudioLeft = 10;
    settings.mAudioTop = 20;
    settings.mAsioDriver = 0;
    settings.mChannels = -1;
    ASSERT_TRUE(TAudioSettingsFile(path).Write(settings));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("[Layout]")) << text.toStdString();
    // The newlines on both sides make the whole line match, so "Window Left=100" or a key with a
    // suffix would not pass.
    EXPECT_TRUE(text.contains("\nWindow Left=10\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nWindow Top=20\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nOutput Device=0\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Audio]")) << text.toStdString();
    EXPECT_TRUE(text.contains("Channels=-1")) << text.toStdString();
}

// Files written by hand or by the Windows program spell names in any case.
TEST_F(AudioSettingsFile, MatchesSectionsAndKeysWithoutRegardToCase) {
    const QString path = PathOf("quorvane.ini");
    // CRLF line ends and names in all three spellings of case; the [Notes] section is unknown to
    // the reader.
    WriteRaw(path, "[layout]\r\nwindow left=33\r\nWINDOW TOP=44\r\n"
                   "[AUDIO]\r\nOUTPUT device=3\r\nchannels=2\r\n[Notes]\r\nkept=as written\r\n");
    const TAudioSettingsFile file(path);
    const TAudioSettings read = file.Read();
    EXPECT_EQ(read.mAudioLeft, 33);
    EXPECT_EQ(read.mAudioTop, 44);
    EXPECT_EQ(read.mAsioDriver, 3);
    EXPECT_EQ(read.mChannels, 2);

    // Writing keeps one value per key, whatever the spelling on disk.
    ASSERT_TRUE(file.WriteDriver(5));
    EXPECT_EQ(file.Read().mAsioDriver, 5);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(raw.readAll());
    // Counting without regard to case catches a second entry added beside the old "OUTPUT device"
    // spelling; exactly one must remain.
    EXPECT_EQ(text.count("Output Device", Qt::CaseInsensitive), 1);
    // What the program does not know is left in the file.
    EXPECT_TRUE(text.contains("[Notes]\nkept=as written\n")) << text.toStdString();
}

TEST_F(AudioSettingsFile, DamagedContentGivesTheDefaults) {
    const struct {
        const char* mName;
        QByteArray mBytes;
    } cases[] = {
        {"binary", QByteArray("\x00\xff\x13\x37[Audio\x00]=\xfe", 14)},
        {"values",
         "[Layout]\nWindow Left=left\nWindow Top=12.5\n[Audio]\nOutput Device=\nChannels=1x\n"},
        {"overflow", "[Audio]\nOutput Device=99999999999999999999\n"},
        {"no sections", "Output Device=4\nChannels=3\n"},
        {"no key", "[Audio]\n=4\nChannels\n"},
        {"empty", ""},
    };
    for (const auto& damaged : cases) {
        const QString path = PathOf(damaged.mName);
        WriteRaw(path, damaged.mBytes);
        // SCOPED_TRACE adds the case name to any failure that ExpectDefaults reports.
        SCOPED_TRACE(damaged.mName);
        ExpectDefaults(TAudioSettingsFile(path).Read());
    }
}

TEST_F(AudioSettingsFile, ValidKeysSurviveBesideDamagedOnes) {
    const QString path = PathOf("quorvane.ini");
    // Each key is parsed on its own, so one bad value must not discard its good neighbours.
    WriteRaw(path, "[Layout]\nWindow Left=x\nWindow Top=7\n[Audio]\nOutput Device=1\nChannels=?\n");
    const TAudioSettings read = TAudioSettingsFile(path).Read();
    EXPECT_FALSE(read.mAudioLeft.has_value());
    EXPECT_EQ(read.mAudioTop, 7);
    EXPECT_EQ(read.mAsioDriver, 1);
    // A channels value that does not parse falls back to 0, the same as when it is absent.
    EXPECT_EQ(read.mChannels, 0);
}

TEST_F(AudioSettingsFile, DefaultPathIsInTheUsersConfigurationFolder) {
    // The final argument 1 overwrites any existing XDG_CONFIG_HOME for the rest of the process;
    // the default path must then be built from that folder plus quorvane/quorvane.ini.
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", mFolder.path().toLocal8Bit().constData(), 1), 0);
    EXPECT_EQ(TAudioSettingsFile::DefaultPath(), mFolder.path() + "/quorvane/quorvane.ini");
}

} // namespace
