// The audio controls of the main window on Qt's offscreen platform.
#include "audio/unit_TAudioPanel_version_001.h"

#include "tests/audio/audio_battle_rig.h"
#include "tests/audio/audio_monitor_capture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>

namespace {

// Looks up a child widget by object name, returning null if it is absent. It uses EXPECT rather
// than ASSERT because ASSERT only works in functions that return void. The missing name goes into
// the failure message, so a renamed widget is reported by name.
template <typename TWidget> TWidget* Child(QWidget& ParaPanel, const char* ParaName) {
    auto* widget = ParaPanel.findChild<TWidget*>(QString::fromLatin1(ParaName));
    EXPECT_NE(widget, nullptr) << ParaName;
    return widget;
}

// Each test constructs its own TAudioPanel and points it at a settings file inside this fixture's
// temporary folder. A panel therefore starts with no stored settings unless the test calls
// WriteSettings first.
class AudioPanel : public testing::Test {
protected:
    QString SettingsPath() const { return mFolder.filePath(QStringLiteral("quorvane.ini")); }

    void WriteSettings(const TAudioSettings& ParaSettings) const {
        // The settings must be written before the panel is constructed, because the panel reads
        // them from SettingsPath when it is built.
        ASSERT_TRUE(TAudioSettingsFile(SettingsPath()).Write(ParaSettings));
    }

