#include "visualization/unit_TSimulatorCoreViewer_version_001.h"

#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

// The widest line of a standard core; it fixes the listing's width.
const char* const MeasuringText = " 7999 DAT.AB $7999, $7999 ";
constexpr TColor SilverColor = 0xC0C0C0;
constexpr TColor InstructionPointerColor = 0x0000FF; // red
constexpr TColor TextBoxColor = 0x000000;
// The next step's line: white on navy. Its cell is always an instruction pointer, so
// the red it would otherwise take says nothing more, and red on navy reads poorly.
constexpr TColor NextStepBoxColor = 0x800000;
constexpr TColor NextStepTextColor = 0xFFFFFF;
constexpr TColor ExecutedBreakpointColor = 0x2828FF; // red
constexpr TColor WrittenBreakpointColor = 0x00A5FF;  // orange
constexpr TColor PointerTagColor = 0xFFFFFF;
const char* const WidestPointerTag = "AB";
constexpr std::uint8_t NoWarrior = 255;

// Smallest digit count d with 10^d >= ParaCoreSize, at least 1 so that an index
// never prints as nothing.
int DigitCountFor(std::int32_t ParaCoreSize) {
    int digits = 0;
    for (std::int64_t power = 1; power < ParaCoreSize; power *= 10) {
        ++digits;
    }
    return std::max(digits, 1);
}

} // namespace

