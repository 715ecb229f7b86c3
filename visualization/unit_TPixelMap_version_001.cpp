#include "visualization/unit_TPixelMap_version_001.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

void TPixelMap::SetWidth(std::int32_t ParaWidth) {
    mWidth = std::max<std::int32_t>(ParaWidth, 0);
    Resize();
}

void TPixelMap::SetHeight(std::int32_t ParaHeight) {
    mHeight = std::max<std::int32_t>(ParaHeight, 0);
    Resize();
}

void TPixelMap::Resize() {
    const std::int64_t area = std::int64_t{mWidth} * mHeight;
    if (area > std::numeric_limits<std::int32_t>::max())
        throw std::length_error("TPixelMap: the map would hold more pixels than it can count");
    mArea = static_cast<std::int32_t>(area);
    mPixel.resize(static_cast<std::size_t>(mArea));
}

void TPixelMap::PutPixel(std::int32_t ParaX, std::int32_t ParaY, TPixel ParaColor) {
    if (Contains(ParaX, ParaY))
        *GetPixel(ParaX, ParaY) = ParaColor;
}

void TPixelMap::FilledBox(std::int32_t ParaX1, std::int32_t ParaY1, std::int32_t ParaX2,
                          std::int32_t ParaY2, TPixel ParaColor) {
    if (ParaX2 < ParaX1)
        std::swap(ParaX1, ParaX2);
    if (ParaY2 < ParaY1)
        std::swap(ParaY1, ParaY2);
    const std::int32_t left = std::max<std::int32_t>(ParaX1, 0);
    const std::int32_t right = std::min<std::int32_t>(ParaX2, mWidth - 1);
    const std::int32_t top = std::max<std::int32_t>(ParaY1, 0);
    const std::int32_t bottom = std::min<std::int32_t>(ParaY2, mHeight - 1);
    if (left > right)
        return;
    for (std::int32_t y = top; y <= bottom; ++y) {
        PPixel row = GetPixel(left, y);
        std::fill(row, row + (right - left + 1), ParaColor);
    }
}

void TPixelMap::DiagonalLine(std::int32_t ParaX1, std::int32_t ParaY1, std::int32_t ParaX2,
                             std::int32_t ParaY2, TPixel ParaColor) {
    const std::int32_t stepX = (ParaX2 > ParaX1) - (ParaX2 < ParaX1);
    const std::int32_t stepY = (ParaY2 > ParaY1) - (ParaY2 < ParaY1);
    const std::int64_t countX = std::llabs(std::int64_t{ParaX2} - ParaX1) + 1;
    const std::int64_t countY = std::llabs(std::int64_t{ParaY2} - ParaY1) + 1;
    if (countX != countY)
        return;
    for (std::int64_t i = 0; i < countX; ++i)
        PutPixel(static_cast<std::int32_t>(ParaX1 + i * stepX),
                 static_cast<std::int32_t>(ParaY1 + i * stepY), ParaColor);
}

void TPixelMap::HorizontalLine(std::int32_t ParaX1, std::int32_t ParaX2, std::int32_t ParaY,
                               TPixel ParaColor) {
    FilledBox(ParaX1, ParaY, ParaX2, ParaY, ParaColor);
}

void TPixelMap::VerticalLine(std::int32_t ParaX, std::int32_t ParaY1, std::int32_t ParaY2,
                             TPixel ParaColor) {
    FilledBox(ParaX, ParaY1, ParaX, ParaY2, ParaColor);
}
