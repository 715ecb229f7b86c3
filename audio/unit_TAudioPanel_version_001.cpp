/*
 * Gives the main window its audio controls and turns what the listener does with them into calls
 * on one owned TAudioHost. Controls and host are kept in step: scroll bars and their number fields
 * mirror each other, and every sound setting goes to the host as soon as it changes. The driver
 * and channel choices, and the window position, come from and go back to the settings file. The
 * host streams only while a battle runs and "Enable audio" is checked: BattleStarting and
 * BattleStopping bracket each battle, and SimulationClosing detaches the simulator and saves the
 * settings once.
 */
#include "audio/unit_TAudioPanel_version_001.h"

#include "audio/audio_labels.h"
#include "audio/unit_TSimulatorAudioSource_version_001.h"
#include "mainwindow/number_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <tuple>

namespace {

// Follows the user's current locale, so the volume label shows "0,5" where the comma is the
// decimal separator.
std::string DecimalSeparator() {
    return QLocale().decimalPoint().toStdString();
}

QScrollBar* NewScrollBar(const char* ParaName, int ParaMinimum, int ParaMaximum, int ParaValue,
                         QWidget* ParaParent) {
    auto* scrollBar = new QScrollBar(Qt::Horizontal, ParaParent);
    scrollBar->setObjectName(QString::fromLatin1(ParaName));
    // The range is set before the value because a new scroll bar spans 0 to 99: setting 100000
    // first would be clamped to 99.
    scrollBar->setRange(ParaMinimum, ParaMaximum);
    scrollBar->setValue(ParaValue);
    scrollBar->setMinimumWidth(160);
    return scrollBar;
}

QLineEdit* NewEdit(const char* ParaName, const char* ParaText, QWidget* ParaParent) {
    auto* edit = new QLineEdit(QString::fromLatin1(ParaText), ParaParent);
    edit->setObjectName(QString::fromLatin1(ParaName));
    edit->setMaximumWidth(80);
    return edit;
}

} // namespace

TAudioPanel::TAudioPanel(QWidget* ParaParent, const QString& ParaSettingsPath)
    : QWidget(ParaParent), mHost(std::make_unique<TAudioHost>()), mSettingsFile(ParaSettingsPath) {
    setObjectName(QStringLiteral("AudioControls"));
    CreateControls();
    // The sound starts out as the controls stand.
    mHost->SetVolume(fVol);
    mHost->SetPanorama(fPan);
    mHost->SetFrequency(mScrollBarFrequency->value());
    mHost->SetMaxSounds(mScrollBarMaxSounds->value());

    // Filling the list selects its first entry; nothing is chosen until the
    // settings file says so.
    {
        // Adding the first entry makes it current and would emit currentIndexChanged, which would
        // choose that driver and write it to the settings file; the blocker keeps this quiet until
        // setCurrentIndex(-1) leaves nothing selected.
        const QSignalBlocker blocker(mDriverCombo);
        for (const std::string& name : mHost->DriverList()) {
            mDriverCombo->addItem(QString::fromStdString(name));
        }
        mDriverCombo->setCurrentIndex(-1);
    }
    // The settings are kept so that RestoreWindowPosition and SimulationClosing can use the stored
    // position later.
    mStoredSettings = mSettingsFile.Read();
    ApplySettings(mStoredSettings);
    UpdateDeviceControls();
    ShowStatus(QString());
}

TAudioPanel::~TAudioPanel() {
    // The simulator may be gone by now; make sure the callback no longer
    // reads it even if SimulationClosing never came.
    mHost->SetActive(false);
    // The host is deactivated before the source is cleared, so the fade-out still reads the old
    // source and SetSampleSource waits for any buffer still being filled.
    mHost->SetSampleSource(nullptr);
}

TAudioPanel* TAudioPanel::Install(QWidget* ParaPlace) {
    auto* panel = new TAudioPanel(ParaPlace);
    auto* layout = new QVBoxLayout(ParaPlace);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->addStretch(1);
    return panel;
}

