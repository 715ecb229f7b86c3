// The Core View window and its text viewer on a real simulator: what a new window
// lists, how the range wraps, scrolling with the wheel and by dragging, the colours of
// the lines, and the text of a line.

#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/UnitCoreView.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <QFontMetrics>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

constexpr TColor Silver = 0xC0C0C0;
constexpr TColor Red = 0x0000FF;

} // namespace

class TCoreViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TsimulatorSettings> mSettings;
    std::unique_ptr<TSimulatorCoreVisualizer> mVisualizer;
    std::unique_ptr<TSimulator> mSimulator;
    std::unique_ptr<TFormCoreView> mView;

    void SendWheel(int ParaDelta, Qt::KeyboardModifiers ParaModifiers) {
        const QPointF where(20, 20);
        QWheelEvent event(where, mView->mapToGlobal(where), QPoint(), QPoint(0, ParaDelta),
                          Qt::NoButton, ParaModifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mView.get(), &event);
    }

private slots:
    void init() {
        mSettings = std::make_unique<TsimulatorSettings>();
        mVisualizer = std::make_unique<TSimulatorCoreVisualizer>();
        mVisualizer->SetCoreSize(mSettings->CoreSize());
        mVisualizer->SetDisplayWidth(mVisualizer->MinDisplayWidth());
        mVisualizer->SetDisplayHeight(mVisualizer->MinDisplayHeight());
        mSimulator = std::make_unique<TSimulator>(*mSettings);
        mSimulator->SetCoreVisualizer(mVisualizer.get());
        mView = std::make_unique<TFormCoreView>(nullptr, mSimulator.get());
    }
    void cleanup() {
        mView.reset();
        mSimulator.reset();
        mVisualizer.reset();
        mSettings.reset();
    }

    void newWindowListsFromCellZeroAtTheListingsWidth() {
        const TSimulatorCoreViewer& viewer = mView->Viewer();
        QVERIFY(mView->MaxCellCount() > 10);
        QCOMPARE(mView->CellRangeStart(), 0);
        QCOMPARE(mView->CellRangeStop(), mView->MaxCellCount() - 1);
        const QFontMetrics metrics(viewer.Font());
        QCOMPARE(viewer.CellWidth(), metrics.horizontalAdvance(" 7999 DAT.AB $7999, $7999 "));
        QCOMPARE(mView->width(), viewer.CellWidth() + 2);
        QCOMPARE(viewer.CapturedLineCount(), mView->MaxCellCount());
        QCOMPARE(viewer.CapturedCellIndex(0), 0);
    }

    void rangeBoundsWrapIntoTheCore_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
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
        const int lineHeight = viewer.CellHeight() + viewer.CellSpacingHeight();
        mView->show();
        QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
        mView->resize(mView->width(), 1 + 10 * lineHeight + lineHeight / 2);
        QTRY_COMPARE(mView->MaxCellCount(), 10);
        QCOMPARE(mView->width(), viewer.MinDisplayWidth()); // the width stays fixed
        mView->SetCellRangeStart(0);
        mView->SetCellRangeStop(100);
        mView->DrawLocked();
        QCOMPARE(viewer.CapturedLineCount(), 11);
    }

    void wheelScrollsByOneCellOrByAWindowWithShift() {
        const int page = mView->MaxCellCount();
        SendWheel(120, Qt::NoModifier); // up, from 0
        QCOMPARE(mView->CellRangeStart(), 7999);
        QCOMPARE(mView->CellRangeStop(), page - 2);
        SendWheel(-120, Qt::NoModifier); // down again
        QCOMPARE(mView->CellRangeStart(), 0);
        SendWheel(-120, Qt::ShiftModifier);
        QCOMPARE(mView->CellRangeStart(), page);
        SendWheel(120, Qt::ShiftModifier);
        SendWheel(120, Qt::ShiftModifier);
        QCOMPARE(mView->CellRangeStart(), 8000 - page);
        // Half a notch does nothing until the other half arrives.
        SendWheel(60, Qt::NoModifier);
        QCOMPARE(mView->CellRangeStart(), 8000 - page);
        SendWheel(60, Qt::NoModifier);
        QCOMPARE(mView->CellRangeStart(), 8000 - page - 1);
    }

    void draggingMovesOneCellPerPixelDownward() {
        mView->SetCellRangeStart(100);
        mView->SetCellRangeStop(120);
        QTest::mousePress(mView.get(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(mView.get(), QPoint(10, 20));
        QCOMPARE(mView->CellRangeStart(), 110);
        QCOMPARE(mView->CellRangeStop(), 130);
        QTest::mouseMove(mView.get(), QPoint(40, 15)); // sideways does nothing, up goes back
        QCOMPARE(mView->CellRangeStart(), 105);
        QTest::mouseRelease(mView.get(), Qt::LeftButton, {}, QPoint(40, 15));
        QTest::mouseMove(mView.get(), QPoint(40, 50));
        QCOMPARE(mView->CellRangeStart(), 105);
    }

    void linesTakeTheColourOfTheirCell() {
        mView->SetCellRangeStart(0);
        mView->SetCellRangeStop(9);
        mView->DrawLocked();
        QCOMPARE(mView->Viewer().CapturedLineColor(5), Silver); // no warriors yet

        mVisualizer->SetWarriorCount(2);
        mVisualizer->SetWarriorColor(0, 0x00FFFF);
        mVisualizer->SetWarriorColor(1, 0xFFFF00);
        mVisualizer->Reset();
        mVisualizer->MarkCell(5, 1, scv_cot_executed);
        mVisualizer->MarkCell(6, 0, scv_cot_read);
        mVisualizer->MarkCell(7, 1, scv_cot_written);
        mVisualizer->SetWarriorInstructionPointer(0, 7);
        mView->DrawLocked();
        const TSimulatorCoreViewer& viewer = mView->Viewer();
        QCOMPARE(viewer.CapturedLineColor(4), Silver); // unowned
        QCOMPARE(viewer.CapturedLineColor(5), TColor{0xFFFF00});
        QCOMPARE(viewer.CapturedLineColor(6), TColor{0x00FFFF});
        QCOMPARE(viewer.CapturedLineColor(7), Red); // a warrior's next instruction
    }

    void listingBackgroundAndUnderlineTakeTheWindowsColour() {
        mVisualizer->SetWarriorCount(1);
        mVisualizer->Reset();
        mVisualizer->Draw();
        mView->SetCoreVisualizerLineColor(TPixel{0, 0, 255, 0});
        mSimulator->Lock();
        mView->Draw();
        mSimulator->UnLock();
        QCOMPARE(mView->Viewer().Bitmap().pixelColor(0, 0), QColor(0, 0, 255));
        // Cell 0's underline runs in the gap row below it.
        const TPixel under = mVisualizer->PixelMap().PixelAt(1, 4);
        QCOMPARE(under, (TPixel{0, 0, 255, 0}));
    }

    void lineTexts_data() {
        QTest::addColumn<int>("coreSize");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("valueA");
        QTest::addColumn<QString>("text");
        QTest::newRow("MOV.I, standard core")
            << 8000 << 42 << 0 << QStringLiteral(" 0042 MOV.I  $0000, $0001 ");
        QTest::newRow("negative number")
            << 8000 << 42 << -5 << QStringLiteral(" 0042 MOV.I  $-0005, $0001 ");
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
        instruction.xSet(1, 6, 1, static_cast<std::int16_t>(valueA), 1, 1);
        QCOMPARE(viewer.CellText(cell, instruction), text);
        QCOMPARE(viewer.CellIndexPrecisionSpecifierString(),
                 QStringLiteral("%.%1d").arg(coreSize == 1000 ? 3 : 4));
    }

    void listingShowsTheCoresCells() {
        Tinstruction imp;
        imp.xSet(1, 6, 1, 0, 1, 1);
        mSimulator->SetCoreInstruction(42, imp);
        mView->SetCellRangeStart(42);
        mView->SetCellRangeStop(43);
        mView->DrawLocked();
        QCOMPARE(mView->Viewer().CapturedLineCount(), 2);
        QCOMPARE(mView->Viewer().CellText(42, mSimulator->GetCoreInstruction(42)),
                 QStringLiteral(" 0042 MOV.I  $0000, $0001 "));
    }
};

QTEST_MAIN(TCoreViewTest)
#include "core_view_test.moc"
