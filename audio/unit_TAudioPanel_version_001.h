#pragma once

// The audio controls of the main window: driver and channel pair choice, the
// driver's control panel, "Enable audio", "Record to file", max sounds and
// frequency, volume and panorama (the stereo width). Owns the audio host,
// reads the audio settings file when created and writes it when the
// simulation closes.
//
// The main window creates it in its audio place, hands it the simulator and
// forwards its battle signals (BattleStarting, BattleStopping,
// SimulationClosing, WarriorCountChanged) to the slots of the same names.

#include "audio/unit_TAudioHost_version_001.h"
#include "audio/unit_TAudioSettingsFile_version_001.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class TSimulator;
class TAudioCycleSource;

class TAudioPanel : public QWidget {
    Q_OBJECT

public:
    explicit TAudioPanel(QWidget* ParaParent = nullptr,
                         const QString& ParaSettingsPath = TAudioSettingsFile::DefaultPath());
    ~TAudioPanel() override;

    // Fills ParaPlace (the main window's empty audio place) with a new panel.
    static TAudioPanel* Install(QWidget* ParaPlace);

    // The battle to play; nullptr lets go of it.
    void AttachSimulator(TSimulator* ParaSimulator);

    // Moves ParaWindow to the position stored in the settings file; leaves it
    // where it is when the file stores none.
    void RestoreWindowPosition(QWidget* ParaWindow) const;

    // What "Record to file" asks for a file name; a file dialog by default.
    void SetRecordFileNameProvider(std::function<QString()> ParaProvider) {
        mRecordFileNameProvider = std::move(ParaProvider);
    }

    TAudioHost& Host() { return *mHost; }
    double Volume() const { return fVol; }
    double Panorama() const { return fPan; }

public slots:
    void BattleStarting();
    void BattleStopping();
    // Stops the sound, lets go of the simulator and writes the settings file
    // with the position of the window the panel sits in.
    void SimulationClosing();
    void WarriorCountChanged(int ParaCount);

private slots:
    void DriverComboChange();
    void ChannelBoxChange();
    void Bt_CPClick();
    void CheckBoxEnableAudioClick();
    void CheckBoxRecordClick();
    void SbVolumeChange();
    void SbPanChange();
    void ScrollBarFrequencyChange();
    void EditFrequencyChange();
    void ScrollBarMaxSoundsChange();
    void EditMaxSoundsChange();

private:
    void CreateControls();
    void ApplySettings(const TAudioSettings& ParaSettings);
    void UpdateDeviceControls();
    void SetHostActive(bool ParaActive);
    // An empty text shows why nothing plays, when that is so.
    void ShowStatus(const QString& ParaText);
    QString WhyNothingPlays() const;
    void MirrorScrollBarToEdit(QScrollBar* ParaScrollBar, QLineEdit* ParaEdit);
    void MirrorEditToScrollBar(QLineEdit* ParaEdit, QScrollBar* ParaScrollBar);
    QString AskRecordFileName();

    std::unique_ptr<TAudioHost> mHost;
    std::unique_ptr<TAudioCycleSource> mSource;
    TAudioSettingsFile mSettingsFile;
    TAudioSettings mStoredSettings;
    std::function<QString()> mRecordFileNameProvider;

    double fVol = 1.0;
    double fPan = 0.5;
    bool mChangingSoundSettings = false;
    bool mRunning = false;
    bool mClosed = false;

    QLabel* mLbDrivername = nullptr;
    QComboBox* mDriverCombo = nullptr;
    QPushButton* mBtCP = nullptr;
    QLabel* mLbChannels = nullptr;
    QComboBox* mChannelBox = nullptr;
    QCheckBox* mCheckBoxEnableAudio = nullptr;
    QCheckBox* mCheckBoxRecord = nullptr;
    QLineEdit* mEditMaxSounds = nullptr;
    QScrollBar* mScrollBarMaxSounds = nullptr;
    QLineEdit* mEditFrequency = nullptr;
    QScrollBar* mScrollBarFrequency = nullptr;
    QLabel* mLbFrequencyPitch = nullptr;
    QLabel* mLbVolume = nullptr;
    QScrollBar* mSbVolume = nullptr;
    QLabel* mLbPanorama = nullptr;
    QScrollBar* mSbPan = nullptr;
    QLabel* mLbStatus = nullptr;
};
