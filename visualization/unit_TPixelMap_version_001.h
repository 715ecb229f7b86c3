#pragma once

// An off-screen image of 32-bit pixels in plain memory, with the few drawing
// primitives the core visualizer needs. The window control that shows it lives
// with the windows; this unit knows nothing of any toolkit.

#include <cstdint>
#include <vector>

// A colour as the windows exchange it: red in the low byte, then green, then
// blue, then a byte that is carried along. A TPixel read as one word is exactly
// this value, so colours pass between the two unchanged.
using TColor = std::uint32_t;

// Four bytes in memory order red, green, blue, alpha. Value() reads them as the
// little-endian word mRed + 256 * mGreen + 65536 * mBlue + 16777216 * mAlpha.
struct TPixel {
    std::uint8_t mRed = 0;
    std::uint8_t mGreen = 0;
    std::uint8_t mBlue = 0;
    std::uint8_t mAlpha = 0;

    static constexpr TPixel FromValue(std::uint32_t ParaValue) {
        return TPixel{static_cast<std::uint8_t>(ParaValue & 0xFFu),
                      static_cast<std::uint8_t>((ParaValue >> 8) & 0xFFu),
                      static_cast<std::uint8_t>((ParaValue >> 16) & 0xFFu),
                      static_cast<std::uint8_t>((ParaValue >> 24) & 0xFFu)};
    }
    constexpr std::uint32_t Value() const {
        return static_cast<std::uint32_t>(mRed) | (static_cast<std::uint32_t>(mGreen) << 8) |
               (static_cast<std::uint32_t>(mBlue) << 16) |
               (static_cast<std::uint32_t>(mAlpha) << 24);
    }
    friend constexpr bool operator==(const TPixel&, const TPixel&) = default;
};
static_assert(sizeof(TPixel) == 4, "a pixel is one 32-bit word");

using PPixel = TPixel*;

// Pixels row after row, row 0 at the top; pixel (X, Y) is element X + Y * Width.
//
// The primitives clip: a pixel outside the map is skipped rather than written, so
// a caller that miscomputes a coordinate draws less instead of corrupting memory.
class TPixelMap {
public:
    TPixelMap() = default;

    std::int32_t Width() const { return mWidth; }
    std::int32_t Height() const { return mHeight; }
    std::int32_t Area() const { return mArea; }
    // Resizing keeps the old pixels at their old array positions (they are not
    // re-laid out to the new row length) and fills new ones with zero; callers
    // redraw after a resize. A negative size is taken as 0; a map of more than
    // 2^31 - 1 pixels is refused with std::length_error.
    void SetWidth(std::int32_t ParaWidth);
    void SetHeight(std::int32_t ParaHeight);

    // Address of pixel 0; null while the map holds no pixels.
    TPixel* Memory() { return mPixel.empty() ? nullptr : mPixel.data(); }
    const TPixel* Memory() const { return mPixel.empty() ? nullptr : mPixel.data(); }

    void PutPixel(std::int32_t ParaX, std::int32_t ParaY, TPixel ParaColor);
    // Both corners included, given in either order.
    void FilledBox(std::int32_t ParaX1, std::int32_t ParaY1, std::int32_t ParaX2,
                   std::int32_t ParaY2, TPixel ParaColor);
    // A line at exactly 45 degrees (or a single point), both ends included; any
    // other pair of ends draws nothing.
    void DiagonalLine(std::int32_t ParaX1, std::int32_t ParaY1, std::int32_t ParaX2,
                      std::int32_t ParaY2, TPixel ParaColor);
    void HorizontalLine(std::int32_t ParaX1, std::int32_t ParaX2, std::int32_t ParaY,
                        TPixel ParaColor);
    void VerticalLine(std::int32_t ParaX, std::int32_t ParaY1, std::int32_t ParaY2,
                      TPixel ParaColor);

    // The pixel at (ParaX, ParaY); the caller keeps the point inside the map.
    TPixel PixelAt(std::int32_t ParaX, std::int32_t ParaY) const {
        return mPixel[static_cast<std::size_t>(ParaX + ParaY * mWidth)];
    }

protected:
    // Unchecked element access for drawing code that has already clipped.
    PPixel GetLixel(std::int32_t ParaIndex) { return &mPixel[static_cast<std::size_t>(ParaIndex)]; }
    PPixel GetPixel(std::int32_t ParaX, std::int32_t ParaY) {
        return GetLixel(ParaX + ParaY * mWidth);
    }
    // The top-left pixel is the transparency key.
    bool GetIsTransparent(std::int32_t ParaX, std::int32_t ParaY) {
        return GetPixel(ParaX, ParaY)->Value() == GetLixel(0)->Value();
    }

private:
    bool Contains(std::int32_t ParaX, std::int32_t ParaY) const {
        return ParaX >= 0 && ParaY >= 0 && ParaX < mWidth && ParaY < mHeight;
    }
    void Resize();

    std::vector<TPixel> mPixel;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mArea = 0;
};
