/*
 * Turns a battle run (settings, seed, fixed position, first-round starts, roster), a list of
 * numbered works and a list of numbered results into bytes for another process, and back.
 * TWireWriter writes little-endian fields, 64-bit counts and length-prefixed text. TWireReader
 * reads the same layout and stays failed after the first missing or out-of-range field. Each
 * Encode must write exactly the fields its Decode reads, in the same order and widths. Decoders
 * build into locals, refuse trailing bytes and change their outputs only on success; otherwise
 * ParaError gets a damaged message.
 */
#include "battle/battle_wire.h"

#include "core/unit_TByteStream_version_001.h"

#include <algorithm>
#include <type_traits>

namespace {

// Appends fields to an in-memory stream. A bool is written as one byte, 0 or 1, because the
// language does not fix its width.
class TWireWriter {
public:
    template <typename T> void Put(T ParaValue) {
        if constexpr (std::is_same_v<T, bool>)
            WriteLittleEndian(mStream, static_cast<std::uint8_t>(ParaValue ? 1 : 0));
        else
            WriteLittleEndian(mStream, ParaValue);
    }
    // Counts always go out as 64 bits, so both ends agree whatever size_t is on either side.
    void PutCount(std::size_t ParaCount) { Put(static_cast<std::uint64_t>(ParaCount)); }
    // Text is its byte count followed by its bytes, with no terminator, so any bytes, zeros
    // included, survive.
    void PutText(const std::string& ParaText) {
        PutCount(ParaText.size());
        mStream.Write(ParaText.data(), ParaText.size());
    }
    TByteStream& Stream() { return mStream; }
    TWireBytes Bytes() const { return mStream.Bytes(); }

private:
    TMemoryStream mStream;
};

// Reads until the first field that is missing or out of range; after that every
// read fails and Fine() is false.
class TWireReader {
public:
    explicit TWireReader(const TWireBytes& ParaBytes) : mStream(ParaBytes) {}

    // mFine is tested first, so once a read has failed no further bytes are consumed. A bool byte
    // other than 0 or 1 fails like a missing one.
    template <typename T> bool Get(T& ParaValue) {
        if constexpr (std::is_same_v<T, bool>) {
            std::uint8_t value = 0;
            mFine = mFine && ReadLittleEndian(mStream, value) && value <= 1;
            ParaValue = value == 1;
        } else {
            mFine = mFine && ReadLittleEndian(mStream, ParaValue);
        }
        return mFine;
    }
    // A count of things at least ParaLeastBytes long each: refused when the bytes
    // left cannot hold them.
    bool GetCount(std::size_t& ParaCount, std::uint64_t ParaLeastBytes) {
        std::uint64_t count = 0;
        // Reading the count itself can fail too. Dividing the bytes left by the least size bounds
        // the count before anything is sized by it: with 100 bytes left and 24 bytes each, counts
        // up to 4 are accepted. The max with 1 keeps the divisor above zero.
        mFine = Get(count) && count <= Left() / std::max<std::uint64_t>(ParaLeastBytes, 1);
        ParaCount = mFine ? static_cast<std::size_t>(count) : 0;
        return mFine;
    }
    bool GetText(std::string& ParaText) {
        std::size_t length = 0;
        if (!GetCount(length, 1))
            return false;
        ParaText.resize(length);
        // The length was already bounded by the bytes left; a short read still fails the reader.
        mFine = mStream.Read(ParaText.data(), length) == length;
        return mFine;
    }
    // Lets a caller fail the reader on a check of its own. It returns false so the caller can
    // return it directly.
    bool Fail() {
        mFine = false;
        return false;
    }
    TByteStream& Stream() { return mStream; }
    bool Fine() const { return mFine; }
    // Bytes left over after the last field count as damage, just as missing ones do.
    bool AllRead() const { return mFine && mStream.Position() == mStream.Size(); }

private:
    std::uint64_t Left() const { return mStream.Size() - mStream.Position(); }

