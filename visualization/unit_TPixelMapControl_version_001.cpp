#include "visualization/unit_TPixelMapControl_version_001.h"

#include "visualization/unit_TPixelMap_version_001.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

TPixelMapControl::TPixelMapControl(QWidget* ParaParent) : QWidget(ParaParent) {
    // Every paint covers the whole control, so the toolkit need not erase first;
    // erasing 60 times a second would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TPixelMapControl::paintEvent(QPaintEvent* /*ParaEvent*/) {
    QPainter painter(this);
    const TPixel* memory = mPixelMap != nullptr ? mPixelMap->Memory() : nullptr;
    if (memory == nullptr || mPixelMap->Width() <= 0 || mPixelMap->Height() <= 0) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The map's bytes are red, green, blue, unused: exactly the RGBX8888 layout, which
    // ignores the fourth byte. The image only wraps the map's memory, no copy is made.
    const QImage image(reinterpret_cast<const uchar*>(memory), mPixelMap->Width(),
                       mPixelMap->Height(), mPixelMap->Width() * 4, QImage::Format_RGBX8888);
    painter.drawImage(rect(), image);
}

void TPixelMapControl::mousePressEvent(QMouseEvent* ParaEvent) {
    const QPoint position = ParaEvent->position().toPoint();
    emit MouseDown(position.x(), position.y());
}

void TPixelMapControl::mouseMoveEvent(QMouseEvent* ParaEvent) {
    const QPoint position = ParaEvent->position().toPoint();
    emit MouseMove(position.x(), position.y());
}

void TPixelMapControl::mouseReleaseEvent(QMouseEvent* ParaEvent) {
    const QPoint position = ParaEvent->position().toPoint();
    emit MouseUp(position.x(), position.y());
}