void TAudioPanel::CreateControls() {
    auto* grid = new QGridLayout(this);

    mLbDrivername = new QLabel(QStringLiteral("Driver:"), this);
    mDriverCombo = new QComboBox(this);
    mDriverCombo->setObjectName(QStringLiteral("DriverCombo"));
    mDriverCombo->setEditable(false);
    mDriverCombo->setMinimumWidth(220);
    mBtCP = new QPushButton(QStringLiteral("Control Panel"), this);
    mBtCP->setObjectName(QStringLiteral("Bt_CP"));
    mBtCP->setEnabled(false);
    grid->addWidget(mLbDrivername, 0, 0);
    grid->addWidget(mDriverCombo, 0, 1, 1, 2);
    grid->addWidget(mBtCP, 0, 3);

    mLbChannels = new QLabel(QStringLiteral("Output Channels:"), this);
    mChannelBox = new QComboBox(this);
    mChannelBox->setObjectName(QStringLiteral("ChannelBox"));
    mChannelBox->setEditable(false);
    grid->addWidget(mLbChannels, 1, 0);
    grid->addWidget(mChannelBox, 1, 1, 1, 2);

    mCheckBoxEnableAudio = new QCheckBox(QStringLiteral("Enable audio"), this);
    mCheckBoxEnableAudio->setObjectName(QStringLiteral("CheckBoxEnableAudio"));
    mCheckBoxRecord = new QCheckBox(QStringLiteral("Record to file"), this);
    mCheckBoxRecord->setObjectName(QStringLiteral("CheckBoxRecord"));
    grid->addWidget(mCheckBoxEnableAudio, 2, 0, 1, 2);
    grid->addWidget(mCheckBoxRecord, 2, 2, 1, 2);

    mEditMaxSounds = NewEdit("EditMaxSounds", "2", this);
    mScrollBarMaxSounds = NewScrollBar("ScrollBarMaxSounds", 1, 100, 10, this);
    auto* labelMaxSounds = new QLabel(QStringLiteral("Max Sounds:"), this);
    const QString maxSoundsTip =
        QStringLiteral("At most this many warriors are heard at once: the most active ones");
    for (QWidget* control :
         std::initializer_list<QWidget*>{labelMaxSounds, mEditMaxSounds, mScrollBarMaxSounds}) {
        control->setToolTip(maxSoundsTip);
    }
    grid->addWidget(labelMaxSounds, 3, 0);
    grid->addWidget(mEditMaxSounds, 3, 1);
    grid->addWidget(mScrollBarMaxSounds, 3, 2, 1, 2);

    mEditFrequency = NewEdit("EditFrequency", "1", this);
    mScrollBarFrequency = NewScrollBar("ScrollBarFrequency", 1, 1000, 1, this);
    auto* labelFrequency = new QLabel(QStringLiteral("Frequency:"), this);
    mLbFrequencyPitch = new QLabel(QString::fromStdString(FrequencyPitchText(1)), this);
    mLbFrequencyPitch->setObjectName(QStringLiteral("LbFrequencyPitch"));
    const QString frequencyTip =
        QStringLiteral("The base pitch of the warriors' voices: an octave higher every 250 steps");
    for (QWidget* control :
         std::initializer_list<QWidget*>{labelFrequency, mEditFrequency, mScrollBarFrequency}) {
        control->setToolTip(frequencyTip);
    }
    grid->addWidget(labelFrequency, 4, 0);
    grid->addWidget(mEditFrequency, 4, 1);
    grid->addWidget(mScrollBarFrequency, 4, 2, 1, 2);
    grid->addWidget(mLbFrequencyPitch, 4, 4);

    mLbVolume = new QLabel(QString::fromStdString(VolumeLabelText(fVol, DecimalSeparator())), this);
    mLbVolume->setObjectName(QStringLiteral("LbVolume"));
    mSbVolume = NewScrollBar("SbVolume", 0, 100000, 100000, this);
    grid->addWidget(mLbVolume, 5, 0, 1, 2);
    grid->addWidget(mSbVolume, 5, 2, 1, 2);

    mLbPanorama = new QLabel(QString::fromStdString(PanoramaLabelText(fPan)), this);
    mLbPanorama->setObjectName(QStringLiteral("LbPanorama"));
    mSbPan = NewScrollBar("SbPan", 0, 100, 50, this);
    mSbPan->setToolTip(QStringLiteral("How far apart the warriors stand, from mono to the far "
                                      "left and right"));
    grid->addWidget(mLbPanorama, 6, 0, 1, 2);
    grid->addWidget(mSbPan, 6, 2, 1, 2);

    mLbStatus = new QLabel(this);
    mLbStatus->setObjectName(QStringLiteral("LbAudioStatus"));
    mLbStatus->setWordWrap(true);
    grid->addWidget(mLbStatus, 7, 0, 1, 5);

    connect(mDriverCombo, &QComboBox::currentIndexChanged, this, &TAudioPanel::DriverComboChange);
    connect(mChannelBox, &QComboBox::currentIndexChanged, this, &TAudioPanel::ChannelBoxChange);
    connect(mBtCP, &QPushButton::clicked, this, &TAudioPanel::Bt_CPClick);
    connect(mCheckBoxEnableAudio, &QCheckBox::clicked, this,
            &TAudioPanel::CheckBoxEnableAudioClick);
    connect(mCheckBoxRecord, &QCheckBox::clicked, this, &TAudioPanel::CheckBoxRecordClick);
    connect(mSbVolume, &QScrollBar::valueChanged, this, &TAudioPanel::SbVolumeChange);
    connect(mSbPan, &QScrollBar::valueChanged, this, &TAudioPanel::SbPanChange);
    connect(mScrollBarFrequency, &QScrollBar::valueChanged, this,
            &TAudioPanel::ScrollBarFrequencyChange);
    connect(mEditFrequency, &QLineEdit::textChanged, this, &TAudioPanel::EditFrequencyChange);
    // The edits take what their scroll bars can be set to, by the window's one rule.
    for (const auto& [edit, what, bar] :
         {std::tuple{mEditFrequency, QStringLiteral("Frequency"), mScrollBarFrequency},
          std::tuple{mEditMaxSounds, QStringLiteral("Max Sounds"), mScrollBarMaxSounds}}) {
        // Each rule's bounds are copied from its scroll bar, so an edit accepts exactly the bar's
        // range: 1 to 1000 for Frequency and 1 to 100 for Max Sounds.
        auto* field = new TNumberFieldRule(
            edit, what,
            {static_cast<double>(bar->minimum()), static_cast<double>(bar->maximum()), true});
        // A refused entry shows its reason in the status line.
        connect(field, &TNumberFieldRule::Refused, this, &TAudioPanel::ShowStatus);
    }
    connect(mScrollBarMaxSounds, &QScrollBar::valueChanged, this,
            &TAudioPanel::ScrollBarMaxSoundsChange);
    connect(mEditMaxSounds, &QLineEdit::textChanged, this, &TAudioPanel::EditMaxSoundsChange);
}

