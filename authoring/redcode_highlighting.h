#pragma once

// What each part of a line of Redcode is, for the editor's colours. The words come
// from the assembler's own tables (opcodes, modifiers, pseudo-ops, addressing modes,
// predefined constants, header comments), so the colours always agree with what
// tollwick95 accepts.

#include <cstddef>
#include <string_view>
#include <vector>

enum TRedcodeHighlight {
    rh_default,         // blanks, punctuation, anything else
    rh_comment,         // from ';' to the end of the line
    rh_header,          // a comment that means something: ;redcode, ;name, ;author, ;assert ...
    rh_opcode,          // MOV, DAT, SPL ... (and CMP)
    rh_modifier,        // the '.' and the letters after an opcode: .AB, .I ...
    rh_addressing_mode, // the symbol that opens an operand: # $ @ < > * { }
    rh_label,           // a label, where it is defined or used
    rh_number,          // a decimal number
    rh_pseudo_op,       // EQU FOR ROF ORG END PIN
    rh_constant,        // a predefined constant: CORESIZE, MAXLENGTH, CURLINE ...
};

struct TRedcodeHighlightSpan {
    std::size_t mStart = 0; // byte offset in the line
    std::size_t mLength = 0;
    TRedcodeHighlight mKind = rh_default;

    bool operator==(const TRedcodeHighlightSpan&) const = default;
};

// The parts of ParaLine (one line, without its line break) that are not rh_default,
// in order and not overlapping.
std::vector<TRedcodeHighlightSpan> HighlightRedcodeLine(std::string_view ParaLine);