    // QTemporaryDir creates a unique folder and removes it when the fixture is destroyed, so
    // settings files never leak from one test into the next.
    QTemporaryDir mFolder;
};

TEST_F(AudioPanel, LabelsFollowTheScrollBarsInTheUsersLocale) {
    // The German locale uses a decimal comma, so the label must format the volume as "0,50". The
    // scroll bar runs to 100000 for a volume of 1.0, so 50000 gives 0.5, and 20·log10(0.5) ≈ -6
    // dB.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TAudioPanel panel(nullptr, SettingsPath());
    Child<QScrollBar>(panel, "SbVolume")->setValue(50000);
    EXPECT_EQ(Child<QLabel>(panel, "LbVolume")->text(),
              QStringLiteral("Volume: 0,50 equals -6 dB"));
    EXPECT_DOUBLE_EQ(panel.Volume(), 0.5);
    EXPECT_DOUBLE_EQ(panel.Host().Volume(), 0.5);
    Child<QScrollBar>(panel, "SbVolume")->setValue(0);
    // Zero volume has no finite decibel value, so the label shows "-oo dB" instead of a number.
    EXPECT_EQ(Child<QLabel>(panel, "LbVolume")->text(), QStringLiteral("Volume: 0 equals -oo dB"));
    EXPECT_DOUBLE_EQ(panel.Host().Volume(), 0.0);

    // Switching the default locale on a panel that already exists changes the next label to a
    // decimal point. This shows the text is formatted anew on each change.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Child<QScrollBar>(panel, "SbVolume")->setValue(100000);
    EXPECT_EQ(Child<QLabel>(panel, "LbVolume")->text(), QStringLiteral("Volume: 1.00 equals 0 dB"));

    // Panorama is the stereo width of what is played.
    Child<QScrollBar>(panel, "SbPan")->setValue(75);
    // The pan scroll bar counts percent: 75 shows as "width 75%" and reaches the host as 0.75. At
    // 0 the label reads "mono".
    EXPECT_EQ(Child<QLabel>(panel, "LbPanorama")->text(), QStringLiteral("Panorama: width 75%"));
    EXPECT_DOUBLE_EQ(panel.Host().Panorama(), 0.75);
    Child<QScrollBar>(panel, "SbPan")->setValue(0);
    EXPECT_EQ(Child<QLabel>(panel, "LbPanorama")->text(), QStringLiteral("Panorama: mono"));
    EXPECT_DOUBLE_EQ(panel.Host().Panorama(), 0.0);
}

// Max Sounds, Frequency and the channel pair reach the sound; Frequency
// shows the base pitch it gives.
TEST_F(AudioPanel, TheSoundControlsReachTheSound) {
    TAudioPanel panel(nullptr, SettingsPath());
    for (const char* name :
         {"EditMaxSounds", "ScrollBarMaxSounds", "EditFrequency", "ScrollBarFrequency"}) {
        // These four sound controls are checked as enabled on a fresh panel, before any device
        // question arises.
        EXPECT_TRUE(Child<QWidget>(panel, name)->isEnabled()) << name;
    }
    EXPECT_EQ(panel.Host().Frequency(), 1);
    // The label is checked at two points: frequency 1 shows 110 Hz and frequency 251 shows 220 Hz.
    // Setting the edit's text alone is enough to update both the host and the label.
    EXPECT_EQ(Child<QLabel>(panel, "LbFrequencyPitch")->text(), QStringLiteral("110 Hz"));
    Child<QLineEdit>(panel, "EditFrequency")->setText(QStringLiteral("251"));
    EXPECT_EQ(panel.Host().Frequency(), 251);
    EXPECT_EQ(Child<QLabel>(panel, "LbFrequencyPitch")->text(), QStringLiteral("220 Hz"));

    EXPECT_EQ(panel.Host().MaxSounds(), Child<QScrollBar>(panel, "ScrollBarMaxSounds")->value());
    // WarriorCountChanged overrides whatever the scroll bar held, and moving the scroll bar
    // afterwards overrides it again. Whichever happens last wins.
    panel.WarriorCountChanged(3);
    EXPECT_EQ(panel.Host().MaxSounds(), 3);
    Child<QScrollBar>(panel, "ScrollBarMaxSounds")->setValue(1);
    EXPECT_EQ(panel.Host().MaxSounds(), 1);

    auto* channels = Child<QComboBox>(panel, "ChannelBox");
    // The channel box is enabled exactly when the chosen device offers at least one pair, so the
    // index check only runs when there is a pair to choose.
    EXPECT_EQ(channels->isEnabled(), channels->count() > 0);
    if (channels->count() > 0) {
        channels->setCurrentIndex(channels->count() - 1);
        EXPECT_EQ(panel.Host().ChannelPair(), channels->count() - 1);
    }
}

// On the first run (no driver stored) the system's default output is chosen:
// the test server's default sink, or nothing without a device at all. A
// stored "none" is kept, and the status line says why nothing will play.
TEST_F(AudioPanel, FirstRunChoosesTheDefaultOutput) {
    {
        // The inner scope destroys this first panel before the stored settings below are written
        // and read by a second panel.
        TAudioPanel panel(nullptr, SettingsPath());
        // The variable marks a run with a private sound server whose devices the test knows.
        // Without it, any listed device comes from the machine itself, so the expected choice
        // cannot be known.
        const bool server = std::getenv("QUORVANE_TEST_AUDIO_SERVER") != nullptr;
        if (!server && !panel.Host().DriverList().empty()) {
            GTEST_SKIP() << "the devices of this machine are not known to the test";
        }
        // The test server's default sink is its null sink.
        const int expected = server ? NullSinkDriverIndex(panel.Host()) : -1;
        // With the server running, the null sink must be found. Otherwise the expected index of -1
        // would silently stand for "no device".
        ASSERT_TRUE(!server || expected >= 0);
        EXPECT_EQ(panel.Host().DriverIndex(), expected);
        EXPECT_EQ(Child<QComboBox>(panel, "DriverCombo")->currentIndex(), expected);
        const QString status = Child<QLabel>(panel, "LbAudioStatus")->text();
        if (expected < 0) {
            EXPECT_TRUE(status.contains(QStringLiteral("No audio output device")))
                << status.toStdString();
        } else {
            EXPECT_TRUE(status.isEmpty()) << status.toStdString();
        }
    }
    TAudioSettings stored;
    // -1 stored as the driver means "none chosen". Unlike an empty settings file, this is kept
    // rather than replaced by the default output.
    stored.mAsioDriver = -1;
    WriteSettings(stored);
    TAudioPanel panel(nullptr, SettingsPath());
    EXPECT_EQ(panel.Host().DriverIndex(), -1);
    if (!panel.Host().DriverList().empty()) {
        EXPECT_TRUE(Child<QLabel>(panel, "LbAudioStatus")
                        ->text()
                        .contains(QStringLiteral("No output device is chosen")));
    }
}

TEST_F(AudioPanel, EditsAndScrollBarsMirrorEachOther) {
    TAudioPanel panel(nullptr, SettingsPath());
    auto* edit = Child<QLineEdit>(panel, "EditFrequency");
    auto* scrollBar = Child<QScrollBar>(panel, "ScrollBarFrequency");
    EXPECT_EQ(edit->text(), QStringLiteral("1"));

    // The scroll bar and the edit update each other in both directions. Text that fails to parse
    // leaves both as they were.
    scrollBar->setValue(300);
    EXPECT_EQ(edit->text(), QStringLiteral("300"));
    edit->setText(QStringLiteral("42"));
    EXPECT_EQ(scrollBar->value(), 42);
    edit->setText(QStringLiteral("fast")); // does not parse: nothing changes
    EXPECT_EQ(scrollBar->value(), 42);
    // Beyond the scroll bar's range: refused, and the edit shows what plays again.
    edit->setText(QStringLiteral("5000"));
    EXPECT_EQ(scrollBar->value(), 42);
    // Emitting editingFinished acts as if the user left the field. The refused 5000 is then
    // replaced by the value in force, and the status line names the allowed range.
    emit edit->editingFinished();
    EXPECT_EQ(edit->text(), QStringLiteral("42"));
    EXPECT_TRUE(Child<QLabel>(panel, "LbAudioStatus")->text().contains(QStringLiteral("1 to 1000")))
        << Child<QLabel>(panel, "LbAudioStatus")->text().toStdString();

    // The main window reports the number of listed warriors as max sounds.
    panel.WarriorCountChanged(3);
    EXPECT_EQ(Child<QLineEdit>(panel, "EditMaxSounds")->text(), QStringLiteral("3"));
    EXPECT_EQ(Child<QScrollBar>(panel, "ScrollBarMaxSounds")->value(), 3);
    Child<QScrollBar>(panel, "ScrollBarMaxSounds")->setValue(17);
    EXPECT_EQ(Child<QLineEdit>(panel, "EditMaxSounds")->text(), QStringLiteral("17"));
}

TEST_F(AudioPanel, WindowPositionAndChoicesSurviveARestart) {
    TAudioSettings stored;
    stored.mAudioLeft = 40;
    stored.mAudioTop = 60;
    // 999 lies past every listed driver, so the combo shows no selection. When the settings are
    // saved again, both the driver and the channel pair are written back as -1, not as the stored
    // 999 and 0.
    stored.mAsioDriver = 999; // names no driver: none is chosen
    stored.mChannels = 0;
    WriteSettings(stored);
    {
        QWidget window;
        // The panel is owned by window and is deleted with it at the end of the block.
        auto* panel = new TAudioPanel(&window, SettingsPath());
        panel->RestoreWindowPosition(&window);
        EXPECT_EQ(window.pos(), QPoint(40, 60));
        EXPECT_EQ(Child<QComboBox>(*panel, "DriverCombo")->currentIndex(), -1);
        window.move(70, 90);
        // SimulationClosing writes the current window position and choices. The values read back
        // after the block prove this: 70,90 replaces the stored 40,60.
        panel->SimulationClosing();
    }
    const TAudioSettings written = TAudioSettingsFile(SettingsPath()).Read();
    EXPECT_EQ(written.mAudioLeft, 70);
    EXPECT_EQ(written.mAudioTop, 90);
    EXPECT_EQ(written.mAsioDriver, -1);
    EXPECT_EQ(written.mChannels, -1);
}

TEST_F(AudioPanel, NoStoredPositionLeavesTheWindowWhereItIs) {
    QWidget window;
    window.move(12, 34);
    TAudioPanel panel(nullptr, SettingsPath());
    // With no position stored, RestoreWindowPosition leaves the window where it was moved.
    panel.RestoreWindowPosition(&window);
    EXPECT_EQ(window.pos(), QPoint(12, 34));
}

// With no sound server at all the controls that need a device are disabled
// and a battle runs silently; the status line says why.
TEST_F(AudioPanel, WithoutADeviceTheControlsAreDisabled) {
    TAudioPanel panel(nullptr, SettingsPath());
    if (!panel.Host().DriverList().empty()) {
        GTEST_SKIP() << "a sound device is there (audio_panel_without_server runs this "
                        "with the server out of reach)";
    }
    EXPECT_FALSE(Child<QComboBox>(panel, "DriverCombo")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(panel, "Bt_CP")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(panel, "ChannelBox")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(panel, "CheckBoxEnableAudio")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(panel, "CheckBoxRecord")->isEnabled());
    // BattleStarting must leave the host inactive when there is no device, and only the status
    // line explains why.
    panel.BattleStarting();
    EXPECT_FALSE(panel.Host().Active());
    EXPECT_TRUE(Child<QLabel>(panel, "LbAudioStatus")
                    ->text()
                    .contains(QStringLiteral("No audio output device was found")));
    panel.BattleStopping();
}

TEST_F(AudioPanel, PlaysAndRecordsABattleThroughTheChosenDriver) {
    if (std::getenv("QUORVANE_TEST_AUDIO_SERVER") == nullptr) {
        GTEST_SKIP() << "no private audio server (run through scripts/test.sh)";
    }
    int driver = -1;
    {
        // The probing host lives in its own scope, so it is gone before the panel builds a host of
        // its own on the same server.
        const TAudioHost probe;
        driver = NullSinkDriverIndex(probe);
    }
    ASSERT_GE(driver, 0);
    TAudioSettings stored;
    stored.mAsioDriver = driver;
    WriteSettings(stored);

    // The rig runs at 25 cycles per second, the same rate the server battle test uses.
    audio_test::TAudioBattleRig rig(25.0, true, 80000);
    TAudioPanel panel(nullptr, SettingsPath());
    EXPECT_EQ(Child<QComboBox>(panel, "DriverCombo")->currentIndex(), driver);
    EXPECT_EQ(Child<QComboBox>(panel, "ChannelBox")->currentText(),
              QStringLiteral("Output 1 / Output 2"));
    panel.AttachSimulator(rig.mSimulator.get());

    // Ticking "Enable audio" while no battle runs leaves the device idle.
    Child<QCheckBox>(panel, "CheckBoxEnableAudio")->click();
    EXPECT_FALSE(panel.Host().Active());

    const QString recording = mFolder.filePath(QStringLiteral("battle.wav"));
    // The provider captures recording by reference, so that string must outlive every recording
    // the panel starts.
    panel.SetRecordFileNameProvider([&] { return recording; });
    Child<QCheckBox>(panel, "CheckBoxRecord")->click();
    EXPECT_TRUE(Child<QCheckBox>(panel, "CheckBoxRecord")->isChecked());

    panel.BattleStarting();
    EXPECT_TRUE(panel.Host().Active()) << panel.Host().LastError();
    rig.mSimulator->Start();
    // Until the battle has been heard: a cycle's worth of sound recorded.
    EXPECT_TRUE(WaitUntil([&] { return panel.Host().Recorder().WrittenFrames() >= 1764 * 4; }));
    panel.BattleStopping();
    EXPECT_FALSE(panel.Host().Active());
    rig.mSimulator->Stop();
    rig.mSimulator->WaitForDone();

    // Unticking the box ends the recording request. The frames already written stay counted.
    Child<QCheckBox>(panel, "CheckBoxRecord")->click();
    EXPECT_FALSE(panel.Host().RecordingRequested());
    EXPECT_GT(panel.Host().Recorder().WrittenFrames(), 0U);
    // A canonical PCM wave header is 44 bytes, so a larger file holds sample data beyond the
    // header.
    EXPECT_GT(std::filesystem::file_size(recording.toStdString()), 44U);
    panel.SimulationClosing();
    // SimulationClosing stores the driver that was chosen, so it is selected again on the next
    // start.
    EXPECT_EQ(TAudioSettingsFile(SettingsPath()).Read().mAsioDriver, driver);
}

} // namespace

int main(int ParaArgc, char** ParaArgv) {
    // The offscreen platform is used only when no platform is set, so the tests run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication must exist before any widget is created, and it is built before gtest parses
    // the command-line arguments.
    QApplication application(ParaArgc, ParaArgv);
    testing::InitGoogleTest(&ParaArgc, ParaArgv);
    return RUN_ALL_TESTS();
}
