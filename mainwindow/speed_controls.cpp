/*
 * Builds the automatic-execution panel from the SpeedRowDesigns table, one row per granularity
 * with a radio button, a number field and a slider. Below them come the start/stop and pause
 * buttons, the parallel-execution box and the refresh-rate field. Every number field gets a
 * TNumberFieldRule, which RowSpeed later finds again through TNumberFieldRule::Of. The radio
 * buttons form one exclusive group whose ids equal the row numbers, and the cycle row starts
 * checked. RowSpeed takes a row's accepted field value, or the slider's value when the field has
 * none.
 */
#include "mainwindow/speed_controls.h"

#include "mainwindow/number_field.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// One row's fixed data: object names, caption, starting field text, the unit word used in tooltips
// and refusals, and the slider's maximum and starting position.
struct TSpeedRowDesign {
    const char* mRadioName;
    const char* mCaption;
    const char* mEditName;
    const char* mEditText;
    const char* mTrackBarName;
    const char* mUnits;
    int mMaximum;
    int mPosition;
};

// Entry i designs mSpeedRows[i] and gets button id i, so the entries must follow the order of
// TGranularity.
constexpr std::array<TSpeedRowDesign, g_count> SpeedRowDesigns = {{
    {"RadioButtonActionsPerSecond", "At the instruction level, actions per second:",
     "EditActionsPerSecond", "1", "TrackBarActionsPerSecond", "actions", 3, 1},
    {"RadioButtonWarriorsPerSecond", "At the process level, warriors per second:",
     "EditWarriorsPerSecond", "1", "TrackBarWarriorsPerSecond", "warriors", 10, 1},
    {"RadioButtonProcessesPerSecond", "At the warrior level, processes per second:",
     "EditProcessesPerSecond", "1", "TrackBarProcessesPerSecond", "processes", 8000, 1},
    {"RadioButtonCyclesPerSecond", "At the cycle level, full cycles per second:",
     "EditCyclesPerSecond", "25", "TrackBarCyclesPerSecond", "cycles", 80000, 25},
    {"RadioButtonRoundsPerSecond", "At the round level, rounds per second:", "EditRoundsPerSecond",
     "1", "TrackBarRoundsPerSecond", "rounds", 80000, 1},
}};

} // namespace

