#include "visualization/UnitCoreView.h"

#include "simulation/unit_TProgramRandomGenerator_version_001.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace {

constexpr int DesignedClientWidth = 459;
constexpr int DesignedClientHeight = 384;
constexpr int WheelStep = 120; // one notch of a common mouse wheel

// A light colour: each component 128..255.
TPixel RandomLightColor() {
    auto component = [] {
        return static_cast<std::uint8_t>(128u + TProgramRandomGenerator::Below(128u));
    };
    TPixel color;
    color.mRed = component();
    color.mGreen = component();
    color.mBlue = component();
    color.mAlpha = 0;
    return color;
}

} // namespace

TFormCoreView::TFormCoreView(QWidget* ParaOwner, TSimulator* ParaSimulator)
    : QWidget(ParaOwner), mSimulator(ParaSimulator), mCoreVisualizerLineColor(RandomLightColor()) {
    setWindowTitle(QStringLiteral("Core View"));
    // The listing covers the view on every paint: no erasing, no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // A click or the keyboard makes this the view the core picture steers.
    setFocusPolicy(Qt::StrongFocus);
    CreateFollowBar();
    // The designed height is the listing's; the bar comes on top of it.
    resize(DesignedClientWidth, DesignedClientHeight + ListingTop());

    mSimulatorCoreViewer.SetSimulator(mSimulator);
    ApplySimulatorSettings();
    FixWidthToListing();
    FitListingToWindow();
    SetCellRangeStart(0);
    SetCellRangeStop(MaxCellCount() - 1);
    DrawLocked();
}

void TFormCoreView::CreateFollowBar() {
    mFollowBar = new QWidget(this);
    mFollowBar->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(mFollowBar);
    layout->setContentsMargins(4, 2, 4, 2);
    mFollowCheckBox = new QCheckBox(QStringLiteral("Follow"), mFollowBar);
    mFollowCheckBox->setObjectName(QStringLiteral("FollowCheckBox"));
    mFollowCheckBox->setToolTip(
        QStringLiteral("Keep the instruction the next step executes in the middle of the "
                       "listing. Scrolling by hand turns this off."));
    // The listing takes the keyboard's place in the window; the box is for the mouse.
    mFollowCheckBox->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(mFollowCheckBox);
    layout->addStretch(1);
    mFollowBar->setFixedHeight(mFollowBar->sizeHint().height());
    connect(mFollowCheckBox, &QCheckBox::toggled, this, [this](bool ParaOn) {
        if (ParaOn) {
            ShowRangeChange(); // centre now, also while the battle is held
        }
    });
}

bool TFormCoreView::Following() const {
    return mFollowCheckBox->isChecked();
}

void TFormCoreView::SetFollowing(bool ParaOn) {
    mFollowCheckBox->setChecked(ParaOn);
}

int TFormCoreView::ListingTop() const {
    return mFollowBar->height();
}

void TFormCoreView::FixWidthToListing() {
    // The listing has a fixed width; the view may be made wider (as a dock beside
    // wider ones is), never narrower. A new view is exactly as wide as the listing.
    const int listing =
        std::max(mSimulatorCoreViewer.MinDisplayWidth(), mFollowBar->minimumSizeHint().width());
    if (minimumWidth() != listing) {
        setMinimumWidth(listing);
        resize(listing, height());
    }
}

void TFormCoreView::FitListingToWindow() {
    mFollowBar->setGeometry(0, 0, width(), ListingTop());
    // The listing fills the view, however much wider than its lines the view is.
    mSimulatorCoreViewer.SetDisplayWidth(std::max(width(), minimumWidth()));
    mSimulatorCoreViewer.SetDisplayHeight(std::max(height() - ListingTop(), 0));
}

void TFormCoreView::ApplySimulatorSettings() {
    mSimulatorCoreViewer.SetCoreSize(mSimulator->Settings().CoreSize());
    // Another core size has numbers of another width, and so lines of another width.
    if (mFollowBar != nullptr) {
        FixWidthToListing();
        FitListingToWindow();
    }
}

static std::int32_t WrapIntoCore(std::int32_t ParaValue, std::int32_t ParaCoreSize) {
    if (ParaCoreSize <= 0) {
        return ParaValue;
    }
    std::int32_t wrapped = ParaValue % ParaCoreSize;
    if (wrapped < 0) {
        wrapped += ParaCoreSize;
    }
    return wrapped;
}

