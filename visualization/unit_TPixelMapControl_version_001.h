#pragma once

// Shows one pixel map, stretched over the control. The map belongs to someone else
// (the core visualizer); the control only reads it when it paints.

#include <QWidget>

class TPixelMap;

class TPixelMapControl : public QWidget {
    Q_OBJECT

public:
    explicit TPixelMapControl(QWidget* ParaParent = nullptr);

    TPixelMap* PixelMap() const { return mPixelMap; }
    void SetPixelMap(TPixelMap* ParaPixelMap) { mPixelMap = ParaPixelMap; }

signals:
    // Pointer positions in control pixels, for whoever steers something from the image.
    void MouseDown(int ParaX, int ParaY);
    void MouseMove(int ParaX, int ParaY);
    void MouseUp(int ParaX, int ParaY);

protected:
    void paintEvent(QPaintEvent* ParaEvent) override;
    void mousePressEvent(QMouseEvent* ParaEvent) override;
    void mouseMoveEvent(QMouseEvent* ParaEvent) override;
    void mouseReleaseEvent(QMouseEvent* ParaEvent) override;

private:
    TPixelMap* mPixelMap = nullptr;
};