    TMemoryStream mStream;
    bool mFine = true;
};

// Returns false so that a decoder can return it directly. Only the first damaged part is reported.
bool Damaged(const char* ParaWhat, std::string& ParaError) {
    ParaError = std::string("a message of another process is damaged: ") + ParaWhat;
    return false;
}

// Layout: start, instruction count, each instruction's record, pin flag, pin. The pin is written
// even when absent, as 0, so every warrior has the same tail.
void PutWarrior(TWireWriter& ParaWriter, const TLoadedWarrior& ParaWarrior) {
    const TRedcodeWarrior& warrior = ParaWarrior.mWarrior;
    ParaWriter.Put(warrior.InstructionStart());
    ParaWriter.PutCount(warrior.Instructions().size());
    for (const TRedcodeInstruction& instruction : warrior.Instructions())
        instruction.SaveToStream(ParaWriter.Stream());
    ParaWriter.Put(ParaWarrior.mPin.has_value());
    ParaWriter.Put(ParaWarrior.mPin.value_or(0));
}

bool GetWarrior(TWireReader& ParaReader, TLoadedWarrior& ParaWarrior) {
    std::int16_t start = 0;
    std::size_t size = 0;
    // The count is bounded at RecordSize bytes per instruction before SetSize allocates for it.
    if (!ParaReader.Get(start) || !ParaReader.GetCount(size, TRedcodeInstruction::RecordSize))
        return false;
    TRedcodeWarrior& warrior = ParaWarrior.mWarrior;
    warrior.SetSize(static_cast<std::int32_t>(size));
    warrior.SetInstructionStart(start);
    // Records are read straight from the reader's stream, so a failing one must call Fail for the
    // reader's state to reflect it.
    for (std::int32_t i = 0; i < warrior.Size(); ++i)
        if (!warrior.GetInstructionPointer(i)->LoadFromStream(ParaReader.Stream()))
            return ParaReader.Fail();
    bool pinned = false;
    std::int32_t pin = 0;
    if (!ParaReader.Get(pinned) || !ParaReader.Get(pin))
        return false;
    // The 0 written for an absent pin is dropped here.
    ParaWarrior.mPin = pinned ? std::optional(pin) : std::nullopt;
    return true;
}

// The field order here must match GetResult's reads exactly.
void PutResult(TWireWriter& ParaWriter, const TBattleWorkResult& ParaResult) {
    ParaWriter.PutText(ParaResult.mError);
    ParaWriter.Put(ParaResult.mStatistics.mRounds);
    ParaWriter.Put(ParaResult.mStatistics.mCycles);
    ParaWriter.Put(ParaResult.mStatistics.mInstructions);
    ParaWriter.Put(ParaResult.mPSpaceRead);
    ParaWriter.PutCount(ParaResult.mWarriors.size());
    for (const TBattleTally& tally : ParaResult.mWarriors) {
        ParaWriter.Put(tally.mPoints);
        ParaWriter.Put(tally.mWins);
        ParaWriter.Put(tally.mTies);
    }
}

bool GetResult(TWireReader& ParaReader, TBattleWorkResult& ParaResult) {
    std::size_t warriors = 0;
    // Each tally needs at least 24 bytes, which bounds the warrior count before the resize.
    if (!ParaReader.GetText(ParaResult.mError) || !ParaReader.Get(ParaResult.mStatistics.mRounds) ||
        !ParaReader.Get(ParaResult.mStatistics.mCycles) ||
        !ParaReader.Get(ParaResult.mStatistics.mInstructions) ||
        !ParaReader.Get(ParaResult.mPSpaceRead) || !ParaReader.GetCount(warriors, 24))
        return false;
    ParaResult.mWarriors.resize(warriors);
    for (TBattleTally& tally : ParaResult.mWarriors)
        if (!ParaReader.Get(tally.mPoints) || !ParaReader.Get(tally.mWins) ||
            !ParaReader.Get(tally.mTies))
            return false;
    return true;
}

} // namespace

// The layout matches DecodeBattleRun: settings, seed, fixed-position flag and value, first-round
// starts, then the roster. An absent fixed position is written as 0, as the pin is.
TWireBytes EncodeBattleRun(const TBattleSetup& ParaSetup,
                           std::span<const TLoadedWarrior> ParaRoster) {
    TWireWriter writer;
    ParaSetup.mSettings.SaveToStream(writer.Stream());
    writer.Put(ParaSetup.mSeed);
    writer.Put(ParaSetup.mFixedPosition.has_value());
    writer.Put(ParaSetup.mFixedPosition.value_or(0));
    writer.PutCount(ParaSetup.mFirstRoundStarts.size());
    for (const std::int32_t start : ParaSetup.mFirstRoundStarts)
        writer.Put(start);
    writer.PutCount(ParaRoster.size());
    for (const TLoadedWarrior& warrior : ParaRoster)
        PutWarrior(writer, warrior);
    return writer.Bytes();
}

