// The process and P-space pictures below the core image.

#include "mainwindow/battle_images.h"

#include <QtTest>

class TBattleImagesTest : public QObject {
    Q_OBJECT

private slots:
    void processCountsLandInTheirCycleColumn() {
        TProcessHistoryImage image;
        image.Restart({0x00FFFF, 0xFFFF00}, 800, 8000);
        image.Sample(400, {5, 7});
        image.Sample(400, {3, 9}); // the same column keeps the highest count
        QCOMPARE(image.RecordedCount(0, 400), 5);
        QCOMPARE(image.RecordedCount(1, 400), 9);
        QCOMPARE(image.RecordedCount(0, 401), -1);
        image.Sample(100000, {1, 1}); // beyond the round's end: the last column
        QCOMPARE(image.RecordedCount(0, 799), 1);
    }

    void aNewRoundStartsAFreshPicture() {
        TProcessHistoryImage image;
        image.Restart({0x00FFFF}, 800, 8000);
        image.Sample(600, {4});
        image.Sample(10, {2});
        QCOMPARE(image.RecordedCount(0, 600), -1);
        QCOMPARE(image.RecordedCount(0, 10), 2);
    }

    void moreCountsThanWarriorsAreIgnored() {
        TProcessHistoryImage image;
        image.Restart({0x00FFFF}, 800, 8000);
        image.Sample(0, {1, 2, 3});
        QCOMPARE(image.RecordedCount(0, 0), 1);
        QCOMPARE(image.RecordedCount(1, 0), -1);
        QVERIFY(!image.grab().isNull());
    }

    // The time axis names cycle 0, the quarters and the last cycle, each once, and
    // before any battle the round the settings give.
    void theTimeAxisNamesEachCycleOnce() {
        TProcessHistoryImage image;
        image.SetMaxCycles(80000);
        QCOMPARE(image.AxisCycles(), (std::vector<std::int64_t>{0, 20000, 40000, 60000, 80000}));
        image.Restart({0x00FFFF}, 3, 8000);
        QCOMPARE(image.AxisCycles(), (std::vector<std::int64_t>{0, 1, 2, 3}));
    }

    void pSpaceCellsShowInTheirWarriorsBand() {
        TPSpaceImage image;
        image.Restart({0x0000FF, 0x00FF00}, 8000);
        std::vector<std::uint16_t> first(500, 0);
        std::vector<std::uint16_t> second(500, 0);
        first[0] = 7999;
        second[499] = 4000;
        image.Sample({first, second});
        const QImage shown = image.grab().toImage();
        QVERIFY(shown.pixelColor(0, 5).red() > 200); // warrior 0, cell 0: bright red
        QCOMPARE(shown.pixelColor(250, 5), QColor(Qt::black));
        QVERIFY(shown.pixelColor(499, 30).green() > 100); // warrior 1, last cell
        QCOMPARE(shown.pixelColor(0, 30), QColor(Qt::black));
    }
};

QTEST_MAIN(TBattleImagesTest)
#include "battle_images_test.moc"
