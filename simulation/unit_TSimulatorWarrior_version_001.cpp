#include "simulation/unit_TSimulatorWarrior_version_001.h"

#include <algorithm>

namespace {

std::size_t Length(std::int32_t ParaValue) {
    return static_cast<std::size_t>(std::max<std::int32_t>(ParaValue, 0));
}

} // namespace

void TSimulatorWarrior::SetSize(std::int32_t ParaValue) {
    if (Length(ParaValue) != mInstruction.size())
        mInstruction.resize(Length(ParaValue), Tinstruction{0, 0, 0});
}

void TSimulatorWarrior::SetPSpaceSize(std::int32_t ParaValue) {
    if (Length(ParaValue) != mPSpace.size())
        mPSpace.resize(Length(ParaValue), 0);
}

void TSimulatorWarrior::SetAudioSignalSize(std::int32_t ParaValue) {
    if (Length(ParaValue) != mAudioSignal.size())
        mAudioSignal.resize(Length(ParaValue), 0.0);
}

void TSimulatorWarrior::ClearPSpace() {
    std::fill(mPSpace.begin(), mPSpace.end(), 0);
}

void TSimulatorWarrior::ClearAudioSignals() {
    std::fill(mAudioSignal.begin(), mAudioSignal.end(), 0.0);
}
