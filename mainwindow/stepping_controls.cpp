/*
 * Builds the manual-stepping panel as a column of flat group-box rows: first the instruction
 * level, with one button per action of a step and arrows between them, then one row per entry of
 * StepRowDesigns with counted buttons, a "Custom:" count box and "All". Button captions, object
 * names and tooltips come from the constant tables, through StepButtonsOfRow and StepToolTip.
 * Clicks become StepRequested or ActionRequested signals, except on the cycle row, whose buttons
 * are only collected in mRowButtons and exposed through RowButtons. ShowNextAction later restyles
 * the action buttons and arrows from the stored pointers.
 */
#include "mainwindow/stepping_controls.h"

#include "mainwindow/number_field.h"

#include "simulation/unit_Tsimulator_version_001.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Small enough for ten buttons in a row, large enough to hit.
constexpr int SmallestButtonWidth = 30;

// The instruction level: one button per action of a step.
struct TActionButtonDesign {
    const char* mName;
    const char* mCaption;
    const char* mToolTip;
};
constexpr std::array<TActionButtonDesign, 3> ActionButtons = {{
    {"ButtonManualAddressingA", "Addressing A",
     "Run the step up to and including its A operand (F11 takes one action)"},
    {"ButtonManualAddressingB", "Addressing B",
     "Run the step up to and including its B operand (F11 takes one action)"},
    {"ButtonManualOperation", "Operation",
     "Run the step to its end: the operation (F11 takes one action)"},
}};

// The cycle-level row's buttons keep the names they have always had.
struct TCycleButtonName {
    int mTag;
    const char* mName;
};
constexpr std::array<TCycleButtonName, 9> CycleButtonNames = {{
    {1, "ButtonManualCycles1"},
    {5, "ButtonManualCycles5"},
    {10, "Button35"},
    {50, "Button36"},
    {250, "Button37"},
    {1000, "Button38"},
    {5000, "Button39"},
    {CustomStepTag, "Button32"},
    {AllStepTag, "Button33"},
}};

// One row of counted steps below the instruction level. The process level steps one
// warrior's process at a time (the warrior throttle), the warrior level one turn of
// every warrior (a pass; the process throttle), then whole cycles and rounds. "All"
// runs to the end of what encloses the row's unit: the cycle, the cycle, the round,
// the battle.
struct TStepRowDesign {
    TGranularity mGranularity;
    const char* mTitle;
    const char* mNamePrefix;
    const char* mCustomEditName;
    const char* mCustomText;
    const char* mUnits;
    const char* mAllToolTip;
    const char* mShortcut; // named in the tooltip of "1"
};

constexpr std::array<TStepRowDesign, 4> StepRowDesigns = {{
    {g_warrior, " At the process level (warriors, single process): ", "ButtonManualProcesses",
     "EditCustomProcesses", "10", "Single-process steps",
     "Step every warrior still due in this cycle, then hold", "F10"},
    {g_process, " At the warrior level (processes, all warriors): ", "ButtonManualWarriors",
     "EditCustomWarriors", "2000", "Turns of every warrior",
     "Run the rest of this cycle, then hold", nullptr},
    {g_cycle, " At the cycle level (all warriors, single (or all) processes(=full cycle)): ",
     "ButtonManualCycles", "EditCustomCycles", "20000", "Cycles",
     "Run the rest of the round, then hold", "F8"},
    {g_round, " At the round level: ", "ButtonManualRounds", "EditCustomRounds", "100", "Rounds",
     "Run the rest of the battle", nullptr},
}};

struct TStepButtonDesign {
    QString mCaption;
    QString mName;
    int mTag;
};

// The process-level row counts 1 to 7 and every other row counts 1, 5, 10, 50, 250, 1000 and 5000;
// Custom and All are then appended, so each row gets nine buttons. The object name is the row's
// prefix plus the caption word, e.g. "ButtonManualRounds50". On the cycle row a matching entry of
// CycleButtonNames replaces it, so tag 10 becomes "Button35".
std::vector<TStepButtonDesign> StepButtonsOfRow(const TStepRowDesign& ParaRow) {
    std::vector<int> tags;
    if (ParaRow.mGranularity == g_warrior) {
        tags = {1, 2, 3, 4, 5, 6, 7};
    } else {
        tags = {1, 5, 10, 50, 250, 1000, 5000};
    }
    tags.push_back(CustomStepTag);
    tags.push_back(AllStepTag);
    std::vector<TStepButtonDesign> buttons;
    for (int tag : tags) {
        TStepButtonDesign button;
        button.mTag = tag;
        const QString word = tag == CustomStepTag ? QStringLiteral("Custom")
                             : tag == AllStepTag  ? QStringLiteral("All")
                                                  : QString::number(tag);
        // Only the Custom caption gets a colon, since its count box stands right after it.
        button.mCaption = tag == CustomStepTag ? word + QLatin1Char(':') : word;
        button.mName = QLatin1String(ParaRow.mNamePrefix) + word;
        if (ParaRow.mGranularity == g_cycle) {
            for (const TCycleButtonName& name : CycleButtonNames) {
                if (name.mTag == tag) {
                    button.mName = QLatin1String(name.mName);
                }
            }
        }
        buttons.push_back(button);
    }
    return buttons;
}

