/*
 * Turns one captured execution status into the text lines of the status box and shows them in a
 * read-only, fixed-width text field. ExecutionStatusLines reads only the status and asks the given
 * formatter for each instruction's text. The caller passes the result to ShowLines, which replaces
 * the field's text only when it differs, and Text returns what the field holds.
 */
#include "mainwindow/execution_status_view.h"

#include "mainwindow/stepping_controls.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

QStringList ExecutionStatusLines(const TExecutionStatus& ParaStatus,
                                 const TInstructionText& ParaInstructionText) {
    const TExecutionStatus& status = ParaStatus;
    QStringList lines;
    // With no battle yet there are four dashed lines and nothing more.
    if (status.mState == TExecutionStatus::es_none) {
        lines << QStringLiteral("Cycle: -") << QStringLiteral("Round: -")
              << QStringLiteral("Battle: -") << QStringLiteral("Warrior: -");
        return lines;
    }
    // mRound counts from 0 and is shown one higher, so round 0 of 5 reads "Round: 1 of 5"; the
    // cycle and battle are shown as stored.
    lines << QStringLiteral("Cycle: %1 of %2").arg(status.mCycle).arg(status.mMaxCycles)
          << QStringLiteral("Round: %1 of %2").arg(status.mRound + 1).arg(status.mMaxRounds)
          << QStringLiteral("Battle: %1").arg(status.mBattle);
    // A finished battle keeps its cycle, round and battle lines but names no warrior and no next
    // step.
    if (status.mState == TExecutionStatus::es_over) {
        lines << QStringLiteral("Warrior: -") << QStringLiteral("The battle is over.");
        return lines;
    }
    // The roster index is shown one-based as well: index 0 with the name "Imp" reads "1 (Imp)".
    const QString warrior =
        status.mWarrior.isEmpty()
            ? QStringLiteral("-")
            : QStringLiteral("%1 (%2)").arg(status.mWarriorIndex + 1).arg(status.mWarrior);
    lines << QStringLiteral("Warrior: %1").arg(warrior)
          << QStringLiteral("Processes: %1").arg(status.mProcesses);
    // A note replaces all the step lines and ends the list, even when mShowNextStep is set.
    if (!status.mNextNote.isEmpty()) {
        lines << QStringLiteral("Next: %1").arg(status.mNextNote);
        return lines;
    }
    const TStepPreview& next = status.mNext;
    // The step lines appear only when they are asked for and the preview names a warrior (index 0
    // or more); otherwise the list ends at the processes line.
    if (status.mShowNextStep && next.mWarrior >= 0) {
        // These five lines follow the five above, which makes the ten lines that sizeHint makes
        // room for; each pointer line gives the address and then the cell there, as
        // ParaInstructionText formats it.
        lines << QStringLiteral("Next: %1").arg(QLatin1String(StepActionCaption(next.mNextAction)))
              << QStringLiteral("Instruction pointer: %1").arg(next.mProgramCounter)
              << QStringLiteral("Instruction: %1")
                     .arg(ParaInstructionText(next.mProgramCounter, next.mInstruction))
              << QStringLiteral("Pointer A: %1  %2")
                     .arg(next.mPointerA)
                     .arg(ParaInstructionText(next.mPointerA, status.mAtPointerA))
              << QStringLiteral("Pointer B: %1  %2")
                     .arg(next.mPointerB)
                     .arg(ParaInstructionText(next.mPointerB, status.mAtPointerB));
    }
    return lines;
}

TExecutionStatusView::TExecutionStatusView(QWidget* ParaParent) : QWidget(ParaParent) {
    setObjectName(QStringLiteral("ExecutionStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    mMemo3 = new QPlainTextEdit;
    mMemo3->setObjectName(QStringLiteral("Memo3"));
    mMemo3->setReadOnly(true);
    mMemo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    mMemo3->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The smallest height still shows three lines, with 12 pixels to spare.
    mMemo3->setMinimumSize(120, mMemo3->fontMetrics().lineSpacing() * 3 + 12);
    layout->addWidget(mMemo3);
}

QSize TExecutionStatusView::sizeHint() const {
    // Room for the ten lines it shows while stepping, the widest with a five-digit
    // address.
    const QFontMetrics metrics = mMemo3->fontMetrics();
    return {metrics.horizontalAdvance(QStringLiteral("Pointer A: 00000  MOV.AB $00000, $00000")) +
                24,
            metrics.lineSpacing() * 10 + 16};
}

void TExecutionStatusView::ShowLines(const QStringList& ParaLines) {
    const QString text = ParaLines.join(QLatin1Char('\n'));
    // Skipping equal text keeps setPlainText from resetting the field on each tick that brings the
    // same lines.
    if (mMemo3->toPlainText() != text) {
        mMemo3->setPlainText(text);
    }
}

QString TExecutionStatusView::Text() const {
    return mMemo3->toPlainText();
}
