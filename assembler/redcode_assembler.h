#pragma once

// The Redcode assembler: source text in, assembled warrior and messages out.
//
//   TAssemblerSettings settings;              // the hill's settings
//   TRedcodeAssembly result = AssembleRedcode(source, settings);
//   if (result.mSuccess) ... result.mInstructions, result.mStart ...
//
// The language is ICWS '94 Redcode with the extensions published warriors use:
// labels with or without ':', EQU (also continued over several lines), FOR/ROF with
// counters and '&', ORG, END, PIN, predefined constants, ;name/;author/;assert, CMP
// for SEQ, and the extended modifiers of the core cell. Numbers come out folded into
// 0 .. core size - 1, ready for the core.

#include "assembler/assembler_messages.h"
#include "assembler/assembler_settings.h"
#include "assembler/redcode_source.h"
#include "authoring/unit_TRedcodeInstruction_version_001.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TRedcodeWarrior;

struct TRedcodeAssembly {
    bool mSuccess = false; // a warrior was produced: no error message
    std::vector<TRedcodeInstruction> mInstructions;
    int mStart = 0; // index of the first instruction executed
    std::optional<int> mPin;
    TRedcodeHeader mHeader; // ;name, ;author, ... as written (absent when not written)
    std::vector<TAssemblerMessage> mMessages;

    // The name and author to show and store: "Unknown" and "Anonymous" when the
    // source gives none or an empty one. Never empty: the binary warrior file reads
    // an empty text as "keep the previous warrior's", which would show a stale name.
    std::string Name() const { return TextOr(mHeader.mName, "Unknown"); }
    std::string Author() const { return TextOr(mHeader.mAuthor, "Anonymous"); }

private:
    static std::string TextOr(const std::optional<std::string>& ParaText, const char* ParaDefault) {
        return ParaText && !ParaText->empty() ? *ParaText : ParaDefault;
    }
};

TRedcodeAssembly AssembleRedcode(std::string_view ParaSource,
                                 const TAssemblerSettings& ParaSettings);

// The assembled warrior as a binary-file warrior (name and author as 8-bit text).
void FillRedcodeWarrior(const TRedcodeAssembly& ParaAssembly, TRedcodeWarrior& ParaWarrior);

// The listing: three comment lines (;redcode, ;name, ;author), then one line per
// instruction, "OPC.MOD Ma, Mb", the start instruction's line beginning with "START ".
// It is also a load file for Halvetone, which takes the first line holding the letters
// START (in any case, comments included) as the start line, so the name and author
// are written with those letters broken up.
std::string WriteRedcodeListing(const TRedcodeAssembly& ParaAssembly);

// One instruction in the listing's form, e.g. "MOV.I $0, $1".
std::string FormatRedcodeInstruction(const TRedcodeInstruction& ParaInstruction);

// ParaText with every "start" (any case) broken up by a '-' ("Restart" -> "Resta-rt").
std::string BreakStartWord(std::string_view ParaText);
