#pragma once

// The colours of Redcode in the editor's panes: a QScintilla lexer over the engine's
// line highlighting, so the words it colours are the assembler's own.

#include "authoring/redcode_highlighting.h"

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>

class TRedcodeSyntaxLexer : public QsciLexerCustom {
    Q_OBJECT

public:
    // The styles are numbered as TRedcodeHighlight. Every style uses ParaFont (the
    // keywords in bold), so the pane keeps its fixed-pitch font.
    explicit TRedcodeSyntaxLexer(const QFont& ParaFont, QObject* ParaParent = nullptr);

    const char* language() const override;
    QString description(int ParaStyle) const override;
    QColor defaultColor(int ParaStyle) const override;
    QFont defaultFont(int ParaStyle) const override;
    void styleText(int ParaStart, int ParaEnd) override;

private:
    QFont mFont;
};