bool DecodeBattleRun(const TWireBytes& ParaBytes, TBattleSetup& ParaSetup,
                     std::vector<TLoadedWarrior>& ParaRoster, std::string& ParaError) {
    // Decoding goes into locals. ParaSetup and ParaRoster are assigned only after every byte is
    // read, so on failure they are left as they were.
    TWireReader reader(ParaBytes);
    TBattleSetup setup;
    bool fixed = false;
    std::int64_t position = 0;
    std::size_t starts = 0;
    if (!setup.mSettings.LoadFromStream(reader.Stream()) || !reader.Get(setup.mSeed) ||
        !reader.Get(fixed) || !reader.Get(position) || !reader.GetCount(starts, 4))
        return Damaged("the settings of the run", ParaError);
    setup.mFixedPosition = fixed ? std::optional(position) : std::nullopt;
    setup.mFirstRoundStarts.resize(starts);
    // Return values are not checked here: a failed read latches the reader, and the next GetCount
    // reports it.
    for (std::int32_t& start : setup.mFirstRoundStarts)
        reader.Get(start);
    std::size_t warriors = 0;
    // A warrior is at least its start, count and PIN: 15 bytes.
    if (!reader.GetCount(warriors, 15))
        return Damaged("the roster of the run", ParaError);
    // The count was bounded at 15 bytes per warrior before the vector is sized.
    std::vector<TLoadedWarrior> roster(warriors);
    for (TLoadedWarrior& warrior : roster)
        if (!GetWarrior(reader, warrior))
            return Damaged("a warrior of the roster", ParaError);
    if (!reader.AllRead())
        return Damaged("the run", ParaError);
    ParaSetup = std::move(setup);
    ParaRoster = std::move(roster);
    return true;
}

// Each work is written as its number, its warrior indices, stream, first round and rounds, in the
// order DecodeWorks reads them.
TWireBytes EncodeWorks(const std::vector<TNumberedWork>& ParaWorks) {
    TWireWriter writer;
    writer.PutCount(ParaWorks.size());
    for (const auto& [index, work] : ParaWorks) {
        writer.PutCount(index);
        writer.PutCount(work.mWarriors.size());
        for (const std::uint32_t warrior : work.mWarriors)
            writer.Put(warrior);
        writer.Put(work.mStream);
        writer.Put(work.mFirstRound);
        writer.Put(work.mRounds);
    }
    return writer.Bytes();
}

bool DecodeWorks(const TWireBytes& ParaBytes, std::size_t ParaRosterSize,
                 std::vector<TNumberedWork>& ParaWorks, std::string& ParaError) {
    TWireReader reader(ParaBytes);
    std::size_t count = 0;
    // A work is at least its number, warrior count, stream and stretch: 32 bytes.
    if (!reader.GetCount(count, 32))
        return Damaged("a list of works", ParaError);
    std::vector<TNumberedWork> works(count);
    for (auto& [index, work] : works) {
        std::uint64_t number = 0;
        std::size_t warriors = 0;
        if (!reader.Get(number) || !reader.GetCount(warriors, 4))
            return Damaged("a work", ParaError);
        index = static_cast<std::size_t>(number);
        work.mWarriors.resize(warriors);
        // An index is checked against the roster only when its read succeeded. A failed read
        // leaves the reader failed, so the later reads fail and AllRead reports it.
        for (std::uint32_t& warrior : work.mWarriors)
            if (reader.Get(warrior) && warrior >= ParaRosterSize)
                return Damaged("a work names a warrior beyond the roster", ParaError);
        reader.Get(work.mStream);
        reader.Get(work.mFirstRound);
        reader.Get(work.mRounds);
        // This check runs only when the reads succeeded; a failure is reported at AllRead instead.
        if (reader.Fine() && (work.mFirstRound < 0 || work.mRounds < 0))
            return Damaged("a work has a negative stretch of rounds", ParaError);
    }
    if (!reader.AllRead())
        return Damaged("a list of works", ParaError);
    ParaWorks = std::move(works);
    return true;
}

// A result without a value is written as its number and a false flag, with no body.
TWireBytes EncodeResults(const std::vector<TNumberedResult>& ParaResults) {
    TWireWriter writer;
    writer.PutCount(ParaResults.size());
    for (const auto& [index, result] : ParaResults) {
        writer.PutCount(index);
        writer.Put(result.has_value());
        if (result)
            PutResult(writer, *result);
    }
    return writer.Bytes();
}

bool DecodeResults(const TWireBytes& ParaBytes, std::vector<TNumberedResult>& ParaResults,
                   std::string& ParaError) {
    TWireReader reader(ParaBytes);
    std::size_t count = 0;
    // A result is at least its number and whether it ended: 9 bytes.
    if (!reader.GetCount(count, 9))
        return Damaged("a list of results", ParaError);
    std::vector<TNumberedResult> results(count);
    for (auto& [index, result] : results) {
        std::uint64_t number = 0;
        bool ended = false;
        if (!reader.Get(number) || !reader.Get(ended))
            return Damaged("a result", ParaError);
        index = static_cast<std::size_t>(number);
        // emplace default-constructs the result in place for GetResult to fill; results that did
        // not end stay empty.
        if (ended && !GetResult(reader, result.emplace()))
            return Damaged("a result", ParaError);
    }
    if (!reader.AllRead())
        return Damaged("a list of results", ParaError);
    ParaResults = std::move(results);
    return true;
}
