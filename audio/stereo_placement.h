#pragma once

#include <cstddef>

// Left and right gains of one voice.
struct TStereoGains {
    double mLeft = 1.0;
    double mRight = 1.0;
};

// Where each warrior stands in the stereo field: the warriors of a battle
// spread evenly from left to right in the order of the battle (a lone warrior
// in the middle), the spread scaled by the width ("Panorama": 0 mono, 1 from
// the far left to the far right). The equal-power law keeps a voice equally
// loud wherever it stands: left squared plus right squared is always 1.
class TStereoPlacement {
public:
    // -1 (left) to 1 (right) for place ParaSlot of ParaCount at ParaWidth.
    static double Position(std::size_t ParaSlot, std::size_t ParaCount, double ParaWidth);
    // The gains for a position of -1 to 1.
    static TStereoGains Gains(double ParaPosition);
};