void TAudioPanel::ApplySettings(const TAudioSettings& ParaSettings) {
    // On the first run the system's default output is chosen, so that "Enable audio"
    // plays at once. A stored index that names no driver selects none.
    const int driver =
        ParaSettings.mAsioDriverStored ? ParaSettings.mAsioDriver : mHost->DefaultDriverIndex();
    // No blocker here, so setCurrentIndex emits currentIndexChanged and DriverComboChange selects
    // the driver, fills the channel box and writes the choice back.
    if (driver >= 0 && driver < mDriverCombo->count()) {
        mDriverCombo->setCurrentIndex(driver); // runs the driver choice
    }
    const int channels = ParaSettings.mChannels;
    // An out-of-range or -1 channel index leaves the box empty, and ChannelBoxChange then falls
    // back to pair 0.
    mChannelBox->setCurrentIndex(channels >= 0 && channels < mChannelBox->count() ? channels : -1);
}

void TAudioPanel::RestoreWindowPosition(QWidget* ParaWindow) const {
    // A window is moved only when at least one coordinate was stored; a missing one keeps the
    // current value, so a stored left of 100 with no top moves a window at (30, 40) to (100, 40).
    if (ParaWindow == nullptr ||
        (!mStoredSettings.mAudioLeft.has_value() && !mStoredSettings.mAudioTop.has_value())) {
        return;
    }
    const QPoint current = ParaWindow->pos();
    ParaWindow->move(mStoredSettings.mAudioLeft.value_or(current.x()),
                     mStoredSettings.mAudioTop.value_or(current.y()));
}

void TAudioPanel::AttachSimulator(TSimulator* ParaSimulator) {
    // The old source is cleared from the host before it is destroyed; SetSampleSource returns only
    // once the callback has stopped reading it.
    mHost->SetSampleSource(nullptr);
    mSource.reset();
    if (ParaSimulator != nullptr) {
        mSource = std::make_unique<TSimulatorAudioSource>(*ParaSimulator);
        mHost->SetSampleSource(mSource.get());
    }
}

void TAudioPanel::UpdateDeviceControls() {
    const bool anyDriver = mDriverCombo->count() > 0;
    const bool driverChosen = mHost->DriverIndex() >= 0;
    mDriverCombo->setEnabled(anyDriver);
    mChannelBox->setEnabled(mChannelBox->count() > 0);
    mCheckBoxEnableAudio->setEnabled(anyDriver);
    mCheckBoxRecord->setEnabled(driverChosen);
    mBtCP->setEnabled(driverChosen && !mHost->ControlPanelProgram().empty());
    // Blocked so that reflecting the host's state emits nothing. The box unchecks itself whenever
    // no recording is requested, for example after a cancelled dialog or a file that could not be
    // created.
    const QSignalBlocker blocker(mCheckBoxRecord);
    mCheckBoxRecord->setChecked(mHost->RecordingRequested());
}

