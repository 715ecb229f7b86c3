// The Core View window and its text viewer on a real simulator: what a new window
// lists, how the range wraps, scrolling with the wheel and by dragging, the colours of
// the lines, the text of a line, and the stepping aids: Follow, the marks of the next
// step and the breakpoints menu.

#include "../simulation/simulator_test_support.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/UnitCoreView.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QMenu>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// Expected colours of captured lines: Silver for a cell no warrior owns, Red for a warrior's next
// instruction.
constexpr TColor Silver = 0xC0C0C0;
constexpr TColor Red = 0x0000FF;

// Finds an action by object name among the menu's children; the result is null when none matches,
// and the tests call it without a check.
QAction* MenuAction(QMenu& ParaMenu, const char* ParaName) {
    return ParaMenu.findChild<QAction*>(QLatin1String(ParaName));
}

} // namespace

// Each test gets a fresh settings object, visualizer, simulator and view from init; cleanup stops
// any started battle before anything is destroyed.
class TCoreViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TsimulatorSettings> mSettings;
    // Declared in dependency order, so the default reverse destruction matches cleanup: the view
    // first, then the simulator, then the visualizer and the settings they were built from.
    std::unique_ptr<TSimulatorCoreVisualizer> mVisualizer;
    std::unique_ptr<TSimulator> mSimulator;
    std::unique_ptr<TFormCoreView> mView;

    // Delivers the wheel event synchronously at a fixed point inside the view; the delta is
    // vertical, and 120 is one notch, with positive values scrolling up.
    void SendWheel(int ParaDelta, Qt::KeyboardModifiers ParaModifiers) {
        const QPointF where(20, 20);
        QWheelEvent event(where, mView->mapToGlobal(where), QPoint(), QPoint(0, ParaDelta),
                          Qt::NoButton, ParaModifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mView.get(), &event);
    }

    // Two imps, at 4000 and 1000, in a battle held at the cycle gate; every grant
    // moves both program counters on.
    void StartHeldImpBattle() {
        using namespace simulator_test;
        // One round with a long cycle limit, so the round does not end while a test is still
        // stepping it.
        mSettings->SetMaxRounds(1);
        mSettings->SetMaxCycles(80000);
        mVisualizer->SetWarriorCount(2);
        mVisualizer->Reset();
        // Each warrior is a single MOV.I $0, $1, which copies itself into the next cell and then
        // executes that copy.
        for (int warrior = 0; warrior < 2; ++warrior) {
            TSimulatorWarrior& imp = *mSimulator->Battle().AddWarrior(*mSettings);
            imp.SetSize(1);
            imp.Instruction()[0] = Cell(ic_mov, im_i, ia_direct, 0, ia_direct, 1);
            imp.SetInstructionStart(0);
        }
        mSimulator->SetFirstRoundPositions({4000, 1000});
        // With the other throttles off and the cycle throttle enabled at speed zero, the worker
        // runs only the cycles granted through SetQuantity.
        DisableAllThrottles(*mSimulator);
        TSpeedThrottle& cycles = mSimulator->CycleThrottle();
        cycles.SetSpeed(0.0);
        cycles.SetEnabled(true);
        mSimulator->Start();
        // Set before the wait, so cleanup still stops the worker if the wait times out.
        mBattleStarted = true;
        // The round's start empties the bucket; grant again until the grant took.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (LockedCycle() > 0) {
                    return true;
                }
                // Grants two cycles on each poll until the cycle count has moved past zero, for at
                // most 10 s.
                cycles.SetQuantity(2);
                return false;
            }(),
            10000);
    }
    // The cycle is read under the simulator's lock, since the worker thread updates it.
    std::int32_t LockedCycle() {
        mSimulator->Lock();
        const std::int32_t cycle = mSimulator->Cycle();
        mSimulator->UnLock();
        return cycle;
    }
    // Previews the step the next cycle will run, read under the same lock.
    TStepPreview LockedPreview() {
        mSimulator->Lock();
        const TStepPreview preview = mSimulator->PreviewStep();
        mSimulator->UnLock();
        return preview;
    }
    // The captured line that lists ParaCell, -1 when none does.
    int LineOfCell(std::int32_t ParaCell) const {
        // Searches the lines captured by the last draw; the first match wins.
        const TSimulatorCoreViewer& viewer = mView->Viewer();
        for (int line = 0; line < viewer.CapturedLineCount(); ++line) {
            if (viewer.CapturedCellIndex(line) == ParaCell) {
                return line;
            }
        }
        return -1;
    }

    bool mBattleStarted = false;

