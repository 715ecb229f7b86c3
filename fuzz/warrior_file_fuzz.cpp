// Feeds arbitrary bytes to the binary warrior file reader. Besides crashes and
// unbounded allocations it checks that a successful load leaves a consistent warrior
// that saves and loads back unchanged, and that a reused warrior stays consistent
// after a failed load.

#include "authoring/unit_TRedcodeWarrior_version_001.h"
#include "core/unit_TByteStream_version_001.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Require(bool ParaCondition) {
    if (!ParaCondition)
        std::abort();
}

bool Consistent(const TRedcodeWarrior& ParaWarrior) {
    return ParaWarrior.Size() >= 0 &&
           ParaWarrior.Instructions().size() == static_cast<std::size_t>(ParaWarrior.Size());
}

void RequireRoundTrip(const TRedcodeWarrior& ParaWarrior) {
    TMemoryStream saved;
    Require(ParaWarrior.SaveToStream(saved));
    Require(saved.SetPosition(0));
    TRedcodeWarrior copy;
    Require(copy.LoadFromStream(saved));
    Require(saved.Position() == saved.Size());
    Require(copy.Name() == ParaWarrior.Name());
    Require(copy.Author() == ParaWarrior.Author());
    Require(copy.InstructionStart() == ParaWarrior.InstructionStart());
    Require(copy.Instructions() == ParaWarrior.Instructions());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* ParaData, std::size_t ParaSize) {
    const std::vector<std::uint8_t> bytes(ParaData, ParaData + ParaSize);

    TMemoryStream stream(bytes);
    TRedcodeWarrior warrior;
    const bool loaded = warrior.LoadFromStream(stream);
    Require(Consistent(warrior));
    Require(stream.Position() <= stream.Size());
    if (loaded)
        RequireRoundTrip(warrior);

    // The driver reloads one warrior again and again; a load over an earlier one
    // must leave it just as consistent.
    TRedcodeWarrior reused;
    reused.SetName("Old");
    reused.SetSize(3);
    TMemoryStream again(bytes);
    if (reused.LoadFromStream(again))
        RequireRoundTrip(reused);
    Require(Consistent(reused));
    return 0;
}
