// Every published warrior of the shared corpus must assemble to exactly the form a
// reference assembler gives it: opcode, modifier, modes, numbers, start and length,
// and the name and author where the warrior states them.
//
// The corpus lives outside the project (QUORVANE_SHARED_DIR/redcode); the test skips
// itself when it is absent. Each failing warrior is listed with its first difference.
// QUORVANE_CONFORMANCE_ONLY=file.red restricts the run to one warrior.

#include "assembler/redcode_assembler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path CorpusFolder = fs::path(QUORVANE_SHARED_DIR) / "redcode";

struct TExpectedWarrior {
    std::string mFile;
    std::optional<std::string> mName;
    std::optional<std::string> mAuthor;
    int mStart = 0;
    std::size_t mLength = 0;
    std::vector<std::string> mInstructions;
};

std::string ReadBytes(const fs::path& ParaPath) {
    std::ifstream file(ParaPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<std::string> SplitLines(const std::string& ParaText) {
    std::vector<std::string> lines;
    std::istringstream stream(ParaText);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// "# settings: coresize 8000 processes 8000 cycles 80000 maxlength 100 mindistance 100"
TAssemblerSettings ParseSettings(const std::string& ParaLine) {
    TAssemblerSettings settings;
    std::istringstream words(ParaLine.substr(ParaLine.find(':') + 1));
    const std::map<std::string, int*> fields = {{"coresize", &settings.mCoreSize},
                                                {"processes", &settings.mMaxProcesses},
                                                {"cycles", &settings.mMaxCycles},
                                                {"maxlength", &settings.mMaxLength},
                                                {"mindistance", &settings.mMinDistance}};
    for (std::string key; words >> key;) {
        int value = 0;
        words >> value;
        if (auto field = fields.find(key); field != fields.end())
            *field->second = value;
    }
    return settings;
}

std::vector<TExpectedWarrior> ParseExpected(const std::vector<std::string>& ParaLines) {
    std::vector<TExpectedWarrior> warriors;
    for (std::size_t i = 1; i < ParaLines.size(); ++i) {
        const std::string& line = ParaLines[i];
        if (line.rfind("=== ", 0) == 0) {
            warriors.push_back({line.substr(4), {}, {}, 0, 0, {}});
        } else if (warriors.empty() || line.empty()) {
            continue;
        } else if (line.rfind("name", 0) == 0) {
            warriors.back().mName = line.size() > 5 ? line.substr(5) : "";
        } else if (line.rfind("author", 0) == 0) {
            warriors.back().mAuthor = line.size() > 7 ? line.substr(7) : "";
        } else if (line.rfind("start ", 0) == 0) {
            warriors.back().mStart = std::stoi(line.substr(6));
        } else if (line.rfind("length ", 0) == 0) {
            warriors.back().mLength = std::stoul(line.substr(7));
        } else {
            warriors.back().mInstructions.push_back(line);
        }
    }
    return warriors;
}

// The reference form writes 8-bit text as UTF-8 and every byte that is not valid
// UTF-8 as U+FFFD; ours keeps the bytes. Compare in the reference's terms.
std::string AsReferenceText(const std::string& ParaBytes) {
    std::string text;
    std::size_t i = 0;
    while (i < ParaBytes.size()) {
        const auto lead = static_cast<unsigned char>(ParaBytes[i]);
        std::size_t length = lead < 0x80         ? 1
                             : (lead >> 5) == 6  ? 2
                             : (lead >> 4) == 14 ? 3
                             : (lead >> 3) == 30 ? 4
                                                 : 0;
        bool valid = length > 0 && i + length <= ParaBytes.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(ParaBytes[i + k]) >> 6) == 2;
        if (valid) {
            text.append(ParaBytes, i, length);
            i += length;
        } else {
            text += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return text;
}

std::string WithoutTrailingBlanks(std::string ParaText) {
    while (!ParaText.empty() && (ParaText.back() == ' ' || ParaText.back() == '\t'))
        ParaText.pop_back();
    return ParaText;
}

// The first difference between the assembled and the expected warrior, or "".
std::string FirstDifference(const TExpectedWarrior& ParaExpected,
                            const TRedcodeAssembly& ParaAssembly) {
    if (!ParaAssembly.mSuccess) {
        std::string text = "does not assemble:";
        for (const TAssemblerMessage& message : ParaAssembly.mMessages)
            text += " [" + std::to_string(message.mLine) + "] " + message.mText;
        return text;
    }
    const std::vector<TRedcodeInstruction>& instructions = ParaAssembly.mInstructions;
    if (instructions.size() != ParaExpected.mLength ||
        ParaExpected.mInstructions.size() != ParaExpected.mLength)
        return "length " + std::to_string(instructions.size()) + ", expected " +
               std::to_string(ParaExpected.mLength);
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        const std::string got = FormatRedcodeInstruction(instructions[i]);
        if (got != ParaExpected.mInstructions[i])
            return "instruction " + std::to_string(i) + ": " + got + ", expected " +
                   ParaExpected.mInstructions[i];
    }
    if (ParaAssembly.mStart != ParaExpected.mStart)
        return "start " + std::to_string(ParaAssembly.mStart) + ", expected " +
               std::to_string(ParaExpected.mStart);
    // "Unknown" and "Anonymous" stand for a name or author the warrior does not state.
    // The reference keeps the blanks that end a header line; ours drops them.
    if (ParaExpected.mName && *ParaExpected.mName != "Unknown" &&
        AsReferenceText(ParaAssembly.Name()) != WithoutTrailingBlanks(*ParaExpected.mName))
        return "name '" + ParaAssembly.Name() + "', expected '" + *ParaExpected.mName + "'";
    if (ParaExpected.mAuthor && *ParaExpected.mAuthor != "Anonymous" &&
        AsReferenceText(ParaAssembly.Author()) != WithoutTrailingBlanks(*ParaExpected.mAuthor))
        return "author '" + ParaAssembly.Author() + "', expected '" + *ParaExpected.mAuthor + "'";
    return "";
}

// Assembles every warrior of ParaHill and reports each one that differs from its
// reference form.
void CheckHill(const std::string& ParaHill, bool ParaIcws88) {
    const fs::path expected_file = CorpusFolder / (ParaHill + ".expected");
    if (!fs::exists(expected_file))
        GTEST_SKIP() << "no corpus at " << CorpusFolder;
    const std::vector<std::string> lines = SplitLines(ReadBytes(expected_file));
    ASSERT_FALSE(lines.empty());
    TAssemblerSettings settings = ParseSettings(lines[0]);
    settings.mIcws88 = ParaIcws88;
    const std::vector<TExpectedWarrior> warriors = ParseExpected(lines);
    ASSERT_FALSE(warriors.empty());
    const char* only = std::getenv("QUORVANE_CONFORMANCE_ONLY");

    std::size_t checked = 0;
    std::size_t passed = 0;
    for (const TExpectedWarrior& warrior : warriors) {
        if (only != nullptr && warrior.mFile != only)
            continue;
        ++checked;
        const TRedcodeAssembly assembly =
            AssembleRedcode(ReadBytes(CorpusFolder / ParaHill / warrior.mFile), settings);
        const std::string difference = FirstDifference(warrior, assembly);
        if (difference.empty())
            ++passed;
        else
            ADD_FAILURE() << ParaHill << "/" << warrior.mFile << ": " << difference;
    }
    std::cout << "[ CONFORMS ] " << ParaHill << (ParaIcws88 ? " under '88 rules" : "") << ": "
              << passed << "/" << checked << '\n';
}

class Conformance : public testing::TestWithParam<const char*> {};

TEST_P(Conformance, EveryWarriorOfTheHillAssemblesToItsReferenceForm) {
    CheckHill(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Hills, Conformance, testing::Values("94nop", "88", "tiny", "nano", "94x"));

// The '88 hill's warriors were accepted there under '88 rules, so the '88 rules must
// accept every one of them, and assemble it to the same form.
TEST(ConformanceIcws88, EveryWarriorOfThe88HillHoldsToTheRules) {
    CheckHill("88", true);
}

} // namespace
