#pragma once

// The load-file reader: already assembled Redcode, one instruction per line, read by
// pattern matching rather than assembling. Every failure raises Exception with one of
// the parser's fixed messages; a file that cannot be read raises EFOpenError.

#include "halvetone/unit_core_types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TlineList = std::vector<std::string>;

// ParaValue reduced into 0..7999 by true modulo: -1 and -8001 both give 7999.
std::int16_t WrapValue(std::int32_t ParaValue);

// Fills ParaCell from one instruction line or raises Exception.
void ParseInstruction(std::string_view ParaLine, Tcell& ParaCell);

// Parses every line that is neither a comment (first character ';') nor empty.
void ParseProgram(const TlineList& ParaLines, Tprogram& ParaProgram);

// The start offset: the 0-based index of the first line containing START (in any
// case, comment lines included) less the three header lines a load file is taken to
// have; 0 when no line contains it.
void FindStartOffset(const TlineList& ParaLines, int& ParaStart);

// Splits text at CR, LF or CR LF; a terminator at the very end adds no empty line.
TlineList SplitLines(std::string_view ParaText);

void LoadWarrior(const std::string& ParaFileName, Tprogram& ParaProgram, int& ParaStart);
