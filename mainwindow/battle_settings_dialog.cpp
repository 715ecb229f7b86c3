/*
 * Edits, checks, reads and writes the battle settings. The dialog builds one line edit per entry
 * of NumberFields, plus combo boxes for battle type and scoring. accept first lets the P-space
 * follow a finished core size; Refusal then gathers range faults, then fit faults against the
 * listed warriors, then the settings' own validity, and the dialog closes only when nothing is
 * refused. ReadBattleSettings takes the file's Battle section key by key into a copy and adopts
 * that copy only if it fits and is valid, reporting what it skipped. WriteBattleSettings writes
 * every field back under the same keys.
 */
#include "mainwindow/battle_settings_dialog.h"

#include "mainwindow/settings_file.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>

namespace {

// One section name for both reading and writing the file.
const QString BattleSection = QStringLiteral("Battle");

// How the dialog and the file name each number; in the order of the limits table,
// which writes the core size before the P-space size.
struct TNumberField {
    TSettingsField mField;
    const char* mName; // the field's object name and the file's key
    const char* mLabel;
};

// Every loop over the fields follows this order: the form rows, the range messages and the lines
// written to the file.
constexpr std::array<TNumberField, sf_count> NumberFields = {{
    {sf_rounds, "Rounds", "&Rounds:"},
    {sf_core_size, "CoreSize", "&Core size:"},
    {sf_cycles, "Cycles", "C&ycles per round:"},
    {sf_processes, "Processes", "&Processes per warrior:"},
    {sf_max_length, "MaxLength", "Maximum warrior &length:"},
    {sf_min_distance, "MinDistance", "Minimum &distance:"},
    {sf_pspace_size, "PSpaceSize", "P-&space size:"},
}};

// The label as the user reads it: "Core size".
QString ShownName(const TNumberField& ParaField) {
    // For example, "&Core size:" loses its ampersand and trailing colon to become "Core size".
    QString name = QLatin1String(ParaField.mLabel);
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name;
}

// A whole number as typed, sign and all; empty for anything else. A number too long
// for 64 bits is out of every range, so it saturates.
std::optional<std::int64_t> WholeNumber(const QString& ParaText) {
    // After trimming, only an optional sign and digits match; inner spaces, decimal points or hex
    // letters fail.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = ParaText.trimmed();
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (ok) {
        return value;
    }
    // The digits matched yet the conversion failed, which after the match means overflow; the sign
    // chooses which bound stands in.
    return text.startsWith(QLatin1Char('-')) ? std::numeric_limits<std::int64_t>::min()
                                             : std::numeric_limits<std::int64_t>::max();
}

// Why ParaText is no value for the field; empty when it is one.
QString RangeFault(const TNumberField& ParaField, const QString& ParaName,
                   const QString& ParaText) {
    const std::optional<std::int64_t> value = WholeNumber(ParaText);
    const QString range =
        QString::fromStdString(SettingsRangeText(ParaField.mField, ParaName.toStdString()));
    if (!value) {
        // Each message starts with the field's range text and then quotes the rejected input.
        return QStringLiteral("%1; \"%2\" is not a whole number.").arg(range, ParaText.trimmed());
    }
    if (!InSettingsRange(ParaField.mField, *value)) {
        return QStringLiteral("%1; %2 is outside.").arg(range, ParaText.trimmed());
    }
    return QString();
}

} // namespace

