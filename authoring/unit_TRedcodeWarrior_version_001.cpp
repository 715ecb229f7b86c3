#include "authoring/unit_TRedcodeWarrior_version_001.h"

#include "core/unit_TByteStream_version_001.h"

#include <cstring>
#include <utility>

namespace {

// Reads a length-prefixed text. A length of zero or below reads nothing and leaves
// ParaText alone; that is how a file says "no name" without erasing an older one.
bool ReadText(TByteStream& ParaStream, std::string& ParaText) {
    std::int16_t length = 0;
    if (!ReadLittleEndian(ParaStream, length))
        return false;
    if (length <= 0)
        return true;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (ParaStream.Read(bytes.data(), bytes.size()) != bytes.size())
        return false;
    ParaText = std::move(bytes);
    return true;
}

bool WriteText(TByteStream& ParaStream, const std::string& ParaText) {
    if (ParaText.size() > TRedcodeWarrior::MaxTextLength)
        return false;
    if (!WriteLittleEndian(ParaStream, static_cast<std::int16_t>(ParaText.size())))
        return false;
    return ParaStream.Write(ParaText.data(), ParaText.size()) == ParaText.size();
}

std::uint64_t BytesLeft(const TByteStream& ParaStream) {
    const std::uint64_t size = ParaStream.Size();
    const std::uint64_t position = ParaStream.Position();
    return size > position ? size - position : 0;
}

// A count the rest of the stream can actually hold. Checking it before the resize
// keeps a damaged or hostile file from asking for gigabytes it does not contain.
bool CountFitsStream(std::int32_t ParaCount, const TByteStream& ParaStream) {
    if (ParaCount < 0)
        return false;
    return static_cast<std::uint64_t>(ParaCount) <=
           BytesLeft(ParaStream) / TRedcodeInstruction::RecordSize;
}

// What announces the PIN after the last instruction.
constexpr char PinMark[4] = {'P', 'I', 'N', '\0'};

// The PIN after the last instruction, when the file has one; a file that ends there,
// or goes on with anything else, has none, and what follows is left unread.
std::optional<std::int32_t> ReadPin(TByteStream& ParaStream) {
    if (BytesLeft(ParaStream) < sizeof(PinMark) + sizeof(std::int32_t))
        return std::nullopt;
    const std::uint64_t start = ParaStream.Position();
    char mark[sizeof(PinMark)] = {};
    std::int32_t pin = 0;
    if (ParaStream.Read(mark, sizeof(mark)) != sizeof(mark) ||
        std::memcmp(mark, PinMark, sizeof(mark)) != 0 || !ReadLittleEndian(ParaStream, pin)) {
        ParaStream.SetPosition(start);
        return std::nullopt;
    }
    return pin;
}

} // namespace

void TRedcodeWarrior::SetSize(std::int32_t ParaSize) {
    if (ParaSize < 0)
        return;
    mInstruction.resize(static_cast<std::size_t>(ParaSize));
    mSize = ParaSize;
}

PRedcodeInstruction TRedcodeWarrior::GetInstructionPointer(std::int32_t ParaIndex) {
    if (ParaIndex < 0 || ParaIndex >= mSize)
        return nullptr;
    return &mInstruction[static_cast<std::size_t>(ParaIndex)];
}

const TRedcodeInstruction* TRedcodeWarrior::GetInstructionPointer(std::int32_t ParaIndex) const {
    if (ParaIndex < 0 || ParaIndex >= mSize)
        return nullptr;
    return &mInstruction[static_cast<std::size_t>(ParaIndex)];
}

bool TRedcodeWarrior::LoadFromStream(TByteStream& ParaStream) {
    if (!ReadText(ParaStream, mName) || !ReadText(ParaStream, mAuthor))
        return false;
    std::int32_t start = 0;
    if (!ReadLittleEndian(ParaStream, start))
        return false;
    // The file has room for 32 bits, the warrior keeps the low 16 as a signed number.
    mInstructionStart = static_cast<std::int16_t>(static_cast<std::uint16_t>(start & 0xFFFF));
    std::int32_t count = 0;
    if (!ReadLittleEndian(ParaStream, count) || !CountFitsStream(count, ParaStream))
        return false;
    SetSize(count);
    for (TRedcodeInstruction& instruction : mInstruction) {
        if (!instruction.LoadFromStream(ParaStream))
            return false;
    }
    mPSpacePin = ReadPin(ParaStream);
    return true;
}

bool TRedcodeWarrior::SaveToStream(TByteStream& ParaStream) const {
    if (!WriteText(ParaStream, mName) || !WriteText(ParaStream, mAuthor))
        return false;
    if (!WriteLittleEndian(ParaStream, static_cast<std::int32_t>(mInstructionStart)) ||
        !WriteLittleEndian(ParaStream, mSize))
        return false;
    for (const TRedcodeInstruction& instruction : mInstruction) {
        if (!instruction.SaveToStream(ParaStream))
            return false;
    }
    if (mPSpacePin) {
        return ParaStream.Write(PinMark, sizeof(PinMark)) == sizeof(PinMark) &&
               WriteLittleEndian(ParaStream, *mPSpacePin);
    }
    return true;
}

bool TRedcodeWarrior::LoadFromFile(const std::string& ParaFileName) {
    TFileStream stream(ParaFileName, TFileStream::fsm_read);
    return stream.IsOpen() && LoadFromStream(stream);
}

bool TRedcodeWarrior::SaveToFile(const std::string& ParaFileName) const {
    TFileStream stream(ParaFileName, TFileStream::fsm_create);
    return stream.IsOpen() && SaveToStream(stream) && stream.Flush();
}
