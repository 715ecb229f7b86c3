#pragma once

// The Core View: lists a stretch of core cells as Redcode text, underlines that
// stretch in the visualizer's image in the view's own colour, and scrolls with the
// wheel (Shift for whole pages) or by dragging. Any number can be open at once; the
// main window owns them, each in a dock of its own, and redraws them on every
// visualization tick. A click in the view (or the keyboard's focus) makes it the one
// that clicks in the core picture steer.
//
// For stepping through a battle: "Follow" keeps the instruction the next step executes
// in the middle of the listing (scrolling by hand turns it off, as the user then wants
// to look elsewhere), and a right click on a line sets or clears that cell's
// breakpoints.

#include "visualization/unit_TPixelMap_version_001.h"
#include "visualization/unit_TSimulatorCoreViewer_version_001.h"

#include <QWidget>

#include <cstdint>

class QCheckBox;
class QMenu;
class TSimulator;
class TSimulatorCoreVisualizer;
enum TBreakpointKind : std::uint8_t;

class TFormCoreView : public QWidget {
    Q_OBJECT

public:
    TFormCoreView(QWidget* ParaOwner, TSimulator* ParaSimulator);

    // The range is kept inside the core: -1 becomes the last cell, CoreSize + 3 becomes 3.
    std::int32_t CellRangeStart() const { return mSimulatorCoreViewer.CellRangeStart(); }
    void SetCellRangeStart(std::int32_t ParaStart);
    std::int32_t CellRangeStop() const { return mSimulatorCoreViewer.CellRangeStop(); }
    void SetCellRangeStop(std::int32_t ParaStop);
    std::int32_t MaxCellCount() const { return mSimulatorCoreViewer.MaxCellCount(); }

    TPixel CoreVisualizerLineColor() const { return mCoreVisualizerLineColor; }
    void SetCoreVisualizerLineColor(TPixel ParaColor) { mCoreVisualizerLineColor = ParaColor; }

    const TSimulatorCoreViewer& Viewer() const { return mSimulatorCoreViewer; }

    // Whether every draw centres the listing on the next step's program counter.
    bool Following() const;
    void SetFollowing(bool ParaOn);
    // Where the listing begins below the window's Follow bar.
    int ListingTop() const;
    // The listed cell at a point of the window, -1 where no cell is listed.
    std::int32_t CellAtPoint(QPoint ParaPoint) const;
    // The menu a right click on a cell opens (ParaCell -1: no cell, its actions
    // disabled); the caller owns it. Its actions work on the simulator at once.
    QMenu* CreateCellMenu(std::int32_t ParaCell);

    void ApplySimulatorSettings();

    // The visualization tick in parts: reading the listed cells must run under the
    // simulator's lock; underlining the range in an image and drawing the text need no
    // lock.
    void DrawUnderLock();
    void UnderlineIn(TSimulatorCoreVisualizer& ParaVisualizer) const;
    void RenderAndShow();
    // All of it, on the simulator's own visualizer; the caller holds the lock.
    void Draw();
    // Reads the cells under the lock it takes itself, then draws the text.
    void DrawLocked();

signals:
    // The view was clicked or took the keyboard's focus; the main window follows which
    // Core View the clicks in the image steer.
    void Activated(TFormCoreView* ParaView);
    // The listed range changed by scrolling, dragging or resizing; the listing is
    // already redrawn, the underline in the core image is the main window's to redraw.
    void RangeChanged(TFormCoreView* ParaView);
    // A breakpoint was set or cleared from this window's menu; the listing is already
    // redrawn, the core picture's markers are the main window's to redraw.
    void BreakpointsChanged(TFormCoreView* ParaView);

protected:
    void focusInEvent(QFocusEvent* ParaEvent) override;
    void paintEvent(QPaintEvent* ParaEvent) override;
    void resizeEvent(QResizeEvent* ParaEvent) override;
    void wheelEvent(QWheelEvent* ParaEvent) override;
    void mousePressEvent(QMouseEvent* ParaEvent) override;
    void mouseMoveEvent(QMouseEvent* ParaEvent) override;
    void mouseReleaseEvent(QMouseEvent* ParaEvent) override;
    void contextMenuEvent(QContextMenuEvent* ParaEvent) override;

private:
    void FormActivate();
    void ScrollBy(std::int32_t ParaCells);
    // Shows a new range at once, also while no battle runs and nothing else redraws.
    void ShowRangeChange();
    void CreateFollowBar();
    void FixWidthToListing();
    void FitListingToWindow();
    void CentreOn(std::int32_t ParaCell);
    void SetBreakpoint(std::int32_t ParaCell, TBreakpointKind ParaKind, bool ParaOn);
    void ClearBreakpoints();

    TSimulator* mSimulator;
    TSimulatorCoreViewer mSimulatorCoreViewer;
    TPixel mCoreVisualizerLineColor;
    QWidget* mFollowBar = nullptr;
    QCheckBox* mFollowCheckBox = nullptr;
    bool mMouseDown = false;
    std::int32_t mOldMouseX = 0;
    std::int32_t mOldMouseY = 0;
    std::int32_t mMouseX = 0;
    std::int32_t mMouseY = 0;
    int mWheelRemainder = 0;
};
