#pragma once

// "Battle settings…": rounds, core size, cycles, processes, maximum length, minimum
// distance, P-space size, battle type and scoring of the simulator settings. Every
// number field takes whatever is typed; OK refuses, with a message naming each field
// as the dialog shows it and its range, values out of range or not numbers, and
// settings with which the listed warriors cannot fight (a P-space larger than the
// core, a warrior longer than the maximum length, no room for all of them). The
// settings are kept between runs in the "Battle" section of the program's settings
// file.

#include "simulation/settings_limits.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class QComboBox;
class QLineEdit;
class TsimulatorSettings;

class TBattleSettingsDialog : public QDialog {
    Q_OBJECT

public:
    TBattleSettingsDialog(const TsimulatorSettings& ParaSettings, QWidget* ParaParent = nullptr);

    // The warriors that are to fight with these settings, for the check that they fit:
    // the list's compiled warriors with their lengths.
    void SetListedWarriors(std::vector<TSettingsWarrior> ParaWarriors);

    // The settings as the dialog shows them now; meaningful once Refusal() is empty.
    void ApplyTo(TsimulatorSettings& ParaSettings) const;
    // Why these values cannot be taken, one sentence a line; empty when they can.
    QString Refusal() const;

    // A number field by its object name ("Rounds", "CoreSize", "Cycles", "Processes",
    // "MaxLength", "MinDistance", "PSpaceSize").
    QLineEdit* Field(const char* ParaName) const;

    void accept() override;

private:
    // The fields' faults of range, each with the field it concerns.
    QStringList RangeFaults(QLineEdit** ParaFirstBad) const;
    void FollowCoreSize();

    std::array<QLineEdit*, sf_count> mFields{};
    QComboBox* mBattleType = nullptr;
    QComboBox* mScoringType = nullptr;
    std::vector<TSettingsWarrior> mWarriors;
    bool mPSpaceFollows = false;
    bool mFollowingCoreSize = false;
};

// The P-space size that follows a core size: a sixteenth of it, at least one cell.
std::int32_t FollowingPSpaceSize(std::int32_t ParaCoreSize);

QString BattleSettingsFilePath();
// Fills ParaSettings from the file's "Battle" section. A value that is not a whole
// number or lies outside its range is not taken (ParaSettings keeps its own), and
// values that together cannot run a battle (a P-space larger than the core, no room
// for two warriors) leave ParaSettings as it was. Returns what was not taken and why,
// one sentence each; empty when everything was.
QStringList ReadBattleSettings(const QString& ParaPath, TsimulatorSettings& ParaSettings);
// False when the file could not be written.
bool WriteBattleSettings(const QString& ParaPath, const TsimulatorSettings& ParaSettings);