// For example, the cycle row's button 1 gets "Cycles: 1, then hold (F8)". Custom and All get their
// own texts, and a row whose shortcut is null adds nothing in brackets.
QString StepToolTip(const TStepRowDesign& ParaRow, int ParaTag) {
    if (ParaTag == AllStepTag) {
        return QLatin1String(ParaRow.mAllToolTip);
    }
    if (ParaTag == CustomStepTag) {
        return QStringLiteral("%1: as many as the box beside says, then hold")
            .arg(QLatin1String(ParaRow.mUnits));
    }
    QString tip =
        QStringLiteral("%1: %2, then hold").arg(QLatin1String(ParaRow.mUnits)).arg(ParaTag);
    if (ParaTag == 1 && ParaRow.mShortcut != nullptr) {
        tip += QStringLiteral(" (%1)").arg(QLatin1String(ParaRow.mShortcut));
    }
    return tip;
}

// Each row is a flat titled group box with a horizontal layout inside; it is added to the column,
// and its inner layout is returned so that the caller can fill it.
QHBoxLayout* AddRow(QVBoxLayout* ParaLayout, const QString& ParaTitle) {
    auto* row = new QGroupBox(ParaTitle);
    row->setFlat(true);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(4, 0, 4, 0);
    rowLayout->setSpacing(3);
    ParaLayout->addWidget(row);
    return rowLayout;
}

// The button is sized from its caption in its current font: for example, a caption 8 pixels wide
// gives 8 + 16 = 24, which is raised to SmallestButtonWidth, 30.
QPushButton* AddButton(QHBoxLayout* ParaRow, const QString& ParaCaption, const QString& ParaName,
                       const QString& ParaToolTip) {
    auto* button = new QPushButton(ParaCaption);
    button->setObjectName(ParaName);
    button->setToolTip(ParaToolTip);
    // Wide enough for its caption and no wider: ten of them share a row, and the
    // controls stand beside the speed controls on a laptop's screen.
    button->setFixedWidth(
        std::max(button->fontMetrics().horizontalAdvance(ParaCaption) + 16, SmallestButtonWidth));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ParaRow->addWidget(button);
    return button;
}

// The box starts with the design's default count and is given a TNumberFieldRule bounded by 1 and
// LargestStepCount. Its width fits six digits plus 12 pixels.
QLineEdit* AddCountEdit(QHBoxLayout* ParaRow, const TStepRowDesign& ParaDesign) {
    auto* edit = new QLineEdit(QLatin1String(ParaDesign.mCustomText));
    edit->setObjectName(QLatin1String(ParaDesign.mCustomEditName));
    edit->setToolTip(QStringLiteral("%1 for Custom, 1 to %2")
                         .arg(QLatin1String(ParaDesign.mUnits))
                         .arg(LargestStepCount));
    new TNumberFieldRule(edit,
                         QStringLiteral("%1 for Custom").arg(QLatin1String(ParaDesign.mUnits)),
                         {1, LargestStepCount, true});
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    ParaRow->addWidget(edit);
    return edit;
}

} // namespace

// The cast turns the enum into an index into ActionButtons. Any value past the table, including a
// negative one wrapped by the unsigned cast, yields an empty caption rather than an out-of-range
// read.
const char* StepActionCaption(TStepAction ParaAction) {
    const auto index = static_cast<std::size_t>(ParaAction);
    return index < ActionButtons.size() ? ActionButtons[index].mCaption : "";
}

