// The colours of Redcode: each line beside a picture of what every byte of it is.

#include "authoring/redcode_highlighting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One letter per kind in the pictures below.
char Letter(TRedcodeHighlight ParaKind) {
    // Each kind gets its own letter, and bytes that no span covers stay blank; rh_default also
    // maps to a space, so a picture cannot tell a default span from a gap.
    switch (ParaKind) {
    case rh_default:
        return ' ';
    case rh_comment:
        return 'C';
    case rh_header:
        return 'H';
    case rh_opcode:
        return 'O';
    case rh_modifier:
        return 'M';
    case rh_addressing_mode:
        return 'A';
    case rh_label:
        return 'L';
    case rh_number:
        return 'N';
    case rh_pseudo_op:
        return 'P';
    case rh_constant:
        return 'K';
    }
    // Reached only for a value outside the listed kinds; '?' appears in no expected picture, so a
    // span of such a kind fails the comparison.
    return '?';
}

// Starts from one space per byte of the line, not per character, and lets each span overwrite its
// byte range with its letter, a later span winning where two overlap; for "     ROF" one pseudo-op
// span at start 5, length 3 gives "     PPP".
std::string Picture(const std::string& ParaLine) {
    std::string picture(ParaLine.size(), ' ');
    for (const TRedcodeHighlightSpan& span : HighlightRedcodeLine(ParaLine))
        picture.replace(span.mStart, span.mLength, span.mLength, Letter(span.mKind));
    return picture;
}

// mPicture must have exactly as many bytes as mLine, because Picture always returns a string of
// the line's size.
struct THighlightCase {
    const char* mLine;
    const char* mPicture;
};

class RedcodeHighlighting : public testing::TestWithParam<THighlightCase> {};

TEST_P(RedcodeHighlighting, EveryPartGetsItsKind) {
    // The line is streamed with the failure so the failing case can be told apart among the
    // values.
    EXPECT_EQ(Picture(GetParam().mLine), GetParam().mPicture) << GetParam().mLine;
}

// The pictures fix the rules: a modifier takes its dot, a mode sign counts only before an operand,
// known words after ';' make a header, "; caf\xC3\xA9" is seven bytes and so seven 'C's, and an
// empty line yields no spans.
INSTANTIATE_TEST_SUITE_P(
    Lines, RedcodeHighlighting,
    testing::Values(THighlightCase{"imp  MOV.I  $0, }1  ; copy", "LLL  OOOMM  AN  AN  CCCCCC"},
                    THighlightCase{"top: add.ab #4, 3", "LLL  OOOMMM AN  N"},
                    THighlightCase{"     DAT.F  #0, <-2", "     OOOMM  AN  A N"},
                    THighlightCase{"     cmp 0, 1", "     OOO N  N"},
                    // Inside an expression '*' and '<' are operators, not modes.
                    THighlightCase{"     JMP    a*2, b<3", "     OOO    L N  L N"},
                    THighlightCase{"     SPL    @top", "     OOO    ALLL"},
                    THighlightCase{"step EQU    CORESIZE/4", "LLLL PPP    KKKKKKKK N"},
                    THighlightCase{"i    FOR    MAXLENGTH-1", "L    PPP    KKKKKKKKK N"},
                    THighlightCase{"     ROF", "     PPP"},
                    THighlightCase{"     ORG    start", "     PPP    LLLLL"},
                    THighlightCase{"     end", "     PPP"},
                    THighlightCase{"     PIN    5", "     PPP    N"},
                    THighlightCase{";redcode-94", "HHHHHHHHHHH"},
                    THighlightCase{";name Dwarf", "HHHHHHHHHHH"},
                    THighlightCase{";author A. K. Dewdney", "HHHHHHHHHHHHHHHHHHHHH"},
                    THighlightCase{";assert CORESIZE==8000", "HHHHHHHHHHHHHHHHHHHHHH"},
                    THighlightCase{"; just a comment", "CCCCCCCCCCCCCCCC"},
                    THighlightCase{";names are not a header", "CCCCCCCCCCCCCCCCCCCCCCC"},
                    THighlightCase{"; caf\xC3\xA9", "CCCCCCC"}, THighlightCase{"", ""}));

} // namespace
