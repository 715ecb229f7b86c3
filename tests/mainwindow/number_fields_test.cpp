// One rule for every number the main window takes: a value outside its range, or no
// number at all, is refused at once with the range, and the field goes back to the
// value in use, which stays in use.

#include "mainwindow/UnitMain.h"
#include "mainwindow/number_field.h"
#include "simulation/unit_TSpeedThrottle_version_020.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <functional>
#include <memory>

class TNumberFieldsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TFormMain> mWindow;

    QLineEdit* Field(const QString& ParaName) {
        auto* field = mWindow->findChild<QLineEdit*>(ParaName);
        if (field == nullptr) {
            qFatal("no field %s", qPrintable(ParaName));
        }
        return field;
    }

private slots:
    void init() {
        mWindow = std::make_unique<TFormMain>();
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    }
    void cleanup() { mWindow.reset(); }

    // Fields × (below, above, not a number): each refused with the range, the field
    // back at the value in use, and the value in use unchanged.
    void everyFieldRefusesWhatItCannotTake_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("refused");
        const QStringList wholeSpeeds = {QStringLiteral("0"), QStringLiteral("999999"),
                                         QStringLiteral("fast"), QStringLiteral("2.5")};
        for (const char* name :
             {"EditActionsPerSecond", "EditWarriorsPerSecond", "EditProcessesPerSecond",
              "EditCyclesPerSecond", "EditRoundsPerSecond", "EditCustomProcesses",
              "EditCustomWarriors", "EditCustomCycles", "EditCustomRounds"}) {
            QTest::newRow(name) << QString::fromLatin1(name) << QStringLiteral("1 to 80000")
                                << wholeSpeeds;
        }
        QTest::newRow("refresh rate")
            << QStringLiteral("LabeledEditVisualizerRefreshRate") << QStringLiteral("0.1 to 1000")
            << QStringList{QStringLiteral("0.05"), QStringLiteral("1001"), QStringLiteral("often")};
    }
    void everyFieldRefusesWhatItCannotTake() {
        QFETCH(QString, field);
        QFETCH(QString, range);
        QFETCH(QStringList, refused);
        QLineEdit* edit = Field(field);
        const QString inUse = edit->text();
        const double cycleSpeed = mWindow->Throttle(TFormMain::g_cycle).Speed();
        const int interval = mWindow->VisualizationInterval();
        for (const QString& text : refused) {
            edit->setText(text);
            // Refused at once: marked, the range named, nothing taken.
            QVERIFY2(edit->toolTip().contains(range), qPrintable(edit->toolTip()));
            QCOMPARE(mWindow->Throttle(TFormMain::g_cycle).Speed(), cycleSpeed);
            QCOMPARE(mWindow->VisualizationInterval(), interval);
            // Left, the field shows the value in use again and the window says why.
            emit edit->editingFinished();
            QCOMPARE(edit->text(), inUse);
            const QString refusal = TNumberFieldRule::Of(edit)->LastRefusal();
            QVERIFY2(refusal.contains(range) && refusal.contains(text), qPrintable(refusal));
            QCOMPARE(mWindow->statusBar()->currentMessage(), refusal);
        }
    }

    // 999999 cycles a second: while typed, the last speed accepted runs and is what the
    // field shows once left; and every digit typed stays in the field while typing.
    void aSpeedBeyondTheRangeShowsTheSpeedThatRuns() {
        QLineEdit* edit = Field(QStringLiteral("EditCyclesPerSecond"));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("999999"));
        QCOMPARE(edit->text(), QStringLiteral("999999"));
        QCOMPARE(mWindow->Throttle(TFormMain::g_cycle).Speed(), 9999.0);
        emit edit->editingFinished();
        QCOMPARE(edit->text(), QStringLiteral("9999"));
    }

    // A Custom step of 0 steps nothing and says why.
    void aCustomStepTheBoxRefusesStepsNothing() {
        QLineEdit* edit = Field(QStringLiteral("EditCustomCycles"));
        edit->setText(QStringLiteral("0"));
        mWindow->findChild<QPushButton*>(QStringLiteral("Button32"))->click();
        QVERIFY(!mWindow->Running());
        QCOMPARE(edit->text(), QStringLiteral("20000"));
        QVERIFY(mWindow->statusBar()->currentMessage().contains(QStringLiteral("1 to 80000")));
    }
};

QTEST_MAIN(TNumberFieldsTest)
#include "number_fields_test.moc"
