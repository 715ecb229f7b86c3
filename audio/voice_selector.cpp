#include "audio/voice_selector.h"

namespace {

// The most active voice of the given hearing state, or ParaCount for none.
std::size_t FindVoice(const TWarriorVoice* ParaVoices, std::size_t ParaCount, bool ParaHeard,
                      bool ParaMostActive) {
    std::size_t found = ParaCount;
    for (std::size_t index = 0; index < ParaCount; ++index) {
        if (ParaVoices[index].Heard() != ParaHeard) {
            continue;
        }
        // Ties favour the earlier places: the most active is the first of
        // equals, the least active the last.
        const bool better =
            found == ParaCount ||
            (ParaMostActive ? ParaVoices[index].Activity() > ParaVoices[found].Activity()
                            : ParaVoices[index].Activity() <= ParaVoices[found].Activity());
        if (better) {
            found = index;
        }
    }
    return found;
}

} // namespace

std::size_t TVoiceSelector::Select(TWarriorVoice* ParaVoices, std::size_t ParaCount,
                                   std::size_t ParaMaxSounds) {
    const std::size_t wanted =
        (ParaMaxSounds == 0 || ParaMaxSounds > ParaCount) ? ParaCount : ParaMaxSounds;
    std::size_t heard = 0;
    for (std::size_t index = 0; index < ParaCount; ++index) {
        heard += ParaVoices[index].Heard() ? 1 : 0;
    }
    while (heard > wanted) {
        ParaVoices[FindVoice(ParaVoices, ParaCount, true, false)].SetHeard(false);
        --heard;
    }
    while (heard < wanted) {
        ParaVoices[FindVoice(ParaVoices, ParaCount, false, true)].SetHeard(true);
        ++heard;
    }
    // Swap the weakest heard for the strongest unheard while that is clearly better.
    for (std::size_t swaps = 0; swaps < ParaCount; ++swaps) {
        const std::size_t strongest = FindVoice(ParaVoices, ParaCount, false, true);
        const std::size_t weakest = FindVoice(ParaVoices, ParaCount, true, false);
        if (strongest == ParaCount || weakest == ParaCount ||
            ParaVoices[strongest].Activity() <=
                ParaVoices[weakest].Activity() * Hysteresis + HysteresisMargin) {
            break;
        }
        ParaVoices[strongest].SetHeard(true);
        ParaVoices[weakest].SetHeard(false);
    }
    return heard;
}