void TFormCoreView::SetCellRangeStart(std::int32_t ParaStart) {
    mSimulatorCoreViewer.SetCellRangeStart(
        WrapIntoCore(ParaStart, mSimulatorCoreViewer.CoreSize()));
}

void TFormCoreView::SetCellRangeStop(std::int32_t ParaStop) {
    mSimulatorCoreViewer.SetCellRangeStop(WrapIntoCore(ParaStop, mSimulatorCoreViewer.CoreSize()));
}

void TFormCoreView::DrawUnderLock() {
    const TPixel color = mCoreVisualizerLineColor;
    mSimulatorCoreViewer.SetBackgroundColor(
        TPixel{color.mRed, color.mGreen, color.mBlue, 0}.Value());
    // One preview serves both the centring and the listing's marks.
    const TStepPreview preview =
        mSimulatorCoreViewer.CoreSize() > 0 ? mSimulator->PreviewStep() : TStepPreview{};
    // The main window underlines every view's range after its tick, so a range moved
    // here needs no RangeChanged; emitting it would also run the receivers while the
    // lock is held.
    if (Following() && preview.mWarrior >= 0) {
        CentreOn(preview.mProgramCounter);
    }
    mSimulatorCoreViewer.Capture(preview);
}

void TFormCoreView::CentreOn(std::int32_t ParaCell) {
    const std::int32_t start = ParaCell - MaxCellCount() / 2;
    SetCellRangeStart(start);
    SetCellRangeStop(start + std::max(MaxCellCount(), 1) - 1);
}

void TFormCoreView::UnderlineIn(TSimulatorCoreVisualizer& ParaVisualizer) const {
    ParaVisualizer.DrawCoreViewerLine(CellRangeStart(), CellRangeStop(), mCoreVisualizerLineColor);
}

void TFormCoreView::Draw() {
    DrawUnderLock();
    if (TSimulatorCoreVisualizer* visualizer = mSimulator->CoreVisualizer()) {
        UnderlineIn(*visualizer);
    }
    RenderAndShow();
}

void TFormCoreView::RenderAndShow() {
    mSimulatorCoreViewer.Render();
    update();
}

void TFormCoreView::DrawLocked() {
    mSimulator->Lock();
    DrawUnderLock();
    mSimulator->UnLock();
    RenderAndShow();
}

void TFormCoreView::FormActivate() {
    emit Activated(this);
    DrawLocked();
}

void TFormCoreView::focusInEvent(QFocusEvent* ParaEvent) {
    QWidget::focusInEvent(ParaEvent);
    FormActivate();
}