private slots:
    void init() {
        // The visualizer takes the settings' core size and its smallest display, and the simulator
        // draws into it through the pointer passed below.
        mSettings = std::make_unique<TsimulatorSettings>();
        mVisualizer = std::make_unique<TSimulatorCoreVisualizer>();
        mVisualizer->SetCoreSize(mSettings->CoreSize());
        mVisualizer->SetDisplayWidth(mVisualizer->MinDisplayWidth());
        mVisualizer->SetDisplayHeight(mVisualizer->MinDisplayHeight());
        mSimulator = std::make_unique<TSimulator>(*mSettings);
        mSimulator->SetCoreVisualizer(mVisualizer.get());
        // The view is given no parent, so mView alone owns it.
        mView = std::make_unique<TFormCoreView>(nullptr, mSimulator.get());
    }
    void cleanup() {
        // Stop followed by WaitForDone ends the worker thread before the objects it uses are
        // destroyed.
        if (mBattleStarted) {
            mSimulator->Stop();
            mSimulator->WaitForDone();
            mBattleStarted = false;
        }
        mView.reset();
        mSimulator.reset();
        mVisualizer.reset();
        mSettings.reset();
    }

    // A new window lists one line per cell that fits, starting at cell 0.
    void newWindowListsFromCellZeroAtTheListingsWidth() {
        const TSimulatorCoreViewer& viewer = mView->Viewer();
        QVERIFY(mView->MaxCellCount() > 10);
        QCOMPARE(mView->CellRangeStart(), 0);
        QCOMPARE(mView->CellRangeStop(), mView->MaxCellCount() - 1);
        const QFontMetrics metrics(viewer.Font());
        // The cell width is the width of the longest line for an 8000-cell core: a four-digit
        // index, an opcode with a two-letter modifier and two four-digit operands, with a space on
        // each side.
        QCOMPARE(viewer.CellWidth(), metrics.horizontalAdvance(" 7999 DAT.AB $7999, $7999 "));
        QVERIFY(viewer.GutterWidth() > 0);
        // The window's width is the gutter plus one cell plus two pixels.
        QCOMPARE(mView->width(), viewer.GutterWidth() + viewer.CellWidth() + 2);
        QCOMPARE(viewer.CapturedLineCount(), mView->MaxCellCount());
        QCOMPARE(viewer.CapturedCellIndex(0), 0);
    }

    void rangeBoundsWrapIntoTheCore_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        // Bounds outside 0..7999 wrap modulo the core: -1 becomes 7999, 8003 becomes 3, 16000
        // becomes 0 and -8001 becomes 7999.
        QTest::newRow("-1") << -1 << 7999;
        QTest::newRow("core size + 3") << 8003 << 3;
        QTest::newRow("two cores") << 16000 << 0;
        QTest::newRow("below minus one core") << -8001 << 7999;
        QTest::newRow("inside") << 42 << 42;
    }
    void rangeBoundsWrapIntoTheCore() {
        QFETCH(int, value);
        QFETCH(int, stored);
        mView->SetCellRangeStart(value);
        mView->SetCellRangeStop(value);
        QCOMPARE(mView->CellRangeStart(), stored);
        QCOMPARE(mView->CellRangeStop(), stored);
    }

    void rangeAcrossTheEndOfTheCoreWrapsToCellZero() {
        // With the start above the stop, the listing runs to 7999 and carries on from 0, giving
        // five lines.
        mView->SetCellRangeStart(7998);
        mView->SetCellRangeStop(2);
        mView->DrawLocked();
        const TSimulatorCoreViewer& viewer = mView->Viewer();
        QCOMPARE(viewer.CapturedLineCount(), 5);
        const int expected[] = {7998, 7999, 0, 1, 2};
        for (int line = 0; line < 5; ++line) {
            QCOMPARE(viewer.CapturedCellIndex(line), expected[line]);
        }
    }

    void partlyVisibleLastLineIsDrawnToo() {
        const TSimulatorCoreViewer& viewer = mView->Viewer();
        // One line takes the cell height plus the spacing between cells.
        const int lineHeight = viewer.CellHeight() + viewer.CellSpacingHeight();
        mView->show();
        QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
        // Room for ten whole lines and half of an eleventh below the listing top and its one-pixel
        // offset.
        mView->resize(mView->width(), mView->ListingTop() + 1 + 10 * lineHeight + lineHeight / 2);
        // The resize reaches the view through events, hence the polling; only whole lines count
        // toward MaxCellCount.
        QTRY_COMPARE(mView->MaxCellCount(), 10);
        QCOMPARE(mView->width(), viewer.MinDisplayWidth()); // the width stays fixed
        mView->SetCellRangeStart(0);
        mView->SetCellRangeStop(100);
        mView->DrawLocked();
        // Drawing also covers the half-visible line, so 11 lines are captured even though the
        // range spans 101 cells.
        QCOMPARE(viewer.CapturedLineCount(), 11);
    }

    void wheelScrollsByOneCellOrByAWindowWithShift() {
        const int page = mView->MaxCellCount();
        // One notch up from 0 wraps the start to 7999, and the stop moves with it from page - 1 to
        // page - 2, keeping the window's length.
        SendWheel(120, Qt::NoModifier); // up, from 0
        QCOMPARE(mView->CellRangeStart(), 7999);
        QCOMPARE(mView->CellRangeStop(), page - 2);
        SendWheel(-120, Qt::NoModifier); // down again
        QCOMPARE(mView->CellRangeStart(), 0);
        // Shift scrolls a whole window: down from 0 to page, then two windows up to -page, which
        // wraps to 8000 - page.
        SendWheel(-120, Qt::ShiftModifier);
        QCOMPARE(mView->CellRangeStart(), page);
        SendWheel(120, Qt::ShiftModifier);
        SendWheel(120, Qt::ShiftModifier);
        QCOMPARE(mView->CellRangeStart(), 8000 - page);
        // Half a notch does nothing until the other half arrives.
        SendWheel(60, Qt::NoModifier);
        QCOMPARE(mView->CellRangeStart(), 8000 - page);
        // The second half-notch makes up a whole one, and the view moves one cell up.
        SendWheel(60, Qt::NoModifier);
        QCOMPARE(mView->CellRangeStart(), 8000 - page - 1);
    }

    void draggingMovesOneCellPerPixelDownward() {
        mView->SetCellRangeStart(100);
        mView->SetCellRangeStop(120);
        // Each pixel dragged downward moves the start and stop together by one cell: 10 pixels
        // take 100..120 to 110..130.
        QTest::mousePress(mView.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(mView.get(), QPoint(10, 20));
        QCOMPARE(mView->CellRangeStart(), 110);
        QCOMPARE(mView->CellRangeStop(), 130);
        // Going from y 20 back to 15 moves five cells back to 105; the x change is ignored.
        QTest::mouseMove(mView.get(), QPoint(40, 15)); // sideways does nothing, up goes back
        QCOMPARE(mView->CellRangeStart(), 105);
        QTest::mouseRelease(mView.get(), Qt::LeftButton, {}, QPoint(40, 15));
        // After the release, motion no longer scrolls.
        QTest::mouseMove(mView.get(), QPoint(40, 50));
        QCOMPARE(mView->CellRangeStart(), 105);
    }

    void linesTakeTheColourOfTheirCell() {
        mView->SetCellRangeStart(0);
        mView->SetCellRangeStop(9);
        mView->DrawLocked();
        // Before any warrior is set up, every line is silver.
        QCOMPARE(mView->Viewer().CapturedLineColor(5), Silver); // no warriors yet

        mVisualizer->SetWarriorCount(2);
        mVisualizer->SetWarriorColor(0, 0x00FFFF);
        mVisualizer->SetWarriorColor(1, 0xFFFF00);
        // Reset comes after the count and colours are set and before the cells are marked.
        mVisualizer->Reset();
        // Cell 5 is executed by warrior 1, cell 6 read by warrior 0 and cell 7 written by warrior
        // 1; warrior 0's pointer also sits on cell 7.
        mVisualizer->MarkCell(5, 1, scv_cot_executed);
        mVisualizer->MarkCell(6, 0, scv_cot_read);
        mVisualizer->MarkCell(7, 1, scv_cot_written);
        mVisualizer->SetWarriorInstructionPointer(0, 7);
        mView->DrawLocked();
        const TSimulatorCoreViewer& viewer = mView->Viewer();
        QCOMPARE(viewer.CapturedLineColor(4), Silver); // unowned
        QCOMPARE(viewer.CapturedLineColor(5), TColor{0xFFFF00});
        // A read also gives the line the reader's colour.
        QCOMPARE(viewer.CapturedLineColor(6), TColor{0x00FFFF});
        // On cell 7 the pointer's red wins over warrior 1's write mark.
        QCOMPARE(viewer.CapturedLineColor(7), Red); // a warrior's next instruction
    }

    void listingBackgroundAndUnderlineTakeTheWindowsColour() {
        mVisualizer->SetWarriorCount(1);
        mVisualizer->Reset();
        mVisualizer->Draw();
        mView->SetCoreVisualizerLineColor(TPixel{0, 0, 255, 0});
        // Draw, unlike DrawLocked, is called here with the simulator's lock taken by hand.
        mSimulator->Lock();
        mView->Draw();
        mSimulator->UnLock();
        // The listing bitmap's corner pixel is background, drawn in the colour just set.
        QCOMPARE(mView->Viewer().Bitmap().pixelColor(0, 0), QColor(0, 0, 255));
        // Cell 0's underline runs in the gap row below it.
        const TPixel under = mVisualizer->PixelMap().PixelAt(1, 4);
        // The colour set on the view also reaches the visualizer's own pixel map.
        QCOMPARE(under, (TPixel{0, 0, 255, 0}));
    }

    void lineTexts_data() {
        // Each row gives a core size, a cell, the A value and the expected text; only the A value
        // varies in the instruction.
        QTest::addColumn<int>("coreSize");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("valueA");
        QTest::addColumn<QString>("text");
        QTest::newRow("MOV.I, standard core")
            << 8000 << 42 << 0 << QStringLiteral(" 0042 MOV.I  $0000, $0001 ");
        // In a 55440-cell core, numbers above 32767 still print as their unsigned value, in five
        // digits.
        QTest::newRow("five-digit core, numbers above 32767")
            << 55440 << 40000 << 55439 << QStringLiteral(" 40000 MOV.I  $55439, $00001 ");
        QTest::newRow("largest core")
            << 65535 << 65534 << 7 << QStringLiteral(" 65534 MOV.I  $00007, $00001 ");
        // A 1000-cell core gets three digits.
        QTest::newRow("1000-cell core")
            << 1000 << 7 << 3 << QStringLiteral(" 007 MOV.I  $003, $001 ");
    }
    void lineTexts() {
        QFETCH(int, coreSize);
        QFETCH(int, cell);
        QFETCH(int, valueA);
        QFETCH(QString, text);
        TSimulatorCoreViewer viewer;
        viewer.SetCoreSize(coreSize);
        Tinstruction instruction;
        instruction.xSet(1, 6, 1, static_cast<std::uint16_t>(valueA), 1, 1);
        QCOMPARE(viewer.CellText(cell, instruction), text);
        // The expected digit count is 3 for a core of exactly 1000 cells, 5 above 10000 cells and
        // 4 otherwise.
        QCOMPARE(viewer.CellIndexPrecisionSpecifierString(),
                 QStringLiteral("%.%1d").arg(coreSize == 1000   ? 3
                                             : coreSize > 10000 ? 5
                                                                : 4));
    }

    void listingShowsTheCoresCells() {
        Tinstruction imp;
        imp.xSet(1, 6, 1, 0, 1, 1);
        // Writes cell 42 directly into the simulator's core, so the listing of 42..43 reads it
        // from there.
        mSimulator->SetCoreInstruction(42, imp);
        mView->SetCellRangeStart(42);
        mView->SetCellRangeStop(43);
        mView->DrawLocked();
        QCOMPARE(mView->Viewer().CapturedLineCount(), 2);
        QCOMPARE(mView->Viewer().CellText(42, mSimulator->GetCoreInstruction(42)),
                 QStringLiteral(" 0042 MOV.I  $0000, $0001 "));
    }

    void followCentresOnTheNextStepAndScrollingByHandEndsIt() {
        StartHeldImpBattle();
        mView->SetFollowing(true);
        // Follow puts the next step's cell on the middle line, half = MaxCellCount / 2.
        const int half = mView->MaxCellCount() / 2;
        std::int32_t lastCounter = -1;
        for (int grant = 0; grant < 3; ++grant) {
            const std::int32_t cycle = LockedCycle();
            // Each grant is three cycles, which moves both program counters on.
            mSimulator->CycleThrottle().SetQuantity(3);
            // The grant used up and the cycle after it published: the worker stands at
            // the next cycle's gate, where it lets the lock go.
            QTRY_VERIFY_WITH_TIMEOUT(
                mSimulator->CycleThrottle().Quantity() < 1.0 && LockedCycle() == cycle + 3, 10000);
            const TStepPreview preview = LockedPreview();
            QVERIFY(preview.mWarrior >= 0);
            // The previewed counter differs from the last one, so Follow has to scroll each time.
            QVERIFY(preview.mProgramCounter != lastCounter);
            lastCounter = preview.mProgramCounter;
            mView->DrawLocked();
            // The expected start is counter - half, wrapped into the core: a counter of 1003 with
            // half at 20 gives 983, and a counter of 5 gives 7985.
            QCOMPARE(mView->CellRangeStart(), (preview.mProgramCounter - half + 8000) % 8000);
            QCOMPARE(mView->Viewer().CapturedCellIndex(half), preview.mProgramCounter);
            QVERIFY(mView->Viewer().CapturedIsNextStep(half));
        }

        // Five notches down while following turn Follow off.
        SendWheel(-120 * 5, Qt::NoModifier);
        QVERIFY(!mView->Following());
        const std::int32_t scrolledTo = mView->CellRangeStart();
        // A draw after scrolling by hand does not re-centre the view.
        mView->DrawLocked();
        QCOMPARE(mView->CellRangeStart(), scrolledTo);
    }

    void linesCarryTheNextStepsMarksAndTheirBreakpoints() {
        StartHeldImpBattle();
        const TStepPreview preview = LockedPreview();
        QVERIFY(preview.mWarrior >= 0);
        // An imp's step reads its own cell and writes the one after it.
        QCOMPARE(preview.mPointerA, preview.mProgramCounter);
        // The write pointer wraps at the end of the core.
        QCOMPARE(preview.mPointerB, (preview.mProgramCounter + 1) % 8000);
        mSimulator->Lock();
        // An executed breakpoint on the counter's cell, and both kinds on the cell after it.
        mSimulator->SetBreakpoint(preview.mProgramCounter, bk_executed, true);
        mSimulator->SetBreakpoint(preview.mPointerB, bk_written, true);
        mSimulator->SetBreakpoint(preview.mPointerB, bk_executed, true);
        mSimulator->UnLock();
        mView->SetCellRangeStart(preview.mProgramCounter - 2);
        mView->SetCellRangeStop(preview.mProgramCounter + 3);
        mView->DrawLocked();

        const TSimulatorCoreViewer& viewer = mView->Viewer();
        const int atCounter = LineOfCell(preview.mProgramCounter);
        QCOMPARE(atCounter, 2);
        struct TLineCase {
            int mLine;
            bool mNextStep;
            std::uint8_t mTags;
            std::uint8_t mBreakpoints;
        };
        const TLineCase cases[] = {
            {1, false, 0, 0},
            {2, true, TSimulatorCoreViewer::PointerTagA, bk_executed},
            {3, false, TSimulatorCoreViewer::PointerTagB, bk_executed | bk_written},
            {4, false, 0, 0},
        };
        for (const TLineCase& c : cases) {
            QCOMPARE(viewer.CapturedIsNextStep(c.mLine), c.mNextStep);
            QCOMPARE(viewer.CapturedPointerTags(c.mLine), c.mTags);
            QCOMPARE(viewer.CapturedBreakpointKinds(c.mLine), c.mBreakpoints);
        }
        // The next step's line stands on navy, the others on black.
        const int lineHeight = viewer.CellHeight() + viewer.CellSpacingHeight();
        // Just past the spacing and the gutter, on the line's background before its text.
        const int textX = viewer.CellSpacingWidth() + viewer.GutterWidth() + 1;
        const QImage& bitmap = viewer.Bitmap();
        // 1 + n * lineHeight is the top row of line n in the bitmap.
        QCOMPARE(bitmap.pixelColor(textX, 1 + 2 * lineHeight), QColor(0, 0, 128));
        QCOMPARE(bitmap.pixelColor(textX, 1 + 1 * lineHeight), QColor(Qt::black));
    }

    void cellMenuTogglesBothKindsAndClearsThemAll() {
        mView->SetCellRangeStart(40);
        mView->SetCellRangeStop(49);
        // Counts BreakpointsChanged; each toggle below must send it once.
        QSignalSpy changes(mView.get(), &TFormCoreView::BreakpointsChanged);
        {
            // Each block owns its menu through a unique_ptr, so every new block builds a menu from
            // the current state and deletes it at the end.
            const std::unique_ptr<QMenu> menu(mView->CreateCellMenu(42));
            // The first action is a disabled title naming the cell.
            QCOMPARE(menu->actions().first()->text(), QStringLiteral("Cell 42"));
            QVERIFY(!menu->actions().first()->isEnabled());
            MenuAction(*menu, "BreakWhenExecuted")->trigger();
            MenuAction(*menu, "BreakWhenWritten")->trigger();
        }
        QCOMPARE(changes.count(), 2);
        mSimulator->Lock();
        QCOMPARE(mSimulator->BreakpointKinds(42), std::uint8_t{bk_executed | bk_written});
        // This breakpoint on 45 is set outside the menu, so the later Clear all is shown to remove
        // it too.
        mSimulator->SetBreakpoint(45, bk_written, true);
        mSimulator->UnLock();
        QCOMPARE(mView->Viewer().CapturedBreakpointKinds(2),
                 std::uint8_t{bk_executed | bk_written});
        {
            // A new menu shows what is set; unchecking clears that kind only.
            const std::unique_ptr<QMenu> menu(mView->CreateCellMenu(42));
            QVERIFY(MenuAction(*menu, "BreakWhenExecuted")->isChecked());
            QVERIFY(MenuAction(*menu, "BreakWhenWritten")->isChecked());
            // Triggering the checked action unchecks it, so only the executed kind is cleared.
            MenuAction(*menu, "BreakWhenExecuted")->trigger();
        }
        mSimulator->Lock();
        QCOMPARE(mSimulator->BreakpointKinds(42), std::uint8_t{bk_written});
        mSimulator->UnLock();
        {
            const std::unique_ptr<QMenu> menu(mView->CreateCellMenu(42));
            // Clear all removes every breakpoint, including the one on 45.
            MenuAction(*menu, "ClearAllBreakpoints")->trigger();
        }
        mSimulator->Lock();
        QCOMPARE(mSimulator->BreakpointKinds(42), std::uint8_t{0});
        QCOMPARE(mSimulator->BreakpointKinds(45), std::uint8_t{0});
        QVERIFY(!mSimulator->HasBreakpoints());
        mSimulator->UnLock();
        QCOMPARE(mView->Viewer().CapturedBreakpointKinds(2), std::uint8_t{0});
    }

    void menuOffTheListedCellsOrWithoutACoreOffersNothing() {
        // -1 is what CellAtPoint gives for a point off the listed lines.
        const std::unique_ptr<QMenu> offTheLines(mView->CreateCellMenu(-1));
        QVERIFY(!MenuAction(*offTheLines, "BreakWhenExecuted")->isEnabled());
        QVERIFY(!MenuAction(*offTheLines, "BreakWhenWritten")->isEnabled());
        // With a core size of zero applied, no cell can be targeted, and even Clear all is
        // disabled.
        mSettings->SetCoreSize(0);
        mView->ApplySimulatorSettings();
        const std::unique_ptr<QMenu> noCore(mView->CreateCellMenu(42));
        for (const char* name : {"BreakWhenExecuted", "BreakWhenWritten", "ClearAllBreakpoints"}) {
            QVERIFY2(!MenuAction(*noCore, name)->isEnabled(), name);
        }
    }

    void rightClickOpensTheMenuOfTheLineUnderItAndDoesNotDrag() {
        mView->SetCellRangeStart(100);
        mView->SetCellRangeStop(120);
        mView->DrawLocked();
        const TSimulatorCoreViewer& viewer = mView->Viewer();
        const int lineHeight = viewer.CellHeight() + viewer.CellSpacingHeight();
        const QPoint onLineThree(30, mView->ListingTop() + 1 + 3 * lineHeight + 2);
        QCOMPARE(mView->CellAtPoint(onLineThree), 103);
        // The point at y 2 lies on the Follow bar above the listing.
        QCOMPARE(mView->CellAtPoint(QPoint(30, 2)), -1); // on the Follow bar

        // The menu runs its own loop; a timer reads it and closes it.
        QString title;
        // The timer fires inside the menu's own event loop, reads the active popup's title and
        // closes the menu, so sendEvent can return.
        QTimer::singleShot(50, this, [&title] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                title = menu->actions().first()->text();
                menu->close();
            }
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onLineThree,
                                    mView->mapToGlobal(onLineThree));
        QApplication::sendEvent(mView.get(), &menuEvent);
        QCOMPARE(title, QStringLiteral("Cell 103"));

        // A right-button press followed by a move with the right button held must not drag, so the
        // start stays at 100.
        QMouseEvent press(QEvent::MouseButtonPress, onLineThree, mView->mapToGlobal(onLineThree),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(mView.get(), &press);
        const QPoint below = onLineThree + QPoint(0, 10);
        QMouseEvent move(QEvent::MouseMove, below, mView->mapToGlobal(below), Qt::NoButton,
                         Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(mView.get(), &move);
        QCOMPARE(mView->CellRangeStart(), 100);
    }

    // The view's colour shows in the margin and between the lines, not as a band
    // below the last line listed, nor beside lines made shorter by a smaller core.
    void outsideItsLinesTheViewIsBlack() {
        mView->show();
        QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
        // With an 800-cell core, the line text ends short of the measured width, as checked below.
        mSettings->SetCoreSize(800);
        mView->ApplySimulatorSettings();
        // Red makes the margin and the gaps between lines stand out from the black.
        mView->SetCoreVisualizerLineColor(TPixel{255, 0, 0, 0});
        mView->SetCellRangeStart(0);
        mView->SetCellRangeStop(4);
        mView->DrawLocked();
        const TSimulatorCoreViewer& viewer = mView->Viewer();
        QCOMPARE(viewer.CapturedLineCount(), 5);
        const QImage shown = mView->grab().toImage();
        const int lineHeight = viewer.CellHeight() + viewer.CellSpacingHeight();
        // Bottom of the fifth line; the view must extend at least 20 px below it.
        const int lastLineBottom = mView->ListingTop() + 1 + 5 * lineHeight;
        QVERIFY(lastLineBottom + 20 < shown.height());
        // x 0 just under the listing top lies in the margin.
        QCOMPARE(shown.pixelColor(0, mView->ListingTop() + 2), QColor(Qt::red)); // the margin
        QCOMPARE(shown.pixelColor(0, lastLineBottom + 10), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(shown.width() / 2, lastLineBottom + 10), QColor(Qt::black));
        // Lines of a smaller core are shorter than the measured line; beside them,
        // black too.
        const int textEnd =
            viewer.CellSpacingWidth() + viewer.GutterWidth() +
            QFontMetrics(viewer.Font())
                .horizontalAdvance(viewer.CellText(0, mSimulator->GetCoreInstruction(0)));
        // Leaves room to sample a pixel between the end of the text and the right edge of the
        // listing.
        QVERIFY(textEnd + 4 < viewer.MinDisplayWidth() - 2);
        QCOMPARE(shown.pixelColor(textEnd + 2, mView->ListingTop() + 5), QColor(Qt::black));

        // A view wider than its lines (a dock beside wider ones) is filled by the
        // listing: its lines and the window's colour between them run to the edge.
        mView->resize(mView->width() + 80, mView->height());
        mView->DrawLocked();
        // After a redraw, the listing bitmap matches the view's new width.
        QCOMPARE(viewer.Bitmap().width(), mView->width());
        const QImage wide = mView->grab().toImage();
        // Near the right edge, the listing's top row shows the window's colour and a row 5 px
        // lower, inside the first line, is black.
        QCOMPARE(wide.pixelColor(wide.width() - 3, mView->ListingTop()), QColor(Qt::red));
        QCOMPARE(wide.pixelColor(wide.width() - 3, mView->ListingTop() + 5), QColor(Qt::black));
    }

    void followBarShowsItsWholeText() {
        mView->show();
        QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
        // Found by object name; it must be visible, at least its size hint wide so its text is
        // whole, and wholly above the listing.
        auto* box = mView->findChild<QCheckBox*>(QStringLiteral("FollowCheckBox"));
        QVERIFY(box != nullptr);
        QVERIFY(box->isVisible());
        QVERIFY(box->width() >= box->sizeHint().width());
        QVERIFY(box->geometry().bottom() < mView->ListingTop());
    }
};

// Creates the application object and runs every private slot of the class as a test.
QTEST_MAIN(TCoreViewTest)
#include "core_view_test.moc"
