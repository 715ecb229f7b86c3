#include "authoring/redcode_syntax_lexer.h"

#include <Qsci/qsciscintilla.h>

#include <string_view>

namespace {

constexpr int StyleCount = rh_constant + 1;

struct TStyleLook {
    const char* mDescription;
    QRgb mColor;
    bool mBold;
    bool mItalic;
};

// Colours for a light page, each one readable on white and apart from the others.
constexpr TStyleLook StyleLooks[StyleCount] = {
    {"Default", 0x000000, false, false},       {"Comment", 0x707070, false, true},
    {"Header comment", 0x007070, true, false}, {"Opcode", 0x000090, true, false},
    {"Modifier", 0x008080, false, false},      {"Addressing mode", 0xC00000, true, false},
    {"Label", 0x804000, false, false},         {"Number", 0xA000A0, false, false},
    {"Pseudo-op", 0x006000, true, false},      {"Predefined constant", 0xB06000, false, false},
};

bool IsStyle(int ParaStyle) {
    return ParaStyle >= 0 && ParaStyle < StyleCount;
}

std::string_view View(const QByteArray& ParaBytes) {
    return {ParaBytes.constData(), static_cast<std::size_t>(ParaBytes.size())};
}

} // namespace

TRedcodeSyntaxLexer::TRedcodeSyntaxLexer(const QFont& ParaFont, QObject* ParaParent)
    : QsciLexerCustom(ParaParent), mFont(ParaFont) {}

const char* TRedcodeSyntaxLexer::language() const {
    return "Redcode";
}

QString TRedcodeSyntaxLexer::description(int ParaStyle) const {
    return IsStyle(ParaStyle) ? QString::fromLatin1(StyleLooks[ParaStyle].mDescription) : QString();
}

QColor TRedcodeSyntaxLexer::defaultColor(int ParaStyle) const {
    return IsStyle(ParaStyle) ? QColor(StyleLooks[ParaStyle].mColor)
                              : QsciLexerCustom::defaultColor(ParaStyle);
}

QFont TRedcodeSyntaxLexer::defaultFont(int ParaStyle) const {
    QFont font = mFont;
    if (IsStyle(ParaStyle)) {
        font.setBold(StyleLooks[ParaStyle].mBold);
        font.setItalic(StyleLooks[ParaStyle].mItalic);
    }
    return font;
}

// Scintilla asks for a range that starts at a line's start; each line is styled
// whole, its line break in the default style.
void TRedcodeSyntaxLexer::styleText(int ParaStart, int ParaEnd) {
    QsciScintilla* pane = editor();
    if (pane == nullptr || ParaEnd <= ParaStart)
        return;
    const auto lineAt = [pane](long ParaPosition) {
        return static_cast<int>(
            pane->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, ParaPosition));
    };
    const int firstLine = lineAt(ParaStart);
    const int lastLine = lineAt(ParaEnd - 1);
    for (int line = firstLine; line <= lastLine; ++line) {
        const auto lineStart =
            static_cast<int>(pane->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
        const auto lineEnd =
            static_cast<int>(pane->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line));
        const int nextLine =
            line + 1 < pane->lines()
                ? static_cast<int>(
                      pane->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1))
                : static_cast<int>(pane->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
        QByteArray text = pane->bytes(lineStart, lineEnd);
        text.truncate(lineEnd - lineStart); // bytes() adds a terminating NUL
        startStyling(lineStart);
        std::size_t styled = 0;
        for (const TRedcodeHighlightSpan& span : HighlightRedcodeLine(View(text))) {
            setStyling(static_cast<int>(span.mStart - styled), rh_default);
            setStyling(static_cast<int>(span.mLength), span.mKind);
            styled = span.mStart + span.mLength;
        }
        setStyling(nextLine - lineStart - static_cast<int>(styled), rh_default);
    }
}