QFont CoreViewerFont() {
    QFont font;
    if (QFontDatabase::families().contains(QStringLiteral("Courier New"))) {
        font = QFont(QStringLiteral("Courier New"));
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    font.setPointSize(8);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

QColor ColorFromTColor(TColor ParaColor) {
    return QColor(static_cast<int>(ParaColor & 0xFFu), static_cast<int>((ParaColor >> 8) & 0xFFu),
                  static_cast<int>((ParaColor >> 16) & 0xFFu));
}

TSimulatorCoreViewer::TSimulatorCoreViewer() : mFont(CoreViewerFont()) {
    Measure();
}

void TSimulatorCoreViewer::SetCoreSize(std::int32_t ParaCoreSize) {
    if (ParaCoreSize < 0) {
        return;
    }
    mCoreSize = ParaCoreSize;
    mDigitCount = DigitCountFor(ParaCoreSize);
    mCellIndexPrecisionSpecifierString = QStringLiteral("%.%1d").arg(mDigitCount);
    Measure();
}

void TSimulatorCoreViewer::SetDisplayWidth(std::int32_t ParaWidth) {
    mDisplayWidth = std::max(ParaWidth, 0);
    mBitmap = QImage(mDisplayWidth, mDisplayHeight, QImage::Format_RGB32);
}

void TSimulatorCoreViewer::SetDisplayHeight(std::int32_t ParaHeight) {
    mDisplayHeight = std::max(ParaHeight, 0);
    mBitmap = QImage(mDisplayWidth, mDisplayHeight, QImage::Format_RGB32);
}

std::int32_t TSimulatorCoreViewer::MaxCellCount() const {
    const std::int32_t lineHeight = mCellSpacingHeight + mCellHeight;
    if (lineHeight <= 0) {
        return 0;
    }
    return std::max<std::int32_t>((mDisplayHeight - mCellSpacingHeight) / lineHeight, 0);
}

void TSimulatorCoreViewer::Measure() {
    const QFontMetrics metrics(mFont);
    mCellWidth = metrics.horizontalAdvance(QString::fromLatin1(MeasuringText));
    mCellHeight = metrics.height();
    mFontAscent = metrics.ascent();
    // One square slot per breakpoint kind, then room for the widest pointer tag.
    mPointerTagX = 2 * mCellHeight;
    mGutterWidth = mPointerTagX + metrics.horizontalAdvance(QString::fromLatin1(WidestPointerTag)) +
                   metrics.horizontalAdvance(QLatin1Char(' '));
}

// Lines that fit, counting a partly visible last line.
std::int32_t TSimulatorCoreViewer::LineCapacity() const {
    const std::int32_t lineHeight = mCellHeight + mCellSpacingHeight;
    if (lineHeight <= 0) {
        return 0;
    }
    const std::int32_t room = mDisplayHeight - mCellSpacingHeight;
    if (room <= 0) {
        return 0;
    }
    return room / lineHeight + (room % lineHeight > 0 ? 1 : 0);
}

TColor TSimulatorCoreViewer::CellColor(std::int32_t ParaCellIndex) const {
    TColor color = SilverColor;
    const TSimulatorCoreVisualizer* visualizer = mSimulator->CoreVisualizer();
    if (visualizer == nullptr || visualizer->WarriorCount() < 1) {
        return color;
    }
    const std::int32_t warriorCount = visualizer->WarriorCount();
    const std::uint8_t owner = visualizer->CellWarriorIndex(ParaCellIndex);
    if (owner != NoWarrior && owner < warriorCount) {
        color = visualizer->WarriorColor(owner);
    }
    for (std::int32_t warrior = 0; warrior < warriorCount; ++warrior) {
        if (visualizer->WarriorInstructionPointer(warrior) == ParaCellIndex) {
            return InstructionPointerColor;
        }
    }
    return color;
}

bool TSimulatorCoreViewer::CanCapture() const {
    return mCoreSize > 0 && mSimulator != nullptr && mCellRangeStart >= 0 &&
           mCellRangeStart < mCoreSize && mCellRangeStop >= 0 && mCellRangeStop < mCoreSize;
}

void TSimulatorCoreViewer::Capture() {
    if (!CanCapture()) {
        mLines.clear();
        return;
    }
    Capture(mSimulator->PreviewStep());
}

void TSimulatorCoreViewer::Capture(const TStepPreview& ParaPreview) {
    mLines.clear();
    if (!CanCapture()) {
        return;
    }
    // Without a working warrior the preview's cells mean nothing.
    const bool stepKnown = ParaPreview.mWarrior >= 0;
    const std::int32_t rangeLength = mCellRangeStop >= mCellRangeStart
                                         ? mCellRangeStop - mCellRangeStart + 1
                                         : mCoreSize - mCellRangeStart + mCellRangeStop + 1;
    const std::int32_t lineCount = std::min(rangeLength, LineCapacity());
    std::int32_t cell = mCellRangeStart;
    for (std::int32_t line = 0; line < lineCount; ++line) {
        std::uint8_t tags = 0;
        if (stepKnown && cell == ParaPreview.mPointerA) {
            tags |= PointerTagA;
        }
        if (stepKnown && cell == ParaPreview.mPointerB) {
            tags |= PointerTagB;
        }
        mLines.push_back({cell, mSimulator->GetCoreInstruction(cell), CellColor(cell),
                          stepKnown && cell == ParaPreview.mProgramCounter, tags,
                          mSimulator->BreakpointKinds(cell)});
        cell = cell + 1 == mCoreSize ? 0 : cell + 1;
    }
}

void TSimulatorCoreViewer::Render() {
    if (mCoreSize <= 0 || mBitmap.isNull()) {
        return;
    }
    mBitmap.fill(ColorFromTColor(mBackgroundColor));
    if (mLines.empty()) {
        return;
    }
    QPainter painter(&mBitmap);
    painter.setFont(mFont);
    for (std::size_t line = 0; line < mLines.size(); ++line) {
        const TCapturedLine& captured = mLines[line];
        const std::int32_t y = mCellSpacingHeight +
                               static_cast<std::int32_t>(line) * (mCellHeight + mCellSpacingHeight);
        const TColor box = captured.mIsNextStep ? NextStepBoxColor : TextBoxColor;
        painter.fillRect(mCellSpacingWidth, y, mGutterWidth, mCellHeight, ColorFromTColor(box));
        DrawGutter(painter, y, captured);
        DrawCell(painter, mCellSpacingWidth + mGutterWidth, y, captured.mInstruction,
                 captured.mCellIndex, captured.mIsNextStep ? NextStepTextColor : captured.mColor,
                 box);
    }
}

void TSimulatorCoreViewer::DrawGutter(QPainter& ParaPainter, std::int32_t ParaY,
                                      const TCapturedLine& ParaLine) {
    const std::int32_t slot = mCellHeight;
    // Marks a little smaller than their slot, so that neighbouring lines' marks
    // never touch.
    const std::int32_t inset = std::max(slot / 5, 1);
    const QRect executedSlot(mCellSpacingWidth + inset, ParaY + inset, slot - 2 * inset,
                             slot - 2 * inset);
    const QRect writtenSlot = executedSlot.translated(slot, 0);
    ParaPainter.save();
    ParaPainter.setRenderHint(QPainter::Antialiasing, true);
    ParaPainter.setPen(Qt::NoPen);
    if ((ParaLine.mBreakpointKinds & bk_executed) != 0) {
        ParaPainter.setBrush(ColorFromTColor(ExecutedBreakpointColor));
        ParaPainter.drawEllipse(executedSlot);
    }
    if ((ParaLine.mBreakpointKinds & bk_written) != 0) {
        ParaPainter.fillRect(writtenSlot.adjusted(1, 1, -1, -1),
                             ColorFromTColor(WrittenBreakpointColor));
    }
    ParaPainter.restore();
    if (ParaLine.mPointerTags != 0) {
        QString tag;
        if ((ParaLine.mPointerTags & PointerTagA) != 0) {
            tag += QLatin1Char('A');
        }
        if ((ParaLine.mPointerTags & PointerTagB) != 0) {
            tag += QLatin1Char('B');
        }
        ParaPainter.setPen(ColorFromTColor(PointerTagColor));
        ParaPainter.drawText(mCellSpacingWidth + mPointerTagX, ParaY + mFontAscent, tag);
    }
}

std::int32_t TSimulatorCoreViewer::LineAt(std::int32_t ParaY) const {
    const std::int32_t lineHeight = mCellHeight + mCellSpacingHeight;
    if (lineHeight <= 0 || ParaY < 0) {
        return -1;
    }
    // The spacing row above a line belongs to it.
    const std::int32_t line = ParaY / lineHeight;
    return line < CapturedLineCount() ? line : -1;
}

std::int32_t TSimulatorCoreViewer::CellAt(std::int32_t ParaY) const {
    const std::int32_t line = LineAt(ParaY);
    return line < 0 ? -1 : CapturedCellIndex(line);
}

QString TSimulatorCoreViewer::FormatNumber(int ParaValue) const {
    char text[32];
    std::snprintf(text, sizeof text, "%.*d", mDigitCount, ParaValue);
    return QString::fromLatin1(text);
}

QString TSimulatorCoreViewer::CellText(std::int32_t ParaCellIndex,
                                       const Tinstruction& ParaInstruction) const {
    QString text;
    text.reserve(32);
    text += QLatin1Char(' ') + FormatNumber(ParaCellIndex) + QLatin1Char(' ');
    text += QLatin1String(InstructionCodeText(ParaInstruction.Code()));
    text += QLatin1String(InstructionModifierText(ParaInstruction.Modifier()));
    text += QLatin1Char(' ');
    text += QLatin1String(InstructionAddressingText(ParaInstruction.AddressingA()));
    text += FormatNumber(ParaInstruction.mValueA) + QLatin1String(", ");
    text += QLatin1String(InstructionAddressingText(ParaInstruction.AddressingB()));
    text += FormatNumber(ParaInstruction.mValueB) + QLatin1Char(' ');
    return text;
}

void TSimulatorCoreViewer::DrawCell(QPainter& ParaPainter, std::int32_t ParaX, std::int32_t ParaY,
                                    const Tinstruction& ParaInstruction, std::int32_t ParaCellIndex,
                                    TColor ParaColor, TColor ParaBoxColor) {
    // The parts follow one another on one row in one colour and the font is monospaced,
    // so the line is drawn as one text on one box.
    const QString text = CellText(ParaCellIndex, ParaInstruction);
    // The box is as wide as the measured line at least: a smaller core's numbers are
    // shorter, and its lines must not leave a band of the background beside them. It
    // runs on to the listing's right margin, so that a listing made wider than its
    // lines (a dock beside wider ones) is filled with them.
    const int width = std::max({ParaPainter.fontMetrics().horizontalAdvance(text), mCellWidth,
                                mDisplayWidth - mCellSpacingWidth - ParaX});
    ParaPainter.fillRect(ParaX, ParaY, width, mCellHeight, ColorFromTColor(ParaBoxColor));
    ParaPainter.setPen(ColorFromTColor(ParaColor));
    ParaPainter.drawText(ParaX, ParaY + mFontAscent, text);
}
