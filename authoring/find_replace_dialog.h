#pragma once

// The editor's "Find and Replace": finds the next match of a text in the source pane
// (wrapping at the end), replaces the match found, or replaces every match as one step
// that Undo takes back. It works on the pane it was made for and stays open beside it.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QsciScintilla;

class TFindReplaceDialog : public QDialog {
    Q_OBJECT

public:
    TFindReplaceDialog(QsciScintilla* ParaPane, QWidget* ParaParent = nullptr);

    QLineEdit* FindEdit() const { return mFind; }
    QLineEdit* ReplaceEdit() const { return mReplace; }
    // What the last command found or did ("3 replaced", "Not found").
    QString Outcome() const;

    // Selects the next match after the caret; false when there is none.
    bool FindNext();
    // Replaces the selected match and finds the next; false when nothing was replaced.
    bool ReplaceOne();
    // Replaces every match; returns how many.
    int ReplaceAll();

private:
    bool SelectionIsMatch() const;

    QsciScintilla* mPane;
    QLineEdit* mFind = nullptr;
    QLineEdit* mReplace = nullptr;
    QCheckBox* mCaseSensitive = nullptr;
    QLabel* mOutcome = nullptr;
};