void TFormCoreView::paintEvent(QPaintEvent* /*ParaEvent*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The window's colour shows in the margin and between the lines, not below the
    // last one.
    const TSimulatorCoreViewer& viewer = mSimulatorCoreViewer;
    const int lines = viewer.CapturedLineCount();
    const int listed = lines > 0 ? viewer.CellSpacingHeight() +
                                       lines * (viewer.CellHeight() + viewer.CellSpacingHeight())
                                 : 0;
    const QImage& bitmap = viewer.Bitmap();
    painter.drawImage(QPoint(0, ListingTop()), bitmap,
                      QRect(0, 0, bitmap.width(), std::min(listed, bitmap.height())));
}

void TFormCoreView::resizeEvent(QResizeEvent* ParaEvent) {
    QWidget::resizeEvent(ParaEvent);
    FixWidthToListing();
    FitListingToWindow();
    // The range follows the view's new height, a partly visible last line included:
    // a dock is resized in many steps, and a range kept from the height before each
    // step would end up as short as the smallest of them.
    SetCellRangeStop(CellRangeStart() + MaxCellCount());
    // The resized bitmap is blank until drawn again.
    ShowRangeChange();
}

void TFormCoreView::ScrollBy(std::int32_t ParaCells) {
    if (ParaCells == 0) {
        return;
    }
    // Scrolling by hand means looking elsewhere; the next tick would pull the listing
    // straight back.
    SetFollowing(false);
    SetCellRangeStart(CellRangeStart() + ParaCells);
    SetCellRangeStop(CellRangeStop() + ParaCells);
    ShowRangeChange();
}

void TFormCoreView::ShowRangeChange() {
    DrawLocked();
    emit RangeChanged(this);
}

void TFormCoreView::wheelEvent(QWheelEvent* ParaEvent) {
    ParaEvent->accept();
    if (mSimulatorCoreViewer.CoreSize() <= 0) {
        return;
    }
    // Some systems turn Shift+wheel into horizontal scrolling; either axis counts.
    const QPoint delta = ParaEvent->angleDelta();
    mWheelRemainder += delta.y() != 0 ? delta.y() : delta.x();
    const bool wholePages = (ParaEvent->modifiers() & Qt::ShiftModifier) != 0;
    const std::int32_t amount = wholePages ? MaxCellCount() : 1;
    while (mWheelRemainder <= -WheelStep) { // wheel turned toward the user: down the core
        mWheelRemainder += WheelStep;
        ScrollBy(amount);
    }
    while (mWheelRemainder >= WheelStep) {
        mWheelRemainder -= WheelStep;
        ScrollBy(-amount);
    }
}

void TFormCoreView::mousePressEvent(QMouseEvent* ParaEvent) {
    // Only the left button drags; the right one opens the cell's menu.
    if (ParaEvent->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(ParaEvent);
        return;
    }
    const QPoint position = ParaEvent->position().toPoint();
    emit Activated(this);
    mMouseDown = true;
    mOldMouseX = mMouseX = position.x();
    mOldMouseY = mMouseY = position.y();
}

void TFormCoreView::mouseMoveEvent(QMouseEvent* ParaEvent) {
    if (!mMouseDown) {
        return;
    }
    const QPoint position = ParaEvent->position().toPoint();
    mOldMouseX = mMouseX;
    mOldMouseY = mMouseY;
    mMouseX = position.x();
    mMouseY = position.y();
    ScrollBy(mMouseY - mOldMouseY);
}

void TFormCoreView::mouseReleaseEvent(QMouseEvent* ParaEvent) {
    if (ParaEvent->button() == Qt::LeftButton) {
        mMouseDown = false;
    }
}

std::int32_t TFormCoreView::CellAtPoint(QPoint ParaPoint) const {
    if (ParaPoint.y() < ListingTop()) {
        return -1;
    }
    return mSimulatorCoreViewer.CellAt(ParaPoint.y() - ListingTop());
}

void TFormCoreView::contextMenuEvent(QContextMenuEvent* ParaEvent) {
    const std::unique_ptr<QMenu> menu(CreateCellMenu(CellAtPoint(ParaEvent->pos())));
    menu->exec(ParaEvent->globalPos());
}

QMenu* TFormCoreView::CreateCellMenu(std::int32_t ParaCell) {
    auto* menu = new QMenu(this);
    const std::int32_t coreSize = mSimulatorCoreViewer.CoreSize();
    const bool isCell = coreSize > 0 && ParaCell >= 0 && ParaCell < coreSize;
    QAction* title = menu->addAction(isCell ? QStringLiteral("Cell %1").arg(ParaCell)
                                            : QStringLiteral("No cell"));
    title->setEnabled(false);
    menu->addSeparator();
    std::uint8_t kinds = 0;
    if (isCell) {
        mSimulator->Lock();
        kinds = mSimulator->BreakpointKinds(ParaCell);
        mSimulator->UnLock();
    }
    const auto addKind = [&](const QString& ParaText, TBreakpointKind ParaKind,
                             const char* ParaName) {
        QAction* action = menu->addAction(ParaText);
        action->setObjectName(QLatin1String(ParaName));
        action->setCheckable(true);
        action->setChecked((kinds & ParaKind) != 0);
        action->setEnabled(isCell);
        connect(action, &QAction::triggered, this, [this, ParaCell, ParaKind](bool ParaOn) {
            SetBreakpoint(ParaCell, ParaKind, ParaOn);
        });
    };
    addKind(QStringLiteral("Break when &executed"), bk_executed, "BreakWhenExecuted");
    addKind(QStringLiteral("Break when &written"), bk_written, "BreakWhenWritten");
    menu->addSeparator();
    QAction* clear = menu->addAction(QStringLiteral("&Clear all breakpoints"), this,
                                     &TFormCoreView::ClearBreakpoints);
    clear->setObjectName(QStringLiteral("ClearAllBreakpoints"));
    clear->setEnabled(coreSize > 0);
    return menu;
}

void TFormCoreView::SetBreakpoint(std::int32_t ParaCell, TBreakpointKind ParaKind, bool ParaOn) {
    mSimulator->Lock();
    mSimulator->SetBreakpoint(ParaCell, ParaKind, ParaOn);
    mSimulator->UnLock();
    DrawLocked();
    emit BreakpointsChanged(this);
}

void TFormCoreView::ClearBreakpoints() {
    mSimulator->Lock();
    mSimulator->ClearBreakpoints();
    mSimulator->UnLock();
    DrawLocked();
    emit BreakpointsChanged(this);
}
