// The main window's visualization tick with an 8000-cell core and three Core Views.
//
// TickUnderLock is the part that holds the simulator's lock (copying the core marks,
// the Core Views' cells, process counts and P-space): the worker waits for it about 60
// times a second, so it must stay well under a millisecond. WholeTick adds what
// follows without the lock: the core image, the Core Views' text and the repaint.

#include "mainwindow/UnitMain.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/UnitCoreView.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "visualization_tick_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(argc, argv);
    return application;
}

// A main window whose image shows a busy battle of two warriors: every cell marked,
// varied instructions in the core, and three Core Views open.
class TBusyMainWindow {
public:
    TBusyMainWindow() {
        TSimulatorCoreVisualizer& visualizer = mWindow.CoreVisualizer();
        visualizer.SetWarriorCount(2);
        visualizer.SetWarriorColor(0, 0x00FFFF);
        visualizer.SetWarriorColor(1, 0xFFFF00);
        visualizer.Reset();
        std::uint32_t noise = 12345;
        for (std::int32_t cell = 0; cell < visualizer.CoreSize(); ++cell) {
            noise = noise * 1103515245u + 12345u;
            const auto operation =
                static_cast<TSimulatorCoreVisualizerCellOperationType>((noise >> 16) % 7);
            visualizer.MarkCell(cell, static_cast<std::uint8_t>((noise >> 8) & 1u), operation);
            Tinstruction instruction;
            instruction.xSet(static_cast<std::uint8_t>((noise >> 20) % 18),
                             static_cast<std::uint8_t>((noise >> 12) % 27),
                             static_cast<std::uint8_t>((noise >> 4) % 8),
                             static_cast<std::uint16_t>(noise % 8000),
                             static_cast<std::uint8_t>((noise >> 9) % 8),
                             static_cast<std::int16_t>((noise >> 3) % 8000));
            mWindow.Simulator().SetCoreInstruction(cell, instruction);
        }
        visualizer.SetWarriorInstructionPointer(0, 100);
        visualizer.SetWarriorInstructionPointer(1, 4000);
        for (int view = 0; view < 3; ++view) {
            mWindow.MenuItemCoreViewClick();
        }
        std::int32_t start = 0;
        for (TFormCoreView* view : mWindow.CoreViews()) {
            view->SetCellRangeStart(start);
            view->SetCellRangeStop(start + view->MaxCellCount() - 1);
            start += 2500;
        }
    }

    TFormMain& Window() { return mWindow; }

private:
    TFormMain mWindow;
};

void TickUnderLock(benchmark::State& ParaState) {
    Application();
    TBusyMainWindow busy;
    TFormMain& window = busy.Window();
    for (auto _ : ParaState) {
        window.Simulator().Lock();
        window.CaptureFrame();
        window.Simulator().UnLock();
    }
}
BENCHMARK(TickUnderLock)->Unit(benchmark::kMicrosecond);

// What the tick does after releasing the lock, for comparison: the core image drawn
// from the copied marks.
void CoreImageFromCopy(benchmark::State& ParaState) {
    Application();
    TBusyMainWindow busy;
    TFormMain& window = busy.Window();
    window.Simulator().Lock();
    window.CaptureFrame();
    window.Simulator().UnLock();
    TSimulatorCoreVisualizer image = window.FrameVisualizer();
    for (auto _ : ParaState) {
        image.Draw();
    }
}
BENCHMARK(CoreImageFromCopy)->Unit(benchmark::kMicrosecond);

void WholeTick(benchmark::State& ParaState) {
    Application();
    TBusyMainWindow busy;
    TFormMain& window = busy.Window();
    window.show();
    for (auto _ : ParaState) {
        window.TimerVisualizationTimer();
    }
}
BENCHMARK(WholeTick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