void TAudioPanel::ShowStatus(const QString& ParaText) {
    // An empty text stands for "nothing to report", which shows the reason nothing plays or, with
    // a driver chosen, clears the label.
    mLbStatus->setText(ParaText.isEmpty() ? WhyNothingPlays() : ParaText);
}

QString TAudioPanel::WhyNothingPlays() const {
    if (mDriverCombo->count() == 0) {
        return QStringLiteral("No audio output device was found: battles run without sound.");
    }
    if (mHost->DriverIndex() < 0) {
        return QStringLiteral("No output device is chosen: choose one under \"Driver:\" to "
                              "hear the battle.");
    }
    return QString();
}

void TAudioPanel::SetHostActive(bool ParaActive) {
    // Returning early leaves the status line untouched when nothing changes.
    if (ParaActive == mHost->Active()) {
        return;
    }
    mHost->SetActive(ParaActive);
    // Without a chosen driver the host just stays off, and WhyNothingPlays explains it instead of
    // an error.
    if (ParaActive && !mHost->Active() && mHost->DriverIndex() >= 0) {
        ShowStatus(QStringLiteral("The audio device could not be started: ") +
                   QString::fromStdString(mHost->LastError()));
    } else {
        ShowStatus(QString());
    }
}

void TAudioPanel::DriverComboChange() {
    // Disabled first and enabled again by UpdateDeviceControls once the new driver's mixer program
    // is known.
    mBtCP->setEnabled(false);
    const int driver = mDriverCombo->currentIndex();
    if (driver >= 0) {
        // SetDriverIndex deactivates the host and stops any recording, which is why the host may
        // need starting again below.
        mHost->SetDriverIndex(driver);
        // Clearing emits currentIndexChanged with -1, which sets pair 0; a device with 6 channels
        // then lists 3 pairs, while one with a single channel lists none and leaves the box
        // disabled.
        mChannelBox->clear();
        for (const std::string& pair : mHost->OutputChannelPairNames()) {
            mChannelBox->addItem(QString::fromStdString(pair));
        }
        // The choice is saved at once, not only when the simulation closes.
        mSettingsFile.WriteDriver(driver);
        mChannelBox->setCurrentIndex(mChannelBox->count() > 0 ? 0 : -1);
        ShowStatus(QString());
        // A battle that is being listened to goes on with the new device.
        if (mCheckBoxEnableAudio->isChecked() && mRunning) {
            SetHostActive(true);
        }
    }
    UpdateDeviceControls();
}

void TAudioPanel::ChannelBoxChange() {
    // -1, an empty box, is sent as pair 0.
    mHost->SetChannelPair(std::max(0, mChannelBox->currentIndex()));
}

void TAudioPanel::Bt_CPClick() {
    // Looked up on each click because the mixer may have been installed or removed since the
    // driver was chosen.
    const std::string program = mHost->ControlPanelProgram();
    if (!program.empty()) {
        // Detached, so the mixer keeps running on its own and the panel does not wait for it.
        QProcess::startDetached(QString::fromStdString(program), {});
    }
}

void TAudioPanel::CheckBoxEnableAudioClick() {
    SetHostActive(mCheckBoxEnableAudio->isChecked() && mRunning);
}

QString TAudioPanel::AskRecordFileName() {
    // When a provider is set, its answer replaces the dialog; an empty name means the choice was
    // cancelled.
    if (mRecordFileNameProvider) {
        return mRecordFileNameProvider();
    }
    return QFileDialog::getSaveFileName(this, QStringLiteral("Record to file"), QString(),
                                        QStringLiteral("WAV files (*.wav)"));
}

void TAudioPanel::CheckBoxRecordClick() {
    std::string error;
    if (mCheckBoxRecord->isChecked()) {
        const QString fileName = AskRecordFileName();
        if (fileName.isEmpty()) {
            ShowStatus(QString());
        } else if (mHost->StartRecording(fileName.toStdString(), error)) {
            ShowStatus(QStringLiteral("Recording to ") + fileName);
        } else {
            ShowStatus(QStringLiteral("Cannot record: ") + QString::fromStdString(error));
        }
    } else {
        mHost->StopRecording(error);
        // An error from stopping means the file may lack its final data, so it is reported rather
        // than dropped.
        ShowStatus(error.empty() ? QString()
                                 : QStringLiteral("The recording is incomplete: ") +
                                       QString::fromStdString(error));
    }
    UpdateDeviceControls();
}

