#pragma once

// Warriors whose battles are known by reasoning, and a private folder to write them
// into, shared by the runner's tests and the program's.

#include "../support/program_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace battle_test {

namespace fs = std::filesystem;

// Moves one cell a cycle for ever: nothing in these battles can stop it.
inline const char* const ImpSource = ";name Imp\n;author A. K. Dewdney\nmov.i $0, $1\n";

// Dies on its first instruction.
inline const char* const LoneDatSource = ";name Lone DAT\n;author Nobody\ndat #0, #0\n";

// Bombs every fourth cell. An imp that walks into it turns it into an imp (a tie);
// a bomb in front of the imp kills it: the imp can never win alone.
inline const char* const DwarfSource = ";name Dwarf\n;author A. K. Dewdney\n"
                                       "bomb  dat   #0, #0\n"
                                       "start add.ab #4, bomb\n"
                                       "      mov.i  bomb, @bomb\n"
                                       "      jmp    start\n"
                                       "      end    start\n";

// Reads the last round's result from P-space: after a lost round (0) it lives on as
// an imp, after anything else (the battle's start, a tie) it dies. Against an imp it
// loses round 1, ties round 2, loses round 3, ...
inline const char* const PSpaceReaderSource = ";name Reader\n;author Test\n"
                                              "      ldp.ab #0, flag\n"
                                              "      jmz.b  imp, flag\n"
                                              "      dat    #0, #0\n"
                                              "flag  dat    #0, #0\n"
                                              "imp   mov.i  $0, $1\n";

// Many processes: a split bomb that fills its queue.
inline const char* const SplitterSource = ";name Splitter\n;author Test\n"
                                          "loop spl.b  loop, #0\n"
                                          "     mov.i  $0, $1\n";

// A binary warrior file's bytes, as the assembler writes them: name, author, start
// and instructions, each instruction {opcode, modifier, A mode, B mode, A, B}.
struct TBinaryInstruction {
    std::uint8_t mCode, mModifier, mModeA, mModeB;
    std::int32_t mA, mB;
};

inline std::string BinaryWarriorBytes(const std::string& ParaName, const std::string& ParaAuthor,
                                      const std::vector<TBinaryInstruction>& ParaCode) {
    std::string bytes;
    const auto little = [&bytes](std::uint32_t ParaValue, int ParaBytes) {
        for (int i = 0; i < ParaBytes; ++i)
            bytes += static_cast<char>((ParaValue >> (8 * i)) & 0xFFu);
    };
    for (const std::string* text : {&ParaName, &ParaAuthor}) {
        little(static_cast<std::uint32_t>(text->size()), 2);
        bytes += *text;
    }
    little(0, 4); // start
    little(static_cast<std::uint32_t>(ParaCode.size()), 4);
    for (const TBinaryInstruction& instruction : ParaCode) {
        bytes += {static_cast<char>(instruction.mCode), static_cast<char>(instruction.mModifier),
                  static_cast<char>(instruction.mModeA), static_cast<char>(instruction.mModeB)};
        little(static_cast<std::uint32_t>(instruction.mA), 4);
        little(static_cast<std::uint32_t>(instruction.mB), 4);
    }
    return bytes;
}

// MOV.I $0, $1.
inline constexpr TBinaryInstruction BinaryImpInstruction{1, 6, 1, 1, 0, 1};

class TWarriorFolder : public testing::Test {
protected:
    fs::path mFolder;

    void SetUp() override {
        mFolder = program_run::MakeScratchFolder(
            "quorvane_battle_test_", testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { fs::remove_all(mFolder); }

    std::string Write(const std::string& ParaName, const std::string& ParaText) const {
        const fs::path path = mFolder / ParaName;
        std::ofstream(path, std::ios::binary) << ParaText;
        return path.string();
    }
};

} // namespace battle_test
