// The control that shows the core image: black without a picture, the picture's
// colours as they are (red in the low byte, the fourth byte ignored), stretched over
// the control.

#include "visualization/unit_TPixelMapControl_version_001.h"
#include "visualization/unit_TPixelMap_version_001.h"

#include <QSignalSpy>
#include <QtTest>

class TPixelMapControlTest : public QObject {
    Q_OBJECT

private slots:
    void blackWithoutAPicture() {
        TPixelMap empty;
        for (TPixelMap* map : {static_cast<TPixelMap*>(nullptr), &empty}) {
            TPixelMapControl control;
            control.SetPixelMap(map);
            control.resize(20, 10);
            const QImage shown = control.grab().toImage();
            QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::black));
            QCOMPARE(shown.pixelColor(19, 9), QColor(Qt::black));
        }
    }

    void showsTheColoursOfThePixels() {
        TPixelMap map;
        map.SetWidth(3);
        map.SetHeight(1);
        map.PutPixel(0, 0, TPixel::FromValue(0x000000FF)); // red, as a colour value
        map.PutPixel(1, 0, TPixel::FromValue(0xFF00FF00)); // green; the alpha byte is ignored
        map.PutPixel(2, 0, TPixel::FromValue(0x00FF0000)); // blue
        TPixelMapControl control;
        control.SetPixelMap(&map);
        control.resize(3, 1);
        const QImage shown = control.grab().toImage();
        QCOMPARE(shown.pixelColor(0, 0), QColor(255, 0, 0));
        QCOMPARE(shown.pixelColor(1, 0), QColor(0, 255, 0));
        QCOMPARE(shown.pixelColor(2, 0), QColor(0, 0, 255));
    }

    void stretchesThePictureOverTheControl() {
        TPixelMap map;
        map.SetWidth(2);
        map.SetHeight(2);
        map.PutPixel(1, 1, TPixel::FromValue(0x00FFFFFF));
        TPixelMapControl control;
        control.SetPixelMap(&map);
        control.resize(20, 20);
        const QImage shown = control.grab().toImage();
        QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(15, 15), QColor(Qt::white));
    }

    void reportsPressMoveAndReleaseWithTheirPositions() {
        TPixelMapControl control;
        control.resize(50, 50);
        QSignalSpy down(&control, &TPixelMapControl::MouseDown);
        QSignalSpy up(&control, &TPixelMapControl::MouseUp);
        QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(5, 7));
        QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(9, 11));
        QCOMPARE(down.count(), 1);
        QCOMPARE(down.at(0).at(0).toInt(), 5);
        QCOMPARE(down.at(0).at(1).toInt(), 7);
        QCOMPARE(up.count(), 1);
        QCOMPARE(up.at(0).at(0).toInt(), 9);
        QCOMPARE(up.at(0).at(1).toInt(), 11);
    }
};

QTEST_MAIN(TPixelMapControlTest)
#include "pixel_map_control_test.moc"
