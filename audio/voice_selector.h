#pragma once

#include "audio/warrior_voice.h"

#include <cstddef>

// "Max Sounds": at most that many voices are heard at once, the most active
// ones. A voice that is heard keeps its place until another is clearly more
// active, so that two warriors of about the same activity do not take turns
// many times a second.
class TVoiceSelector {
public:
    // How much more active a voice must be to take the place of one heard.
    static constexpr double Hysteresis = 1.25;
    static constexpr double HysteresisMargin = 0.02;

    // Marks at most ParaMaxSounds of the first ParaCount voices heard (all of
    // them when ParaMaxSounds is 0 or more than ParaCount) and the rest not.
    // Returns how many are heard.
    static std::size_t Select(TWarriorVoice* ParaVoices, std::size_t ParaCount,
                              std::size_t ParaMaxSounds);
};