void TAudioPanel::SbVolumeChange() {
    // The scroll bar runs 0 to 100000; VolumeFromPosition turns that position into the volume that
    // both the host and the label use.
    fVol = VolumeFromPosition(mSbVolume->value());
    mHost->SetVolume(fVol);
    mLbVolume->setText(QString::fromStdString(VolumeLabelText(fVol, DecimalSeparator())));
}

void TAudioPanel::SbPanChange() {
    fPan = PanoramaFromPosition(mSbPan->value());
    mHost->SetPanorama(fPan);
    mLbPanorama->setText(QString::fromStdString(PanoramaLabelText(fPan)));
}

void TAudioPanel::MirrorScrollBarToEdit(QScrollBar* ParaScrollBar, QLineEdit* ParaEdit) {
    // The guard breaks the loop between a field and its bar: setting the field's text emits
    // textChanged, whose MirrorEditToScrollBar returns at once.
    if (mChangingSoundSettings) {
        return;
    }
    mChangingSoundSettings = true;
    ParaEdit->setText(QString::number(ParaScrollBar->value()));
    mChangingSoundSettings = false;
}

void TAudioPanel::MirrorEditToScrollBar(QLineEdit* ParaEdit, QScrollBar* ParaScrollBar) {
    if (mChangingSoundSettings) {
        return;
    }
    mChangingSoundSettings = true;
    // Only text the field's rule accepts moves the bar, so typing "0" into Frequency leaves it at
    // its last value.
    if (const std::optional<double> value =
            TNumberFieldRule::Of(ParaEdit)->Accept(ParaEdit->text())) {
        // setValue runs the bar's change handler, which updates the host but, because of the
        // guard, leaves the text being typed as it is.
        ParaScrollBar->setValue(static_cast<int>(*value));
    }
    mChangingSoundSettings = false;
}

void TAudioPanel::ScrollBarFrequencyChange() {
    MirrorScrollBarToEdit(mScrollBarFrequency, mEditFrequency);
    mHost->SetFrequency(mScrollBarFrequency->value());
    mLbFrequencyPitch->setText(
        QString::fromStdString(FrequencyPitchText(mScrollBarFrequency->value())));
}

void TAudioPanel::EditFrequencyChange() {
    MirrorEditToScrollBar(mEditFrequency, mScrollBarFrequency);
}

void TAudioPanel::ScrollBarMaxSoundsChange() {
    MirrorScrollBarToEdit(mScrollBarMaxSounds, mEditMaxSounds);
    mHost->SetMaxSounds(mScrollBarMaxSounds->value());
}

void TAudioPanel::EditMaxSoundsChange() {
    MirrorEditToScrollBar(mEditMaxSounds, mScrollBarMaxSounds);
}

void TAudioPanel::WarriorCountChanged(int ParaCount) {
    // At least one sound, also with an empty list.
    mEditMaxSounds->setText(QString::number(std::max(ParaCount, mScrollBarMaxSounds->minimum())));
}

void TAudioPanel::BattleStarting() {
    // Set before activating, because CheckBoxEnableAudioClick and DriverComboChange start the host
    // only while a battle runs.
    mRunning = true;
    if (mCheckBoxEnableAudio->isChecked()) {
        SetHostActive(true);
    }
}

void TAudioPanel::BattleStopping() {
    if (mCheckBoxEnableAudio->isChecked()) {
        SetHostActive(false);
    }
    // Cleared after deactivating, so a later click on "Enable audio" cannot start the stream
    // between battles.
    mRunning = false;
}

void TAudioPanel::SimulationClosing() {
    // Runs only once; the destructor repeats only the deactivation and the detaching, in case this
    // never came.
    if (mClosed) {
        return;
    }
    mClosed = true;
    // Deactivation comes before detaching the simulator so the fade-out can still read its sound.
    SetHostActive(false);
    AttachSimulator(nullptr);
    std::string ignored;
    mHost->StopRecording(ignored);

    TAudioSettings settings;
    // window() returns the panel itself when it has no parent window; then the stored position is
    // written back unchanged rather than the panel's own.
    if (QWidget* mainWindow = window(); mainWindow != this) {
        settings.mAudioLeft = mainWindow->pos().x();
        settings.mAudioTop = mainWindow->pos().y();
    } else {
        settings.mAudioLeft = mStoredSettings.mAudioLeft;
        settings.mAudioTop = mStoredSettings.mAudioTop;
    }
    // -1 is saved when nothing is selected; ApplySettings then chooses no driver on the next run.
    settings.mAsioDriver = mDriverCombo->currentIndex();
    settings.mChannels = mChannelBox->currentIndex();
    mSettingsFile.Write(settings);
}