TSpeedControls::TSpeedControls(QWidget* ParaParent) : QWidget(ParaParent) {
    setObjectName(QStringLiteral("SpeedControls"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(CreateAutomaticExecutionGroup());

    auto* buttons = new QHBoxLayout;
    // The start/stop and pause buttons start with their idle captions. The pause button is sized
    // here for its other caption.
    mButtonStartStop = new QPushButton(QStringLiteral("Start"));
    mButtonStartStop->setObjectName(QStringLiteral("ButtonStartStop"));
    mButtonStartStop->setToolTip(QStringLiteral("Start or stop the battle (F5)"));
    mButtonPauseUnpause = new QPushButton(QStringLiteral("Pause"));
    mButtonPauseUnpause->setObjectName(QStringLiteral("ButtonPauseUnpause"));
    mButtonPauseUnpause->setToolTip(QStringLiteral("Pause or continue the battle (Space, F6)"));
    // Room for the longer caption from the start, so the row does not jump.
    mButtonPauseUnpause->setMinimumWidth(
        mButtonPauseUnpause->fontMetrics().horizontalAdvance(QStringLiteral("Continue")) + 24);
    buttons->addWidget(mButtonStartStop);
    buttons->addWidget(mButtonPauseUnpause);
    mCheckBoxParallelExecution = new QCheckBox(QStringLiteral("(Semi-) Parallel Execution"));
    mCheckBoxParallelExecution->setObjectName(QStringLiteral("CheckBoxParallelExecution"));
    mCheckBoxParallelExecution->setToolTip(QStringLiteral(
        "Off: each warrior executes one instruction per cycle, one of its processes in "
        "turn.\nOn: each warrior executes one instruction for every process it had when "
        "the cycle began,\nthe warriors taking turns pass by pass; processes made during "
        "the cycle wait for the next.\nTakes effect from the next cycle."));
    buttons->addWidget(mCheckBoxParallelExecution);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* refresh = new QHBoxLayout;
    refresh->addWidget(new QLabel(QStringLiteral("Visualizer Refresh Rate:")));
    mLabeledEditVisualizerRefreshRate = new QLineEdit(QStringLiteral("60"));
    mLabeledEditVisualizerRefreshRate->setObjectName(
        QStringLiteral("LabeledEditVisualizerRefreshRate"));
    mLabeledEditVisualizerRefreshRate->setToolTip(QStringLiteral("Pictures per second, %1 to %2")
                                                      .arg(LowestRefreshRate)
                                                      .arg(HighestRefreshRate));
    // The refresh rate may have a fraction (mWhole is false). The field already has a tooltip, so
    // the rule keeps that tooltip and restores it whenever the text is accepted.
    new TNumberFieldRule(mLabeledEditVisualizerRefreshRate,
                         QStringLiteral("Visualizer refresh rate"),
                         {LowestRefreshRate, HighestRefreshRate, false});
    // The fixed width fits "0000.00" plus 12 pixels.
    mLabeledEditVisualizerRefreshRate->setFixedWidth(
        mLabeledEditVisualizerRefreshRate->fontMetrics().horizontalAdvance(
            QStringLiteral("0000.00")) +
        12);
    refresh->addWidget(mLabeledEditVisualizerRefreshRate);
    refresh->addStretch();
    layout->addLayout(refresh);
    layout->addStretch(1);
}

QWidget* TSpeedControls::CreateAutomaticExecutionGroup() {
    auto* group = new QGroupBox(QStringLiteral(" Automatic execution:"));
    group->setObjectName(QStringLiteral("GroupBoxAutomaticExecution"));
    auto* outer = new QVBoxLayout(group);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* granularity = new QGroupBox(QStringLiteral(" Granularity: "));
    outer->addWidget(granularity);
    auto* grid = new QGridLayout(granularity);
    // Tight, so that the speed controls and the audio tab behind them fit below the
    // picture of a laptop's screen.
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    // The group is the panel's child. Button ids equal row numbers, so an id can be read as a
    // TGranularity.
    auto* radioGroup = new QButtonGroup(this);
    radioGroup->setObjectName(QStringLiteral("AutomaticExecutionRadioButtons"));
    for (int row = 0; row < g_count; ++row) {
        const TSpeedRowDesign& design = SpeedRowDesigns[static_cast<std::size_t>(row)];
        TSpeedRow& controls = mSpeedRows[static_cast<std::size_t>(row)];
        controls.mRadioButton = new QRadioButton(QLatin1String(design.mCaption));
        controls.mRadioButton->setObjectName(QLatin1String(design.mRadioName));
        // Row numbers serve as the ids.
        radioGroup->addButton(controls.mRadioButton, row);
        controls.mEdit = new QLineEdit(QLatin1String(design.mEditText));
        controls.mEdit->setObjectName(QLatin1String(design.mEditName));
        controls.mEdit->setToolTip(QStringLiteral("%1 per second, 1 to %2")
                                       .arg(QLatin1String(design.mUnits))
                                       .arg(LargestSpeed));
        // Every speed field takes whole numbers from 1 to LargestSpeed. Refusals name the field by
        // its unit, for example "cycles per second".
        new TNumberFieldRule(controls.mEdit,
                             QStringLiteral("%1 per second").arg(QLatin1String(design.mUnits)),
                             {1, LargestSpeed, true});
        controls.mEdit->setFixedWidth(
            controls.mEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
        controls.mTrackBar = new QSlider(Qt::Horizontal);
        controls.mTrackBar->setObjectName(QLatin1String(design.mTrackBarName));
        // Each slider's top comes from its design (3 for actions, 80000 for cycles and rounds),
        // and its starting position matches the field's starting text.
        controls.mTrackBar->setRange(1, design.mMaximum);
        controls.mTrackBar->setValue(design.mPosition);
        controls.mTrackBar->setTickPosition(QSlider::NoTicks);
        controls.mTrackBar->setMinimumWidth(50);
        // The slider shares the field's tooltip, which is set before the rule is made, so the rule
        // keeps it.
        controls.mTrackBar->setToolTip(controls.mEdit->toolTip());
        grid->addWidget(controls.mRadioButton, row, 0);
        grid->addWidget(controls.mEdit, row, 1);
        grid->addWidget(controls.mTrackBar, row, 2);
    }
    grid->setColumnStretch(2, 1);
    // The cycle row starts checked, which is also the row that Row and ChosenGranularity fall back
    // to.
    mSpeedRows[g_cycle].mRadioButton->setChecked(true);
    return group;
}

const TSpeedControls::TSpeedRow& TSpeedControls::Row(TGranularity ParaGranularity) const {
    // A granularity outside 0 to g_count - 1, such as g_count itself, reads the cycle row instead
    // of indexing past the array.
    const bool valid = ParaGranularity >= 0 && ParaGranularity < g_count;
    return mSpeedRows[static_cast<std::size_t>(valid ? ParaGranularity : g_cycle)];
}

TGranularity TSpeedControls::ChosenGranularity() const {
    // The first checked row wins. With none checked, as after UnCheckAll, the result is g_cycle.
    for (int row = 0; row < g_count; ++row) {
        if (mSpeedRows[static_cast<std::size_t>(row)].mRadioButton->isChecked()) {
            return static_cast<TGranularity>(row);
        }
    }
    return g_cycle;
}

void TSpeedControls::UnCheckAll() {
    // All rows share one button group, so any row's button reaches it.
    QButtonGroup* group = mSpeedRows[g_cycle].mRadioButton->group();
    // An exclusive group ignores unchecking its checked button. Turning exclusivity off for the
    // loop and back on afterwards leaves no row checked.
    group->setExclusive(false);
    for (TSpeedRow& row : mSpeedRows) {
        row.mRadioButton->setChecked(false);
    }
    group->setExclusive(true);
}

int TSpeedControls::RowSpeed(TGranularity ParaGranularity) const {
    const TSpeedRow& row = Row(ParaGranularity);
    // Every row's field got a rule when it was made, so Of finds one here. If the field holds
    // refused "0" after an accepted "25", the speed is 25. Only when no text was ever accepted
    // does the slider's value count.
    const std::optional<double> value = TNumberFieldRule::Of(row.mEdit)->Value();
    return value ? static_cast<int>(*value) : row.mTrackBar->value();
}
