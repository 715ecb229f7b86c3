/*
 * A find-and-replace dialog that works on one QsciScintilla pane. FindNext selects the next
 * plain-text hit after the caret, wrapping at the end. ReplaceOne replaces the selection when it
 * already equals the search text, so it works after a Find Next, and then moves on to the next
 * hit. ReplaceAll works from the start of the text as one undo step. Every action writes its
 * result to the outcome label, which Outcome reads back.
 */
#include "authoring/find_replace_dialog.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFindReplaceDialog::TFindReplaceDialog(QsciScintilla* ParaPane, QWidget* ParaParent)
    : QDialog(ParaParent), mPane(ParaPane) {
    setObjectName(QStringLiteral("FindReplaceDialog"));
    setWindowTitle(QStringLiteral("Find and Replace"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    mFind = new QLineEdit;
    mFind->setObjectName(QStringLiteral("FindText"));
    mReplace = new QLineEdit;
    mReplace->setObjectName(QStringLiteral("ReplaceText"));
    form->addRow(QStringLiteral("&Find:"), mFind);
    form->addRow(QStringLiteral("Replace &with:"), mReplace);
    layout->addLayout(form);
    mCaseSensitive = new QCheckBox(QStringLiteral("Match &case"));
    layout->addWidget(mCaseSensitive);
    mOutcome = new QLabel;
    mOutcome->setObjectName(QStringLiteral("FindOutcome"));
    layout->addWidget(mOutcome);
    auto* buttons = new QDialogButtonBox;
    QPushButton* next =
        buttons->addButton(QStringLiteral("Find &Next"), QDialogButtonBox::ActionRole);
    next->setDefault(true);
    QPushButton* one = buttons->addButton(QStringLiteral("&Replace"), QDialogButtonBox::ActionRole);
    QPushButton* all =
        buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(one, &QPushButton::clicked, this, [this] { ReplaceOne(); });
    connect(all, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TFindReplaceDialog::Outcome() const {
    return mOutcome->text();
}

bool TFindReplaceDialog::FindNext() {
    const QString text = mFind->text();
    if (text.isEmpty()) {
        mOutcome->setText(QStringLiteral("Nothing to find"));
        return false;
    }
    // Plain text, whole words or not, forward from the caret, wrapping at the end.
    const bool found =
        mPane->findFirst(text, false, mCaseSensitive->isChecked(), false, true, true);
    mOutcome->setText(found ? QString() : QStringLiteral("Not found"));
    return found;
}

// The comparison follows the Match case box, so with the box clear, a selected "MOV" matches a
// search for "mov".
bool TFindReplaceDialog::SelectionIsMatch() const {
    const QString selected = mPane->selectedText();
    return !selected.isEmpty() &&
           selected.compare(mFind->text(), mCaseSensitive->isChecked() ? Qt::CaseSensitive
                                                                       : Qt::CaseInsensitive) == 0;
}

bool TFindReplaceDialog::ReplaceOne() {
    // When the selection is not a hit, FindNext selects the next one; if there is none, its own
    // outcome text stays and nothing is replaced.
    if (!SelectionIsMatch() && !FindNext()) {
        return false;
    }
    mPane->replaceSelectedText(mReplace->text());
    mOutcome->setText(QStringLiteral("1 replaced"));
    // Selecting the next hit lets repeated Replace clicks walk through the text.
    FindNext();
    return true;
}

int TFindReplaceDialog::ReplaceAll() {
    const QString text = mFind->text();
    if (text.isEmpty()) {
        mOutcome->setText(QStringLiteral("Nothing to find"));
        return 0;
    }
    int count = 0;
    // The undo grouping makes the whole pass a single undo step; with no hit it stays empty and
    // the outcome reads "0 replaced".
    mPane->beginUndoAction();
    // From the start, never wrapping: a replacement that holds the text is not found
    // again.
    bool found =
        mPane->findFirst(text, false, mCaseSensitive->isChecked(), false, false, true, 0, 0);
    while (found) {
        mPane->replace(mReplace->text());
        ++count;
        // findNext repeats the findFirst search with the same settings from the end of the
        // replaced text.
        found = mPane->findNext();
    }
    mPane->endUndoAction();
    mOutcome->setText(QStringLiteral("%1 replaced").arg(count));
    return count;
}
