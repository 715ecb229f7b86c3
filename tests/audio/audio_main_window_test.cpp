// The audio controls inside the real main window, put there by the program's
// own hook: two runs of the program keep the driver, the channel pair and the
// window position, and a battle started from the window is heard at the
// test server's null sink (or runs silently when there is no server).
#include "audio/unit_TAudioPanel_version_001.h"
#include "authoring/UnitEditorMain.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "mainwindow/UnitMain.h"
#include "mainwindow/audio_output.h"

#include "tests/audio/audio_monitor_capture.h"

#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// The program's own hook, then the panel it put into the window.
TAudioPanel* InstallAudioPanel(TFormMain& ParaFormMain) {
    InstallAudioOutput(ParaFormMain);
    auto* panel = ParaFormMain.findChild<TAudioPanel*>();
    EXPECT_NE(panel, nullptr);
    return panel;
}

template <typename TWidget> TWidget* Child(QObject& ParaParent, const char* ParaName) {
    auto* child = ParaParent.findChild<TWidget*>(QString::fromLatin1(ParaName));
    EXPECT_NE(child, nullptr) << ParaName;
    return child;
}

class AudioMainWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mConfig.isValid());
        qputenv("XDG_CONFIG_HOME", mConfig.path().toLocal8Bit());
        // The assembler driver works in the user's cache folder.
        qputenv("XDG_CACHE_HOME", (mConfig.path() + QStringLiteral("/cache")).toLocal8Bit());
        mServer = std::getenv("QUORVANE_TEST_AUDIO_SERVER") != nullptr;
    }

    // Types the source into a new warrior's editor and compiles it there.
    static bool AddWarrior(TFormMain& ParaWindow, const char* ParaSource) {
        Child<QAction>(ParaWindow, "WarriorNew")->trigger();
        TGUIWarriorManager& manager = ParaWindow.WarriorManager();
        TFormEditorMain* editor = manager.GetWarrior(manager.WarriorCount() - 1)->Editor();
        editor->SynEditMain()->setText(QString::fromLatin1(ParaSource));
        return editor->Compile();
    }

    QTemporaryDir mConfig;
    bool mServer = false;
};

TEST_F(AudioMainWindow, DriverChannelsAndPositionSurviveARestart) {
    int driver = -1;
    {
        auto window = std::make_unique<TFormMain>();
        TAudioPanel* panel = InstallAudioPanel(*window);
        driver = mServer ? NullSinkDriverIndex(panel->Host()) : -1;
        if (driver >= 0) {
            Child<QComboBox>(*window, "DriverCombo")->setCurrentIndex(driver);
            EXPECT_EQ(Child<QComboBox>(*window, "ChannelBox")->currentIndex(), 0);
        }
        window->move(77, 88);
        // The program ends by closing its window, which keeps the window's geometry.
        EXPECT_TRUE(window->close());
    }
    const TAudioSettings written = TAudioSettingsFile().Read();
    EXPECT_EQ(written.mAudioLeft, 77);
    EXPECT_EQ(written.mAudioTop, 88);
    EXPECT_EQ(written.mAsioDriver, driver);
    EXPECT_EQ(written.mChannels, driver >= 0 ? 0 : -1);

    auto window = std::make_unique<TFormMain>();
    InstallAudioPanel(*window);
    EXPECT_EQ(window->pos(), QPoint(77, 88));
    EXPECT_EQ(Child<QComboBox>(*window, "DriverCombo")->currentIndex(), driver);
    EXPECT_EQ(Child<QComboBox>(*window, "ChannelBox")->currentIndex(), driver >= 0 ? 0 : -1);
}

TEST_F(AudioMainWindow, ABattleStartedInTheWindowIsHeard) {
    std::unique_ptr<TPrivateSink> sink;
    if (mServer) {
        sink = std::make_unique<TPrivateSink>();
        ASSERT_TRUE(sink->Loaded());
    }
    auto window = std::make_unique<TFormMain>();
    TAudioPanel* panel = InstallAudioPanel(*window);
    const int driver = mServer ? sink->DriverIndex(panel->Host()) : -1;
    if (mServer) {
        ASSERT_GE(driver, 0);
        Child<QComboBox>(*window, "DriverCombo")->setCurrentIndex(driver);
    }
    ASSERT_TRUE(AddWarrior(*window, ";name Imp\n        MOV.I $0, $1\n"));
    ASSERT_TRUE(AddWarrior(*window, ";name Dwarf\nstart   ADD.AB #4, bomb\n"
                                    "        MOV.I bomb, @bomb\n        JMP.A start\n"
                                    "bomb    DAT.F #0, #0\n        END start\n"));
    if (Child<QCheckBox>(*window, "CheckBoxEnableAudio")->isEnabled()) {
        Child<QCheckBox>(*window, "CheckBoxEnableAudio")->click();
    }

    TMonitorCapture capture;
    std::string error;
    QTemporaryDir folder;
    if (mServer) {
        ASSERT_TRUE(capture.Start(folder.filePath(QStringLiteral("monitor.raw")).toStdString(),
                                  sink->Monitor(), error))
            << error;
    }
    Child<QPushButton>(*window, "ButtonStartStop")->click();
    ASSERT_TRUE(window->Running());
    EXPECT_EQ(panel->Host().Active(), mServer);
    // Until a second of sound has been played (or, silent, a second has passed).
    const std::uint64_t played = panel->Host().BuffersPlayed();
    QElapsedTimer timer;
    timer.start();
    while (mServer ? panel->Host().BuffersPlayed() < played + 173 && timer.elapsed() < 20000
                   : timer.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    Child<QPushButton>(*window, "ButtonStartStop")->click();
    EXPECT_FALSE(panel->Host().Active());
    if (mServer) {
        EXPECT_TRUE(Child<QLabel>(*window, "LbAudioStatus")->text().isEmpty());
        EXPECT_TRUE(capture.WaitForMoreFrames(22050));
        const TMonitorRecording heard = capture.Stop();
        // Both sides: the two warriors stand apart.
        EXPECT_GE(heard.SoundingFrames(0), 1764U);
        EXPECT_GE(heard.SoundingFrames(1), 1764U);
    }
}

} // namespace

int main(int ParaArgc, char** ParaArgv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(ParaArgc, ParaArgv);
    testing::InitGoogleTest(&ParaArgc, ParaArgv);
    return RUN_ALL_TESTS();
}