TSteppingControls::TSteppingControls(QWidget* ParaParent)
    : QGroupBox(QStringLiteral(" Manual Execution (Granularity): "), ParaParent) {
    setObjectName(QStringLiteral("GroupBoxManualExecution"));
    auto* layout = new QVBoxLayout(this);
    // Tight, to leave the core picture its height on a laptop's screen.
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);

    // An arrow label goes before every action button but the first, so arrow index action-1 leads
    // into button action; ShowNextAction relies on this pairing.
    QHBoxLayout* actions = AddRow(layout, QStringLiteral(" At the instruction level (action): "));
    for (int action = 0; action < 3; ++action) {
        if (action > 0) {
            auto* arrow = new QLabel(QStringLiteral("-&gt;"));
            arrow->setTextFormat(Qt::RichText);
            arrow->setObjectName(QStringLiteral("LabelActionArrow%1").arg(action));
            actions->addWidget(arrow);
            mActionArrows[static_cast<std::size_t>(action - 1)] = arrow;
        }
        const TActionButtonDesign& design = ActionButtons[static_cast<std::size_t>(action)];
        QPushButton* button =
            AddButton(actions, QLatin1String(design.mCaption), QLatin1String(design.mName),
                      QLatin1String(design.mToolTip));
        // The next action's caption turns bold: room for that from the start.
        QFont bold = button->font();
        bold.setBold(true);
        // This replaces the width AddButton just set with the bold caption's width, so that
        // bolding the next action later does not clip its text.
        button->setFixedWidth(QFontMetrics(bold).horizontalAdvance(button->text()) + 16);
        // The lambda captures the loop's action by value, so each button emits its own TStepAction
        // (0, 1 or 2).
        connect(button, &QPushButton::clicked, this,
                [this, action] { emit ActionRequested(static_cast<TStepAction>(action)); });
        mActionButtons[static_cast<std::size_t>(action)] = button;
    }
    actions->addStretch();

    for (const TStepRowDesign& design : StepRowDesigns) {
        QHBoxLayout* row = AddRow(layout, QLatin1String(design.mTitle));
        const TGranularity granularity = design.mGranularity;
        for (const TStepButtonDesign& button : StepButtonsOfRow(design)) {
            QPushButton* widget =
                AddButton(row, button.mCaption, button.mName, StepToolTip(design, button.mTag));
            // The tag stays on the widget so that code holding only the button from RowButtons can
            // tell which count, Custom or All, it stands for.
            widget->setProperty("tag", button.mTag);
            mRowButtons[static_cast<std::size_t>(granularity)].append(widget);
            // Cycle-row buttons are stored but left unconnected here; the main window connects
            // them itself.
            if (granularity != g_cycle) {
                const int tag = button.mTag;
                connect(widget, &QPushButton::clicked, this,
                        [this, granularity, tag] { emit StepRequested(granularity, tag); });
            }
            // The count box is inserted right after the Custom button, before All, and is the only
            // edit kept per row. A granularity without a row keeps the null pointer it was
            // initialised with.
            if (button.mTag == CustomStepTag) {
                mCustomStepEdits[static_cast<std::size_t>(granularity)] = AddCountEdit(row, design);
            }
        }
        row->addStretch();
    }
    layout->addStretch(1);
}

// Out-of-range granularities yield an empty list instead of indexing past mRowButtons. A valid
// granularity whose row was never built yields its list, which is still empty.
QList<QPushButton*> TSteppingControls::RowButtons(TGranularity ParaGranularity) const {
    return ParaGranularity >= 0 && ParaGranularity < g_count
               ? mRowButtons[static_cast<std::size_t>(ParaGranularity)]
               : QList<QPushButton*>();
}

// Bounds are checked as in RowButtons; a row without a count box reads as empty text.
QString TSteppingControls::CustomCountText(TGranularity ParaGranularity) const {
    if (ParaGranularity < 0 || ParaGranularity >= g_count) {
        return QString();
    }
    const QLineEdit* edit = mCustomStepEdits[static_cast<std::size_t>(ParaGranularity)];
    return edit != nullptr ? edit->text() : QString();
}

// Exactly the button whose index equals ParaAction is bold; -1 or any value outside 0 to 2 makes
// none bold. Fonts and texts are set only when they differ from what is already shown.
void TSteppingControls::ShowNextAction(int ParaAction) {
    for (int index = 0; index < 3; ++index) {
        QPushButton* button = mActionButtons[static_cast<std::size_t>(index)];
        QFont font = button->font();
        if (font.bold() != (index == ParaAction)) {
            font.setBold(index == ParaAction);
            button->setFont(font);
        }
    }
    // Arrow index i leads into action i+1, so ParaAction 2 bolds arrow 1 as "=>". ParaAction 0 or
    // -1 leaves both arrows plain.
    for (int index = 0; index < 2; ++index) {
        QLabel* arrow = mActionArrows[static_cast<std::size_t>(index)];
        const QString text =
            index + 1 == ParaAction ? QStringLiteral("<b>=&gt;</b>") : QStringLiteral("-&gt;");
        if (arrow->text() != text) {
            arrow->setText(text);
        }
    }
}
