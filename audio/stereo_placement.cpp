/*
 * Places warriors evenly across the stereo field and gives their equal-power gains.
 */
#include "audio/stereo_placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double TStereoPlacement::Position(std::size_t ParaSlot, std::size_t ParaCount, double ParaWidth) {
    if (ParaCount < 2) {
        return 0.0;
    }
    // Three warriors at full width stand at -1, 0 and 1; a slot past the count is placed as the
    // last.
    const double spread = -1.0 + 2.0 * static_cast<double>(std::min(ParaSlot, ParaCount - 1)) /
                                     static_cast<double>(ParaCount - 1);
    return spread * std::clamp(ParaWidth, 0.0, 1.0);
}

TStereoGains TStereoPlacement::Gains(double ParaPosition) {
    // Position -1 gives angle 0 and gains (1, 0); position 0 gives pi/4, both about 0.707.
    const double angle = (std::clamp(ParaPosition, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
    return {std::cos(angle), std::sin(angle)};
}