TBattleSettingsDialog::TBattleSettingsDialog(const TsimulatorSettings& ParaSettings,
                                             QWidget* ParaParent)
    : QDialog(ParaParent) {
    setObjectName(QStringLiteral("BattleSettingsDialog"));
    setWindowTitle(QStringLiteral("Battle settings"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    for (const TNumberField& field : NumberFields) {
        const TSettingsLimit& limit = SettingsLimit(field.mField);
        auto* edit = new QLineEdit(QString::number(SettingsFieldValue(ParaSettings, field.mField)));
        edit->setObjectName(QLatin1String(field.mName));
        edit->setToolTip(QStringLiteral("%1 to %2").arg(limit.mMinimum).arg(limit.mMaximum));
        // Room for the largest number of the range.
        edit->setMinimumWidth(
            edit->fontMetrics().horizontalAdvance(QString::number(limit.mMaximum)) + 24);
        form->addRow(QLatin1String(field.mLabel), edit);
        // Indexed by settings field; FollowCoreSize, ApplyTo and RangeFaults reach the edits
        // through it.
        mFields[field.mField] = edit;
    }
    // A P-space at its usual sixteenth of the core follows a new core size, as setting
    // the core size does, until the user types a P-space of their own. It follows the
    // core size the user has finished typing, never one half typed.
    mPSpaceFollows = ParaSettings.PSpaceSize() == FollowingPSpaceSize(ParaSettings.CoreSize());
    connect(mFields[sf_core_size], &QLineEdit::editingFinished, this,
            &TBattleSettingsDialog::FollowCoreSize);
    // Any P-space but the one following the core is the user's own.
    connect(mFields[sf_pspace_size], &QLineEdit::textChanged, this, [this] {
        // setText in FollowCoreSize also fires textChanged; mFollowingCoreSize is raised around
        // that call so the dialog's own update is not taken for the user's.
        if (!mFollowingCoreSize) {
            mPSpaceFollows = false;
        }
    });

    mBattleType = new QComboBox;
    mBattleType->setObjectName(QStringLiteral("BattleType"));
    mBattleType->addItem(QStringLiteral("One battle of all warriors"), int{sbt_multi});
    mBattleType->addItem(QStringLiteral("Every pair of warriors"), int{sbt_duel});
    mBattleType->setCurrentIndex(mBattleType->findData(int{ParaSettings.BattleType()}));
    form->addRow(QStringLiteral("&Battle type:"), mBattleType);
    mScoringType = new QComboBox;
    mScoringType->setObjectName(QStringLiteral("ScoringType"));
    mScoringType->addItem(QStringLiteral("Wins only"), int{sst_wins_only});
    mScoringType->addItem(QStringLiteral("Wins plus ties"), int{sst_wins_plus_ties});
    mScoringType->addItem(QStringLiteral("Survivors"), int{sst_survivors});
    mScoringType->setCurrentIndex(mScoringType->findData(int{ParaSettings.ScoringType()}));
    form->addRow(QStringLiteral("Sc&oring:"), mScoringType);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::int32_t FollowingPSpaceSize(std::int32_t ParaCoreSize) {
    // A core of 8000 gives 500; cores below 16 divide to 0 and are raised to 1.
    return std::max(ParaCoreSize / 16, std::int32_t{1});
}

void TBattleSettingsDialog::FollowCoreSize() {
    const std::optional<std::int64_t> core = WholeNumber(mFields[sf_core_size]->text());
    // Only a whole core size within range is followed; a bad one leaves the P-space as it was
    // typed.
    if (mPSpaceFollows && core && InSettingsRange(sf_core_size, *core)) {
        mFollowingCoreSize = true;
        mFields[sf_pspace_size]->setText(
            QString::number(FollowingPSpaceSize(static_cast<std::int32_t>(*core))));
        mFollowingCoreSize = false;
    }
}

void TBattleSettingsDialog::SetListedWarriors(std::vector<TSettingsWarrior> ParaWarriors) {
    mWarriors = std::move(ParaWarriors);
}

QLineEdit* TBattleSettingsDialog::Field(const char* ParaName) const {
    return findChild<QLineEdit*>(QLatin1String(ParaName));
}

void TBattleSettingsDialog::ApplyTo(TsimulatorSettings& ParaSettings) const {
    for (const TNumberField& field : NumberFields) {
        const std::optional<std::int64_t> value = WholeNumber(mFields[field.mField]->text());
        // A field whose text is not a whole number within range keeps the value ParaSettings
        // already had.
        if (value && InSettingsRange(field.mField, *value)) {
            SetSettingsFieldValue(ParaSettings, field.mField, static_cast<std::int32_t>(*value));
        }
    }
    ParaSettings.SetBattleType(
        static_cast<TSimulatorBattleType>(mBattleType->currentData().toInt()));
    ParaSettings.SetScoringType(
        static_cast<TSimulatorScoringType>(mScoringType->currentData().toInt()));
}

QStringList TBattleSettingsDialog::RangeFaults(QLineEdit** ParaFirstBad) const {
    QStringList faults;
    for (const TNumberField& field : NumberFields) {
        if (field.mField == sf_pspace_size && mPSpaceFollows) {
            continue; // it follows the core size, whose own fault is the one to mend
        }
        QLineEdit* edit = mFields[field.mField];
        const QString fault = RangeFault(field, ShownName(field), edit->text());
        if (fault.isEmpty()) {
            continue;
        }
        faults << fault;
        // Only the first faulty field is recorded, so the caller must pass a pointer that starts
        // as null.
        if (ParaFirstBad != nullptr && *ParaFirstBad == nullptr) {
            *ParaFirstBad = edit;
        }
    }
    return faults;
}

QString TBattleSettingsDialog::Refusal() const {
    // Range faults are returned on their own, because the later checks read settings built by
    // ApplyTo, which skips out-of-range fields.
    QStringList faults = RangeFaults(nullptr);
    if (!faults.isEmpty()) {
        return faults.join(QLatin1Char('\n'));
    }
    TsimulatorSettings settings;
    ApplyTo(settings);
    for (const std::string& fault : SettingsFitFaults(settings, mWarriors)) {
        faults << QString::fromStdString(fault);
    }
    std::string invalid;
    // Validity is asked only when the fit checks pass, so it adds at most its one message.
    if (faults.isEmpty() && !settings.IsValid(&invalid)) {
        faults << QString::fromStdString(invalid);
    }
    return faults.join(QLatin1Char('\n'));
}

void TBattleSettingsDialog::accept() {
    // OK pressed straight from the core size field: its text is finished now.
    FollowCoreSize();
    const QString refusal = Refusal();
    if (!refusal.isEmpty()) {
        QLineEdit* firstBad = nullptr;
        // RangeFaults runs again here only to find a field to focus; a refusal that comes from fit
        // or validity faults finds none, and the focus stays where it is.
        RangeFaults(&firstBad);
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("These settings cannot be taken:\n%1").arg(refusal));
        if (firstBad != nullptr) {
            firstBad->setFocus();
            firstBad->selectAll();
        }
        return;
    }
    QDialog::accept();
}

QString BattleSettingsFilePath() {
    return SettingsFilePath();
}

QStringList ReadBattleSettings(const QString& ParaPath, TsimulatorSettings& ParaSettings) {
    QStringList problems;
    const std::map<QString, QString> values = ReadSettingsSection(ParaPath, BattleSection);
    // No values read means no problems and ParaSettings left untouched.
    if (values.empty()) {
        return problems;
    }
    const auto text = [&values](const char* ParaKey) -> std::optional<QString> {
        // Keys are looked up in lower case; "CoreSize" is sought as "coresize".
        const auto found = values.find(QString::fromLatin1(ParaKey).toLower());
        return found == values.end() ? std::nullopt : std::optional<QString>(found->second);
    };
    // Works on a copy, so settings that are half read or unfit never reach ParaSettings.
    TsimulatorSettings read(ParaSettings);
    for (const TNumberField& field : NumberFields) {
        const std::optional<QString> value = text(field.mName);
        if (!value) {
            continue;
        }
        // The message names the field by its file key rather than its dialog label.
        const QString fault = RangeFault(field, QString::fromLatin1(field.mName), *value);
        if (fault.isEmpty()) {
            SetSettingsFieldValue(read, field.mField,
                                  static_cast<std::int32_t>(*WholeNumber(*value)));
        } else {
            problems << fault + QStringLiteral(" It was not used.");
        }
    }
    const auto enumeration = [&text](const char* ParaKey, int ParaLast) -> std::optional<int> {
        const std::optional<QString> value = text(ParaKey);
        const std::optional<std::int64_t> number = value ? WholeNumber(*value) : std::nullopt;
        // Only 0 through ParaLast is taken; any other number, non-number or missing key keeps the
        // current value.
        if (number && *number >= 0 && *number <= ParaLast) {
            return static_cast<int>(*number);
        }
        return std::nullopt;
    };
    if (const std::optional<int> type = enumeration("BattleType", sbt_multi)) {
        read.SetBattleType(static_cast<TSimulatorBattleType>(*type));
    }
    if (const std::optional<int> scoring = enumeration("Scoring", sst_survivors)) {
        read.SetScoringType(static_cast<TSimulatorScoringType>(*scoring));
    }
    QStringList unfit;
    // Fit is checked with no warriors here, whereas the dialog checks against the listed ones.
    for (const std::string& fault : SettingsFitFaults(read, {})) {
        unfit << QString::fromStdString(fault);
    }
    if (unfit.isEmpty() && read.IsValid()) {
        ParaSettings = read;
    } else {
        problems << QStringLiteral("The battle settings were not used: %1")
                        .arg(unfit.isEmpty() ? QStringLiteral("they cannot run a battle.")
                                             : unfit.join(QLatin1Char(' ')));
    }
    return problems;
}

bool WriteBattleSettings(const QString& ParaPath, const TsimulatorSettings& ParaSettings) {
    QStringList lines;
    for (const TNumberField& field : NumberFields) {
        // Written under the same keys that ReadBattleSettings looks up, Scoring included, so a
        // written file reads back.
        lines << QStringLiteral("%1=%2")
                     .arg(QLatin1String(field.mName))
                     .arg(SettingsFieldValue(ParaSettings, field.mField));
    }
    lines << QStringLiteral("BattleType=%1").arg(int{ParaSettings.BattleType()})
          << QStringLiteral("Scoring=%1").arg(int{ParaSettings.ScoringType()});
    return WriteSettingsSection(ParaPath, BattleSection, lines);
}
