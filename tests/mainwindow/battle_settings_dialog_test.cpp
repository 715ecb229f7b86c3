// The battle settings dialog driven as a user would: every field takes what is typed,
// and OK refuses what cannot run, naming the field as the dialog shows it and its
// range, or the warriors that would not fit. And the settings file's reader, which
// refuses the same values.

#include "mainwindow/battle_settings_dialog.h"
#include "mainwindow/settings_file.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"
#include "tests/mainwindow/gui_test_helpers.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The warriors of the list: their names and lengths as their last compile left them.
const std::vector<TSettingsWarrior> ThreeWarriors = {{"Dwarf", 4}, {"Imp", 1}, {"Paper", 8}};

} // namespace

class TBattleSettingsDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TsimulatorSettings> mSettings;
    std::unique_ptr<TBattleSettingsDialog> mDialog;

    void Type(const char* ParaField, const QString& ParaText) {
        QLineEdit* field = mDialog->Field(ParaField);
        QVERIFY2(field != nullptr, ParaField);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, ParaText);
    }

    // Presses OK; the text of the refusal, empty when the dialog took the settings.
    QString PressOk() {
        const auto answer = AnswerNextMessageBox(QMessageBox::Ok);
        mDialog->accept();
        if (!answer->mAnswered) {
            return QString();
        }
        return answer->mText;
    }

private slots:
    void init() {
        mSettings = std::make_unique<TsimulatorSettings>();
        mSettings->SetBattleType(sbt_multi);
        mDialog = std::make_unique<TBattleSettingsDialog>(*mSettings);
        mDialog->SetListedWarriors(ThreeWarriors);
        mDialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(mDialog.get()));
    }
    void cleanup() {
        mDialog.reset();
        mSettings.reset();
    }

    void aFiveDigitCoreSizeKeepsEveryDigitAndIsRefusedWithItsRange() {
        Type("CoreSize", QStringLiteral("65536"));
        QCOMPARE(mDialog->Field("CoreSize")->text(), QStringLiteral("65536"));
        const QString refusal = PressOk();
        QVERIFY2(refusal.contains(
                     QStringLiteral("Core size must be between 1 and 65535; 65536 is outside.")),
                 qPrintable(refusal));
        QVERIFY(mDialog->isVisible());
        QCOMPARE(mDialog->result(), int{QDialog::Rejected});
        // The field to mend has the keyboard.
        QCOMPARE(mDialog->focusWidget(), mDialog->Field("CoreSize"));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("typed"); // field, text, field, text, ...
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no rounds") << QStringList{QStringLiteral("Rounds"), QStringLiteral("0")}
                                   << QStringLiteral("Rounds must be between 1 and 1000000; 0 "
                                                     "is outside.");
        QTest::newRow("not a whole number")
            << QStringList{QStringLiteral("Cycles"), QStringLiteral("8e4")}
            << QStringLiteral("Cycles per round must be between 1 and 2147483647; \"8e4\" is not "
                              "a whole number.");
        QTest::newRow("beyond any number")
            << QStringList{QStringLiteral("Processes"), QStringLiteral("99999999999999999999999")}
            << QStringLiteral("Processes per warrior must be between 1 and 1000000; "
                              "99999999999999999999999 is outside.");
        QTest::newRow("P-space larger than the core")
            << QStringList{QStringLiteral("CoreSize"), QStringLiteral("800"),
                           QStringLiteral("PSpaceSize"), QStringLiteral("900")}
            << QStringLiteral("The P-space size (900) is larger than the core size (800).");
        QTest::newRow("a listed warrior too long")
            << QStringList{QStringLiteral("MaxLength"), QStringLiteral("7")}
            << QStringLiteral("Warrior 3 (Paper) has 8 instructions; the maximum warrior length "
                              "is 7.");
        QTest::newRow("no room for the list")
            << QStringList{QStringLiteral("CoreSize"), QStringLiteral("800"),
                           QStringLiteral("MaxLength"), QStringLiteral("200")}
            << QStringLiteral("A core of 800 cells has room for 2 warriors of a maximum warrior "
                              "length of 200 (each takes 399 cells); the battle has 3.");
    }
    void refusals() {
        QFETCH(QStringList, typed);
        QFETCH(QString, refusal);
        for (int index = 0; index + 1 < typed.size(); index += 2) {
            Type(qPrintable(typed[index]), typed[index + 1]);
        }
        const QString shown = PressOk();
        QVERIFY2(shown.contains(refusal), qPrintable(shown));
        QVERIFY(mDialog->isVisible());
    }

    void aSmallCoreThatHoldsTheListIsTaken() {
        Type("CoreSize", QStringLiteral("800"));
        // The P-space at its sixteenth of the core follows the core, once it is typed.
        QCOMPARE(PressOk(), QString());
        QCOMPARE(mDialog->Field("PSpaceSize")->text(), QStringLiteral("50"));
        QCOMPARE(mDialog->result(), int{QDialog::Accepted});
        TsimulatorSettings taken;
        mDialog->ApplyTo(taken);
        QCOMPARE(taken.CoreSize(), 800);
        QCOMPARE(taken.PSpaceSize(), 50);
        QCOMPARE(taken.MaxWarriorSize(), 100);
        QCOMPARE(taken.MaxWarriorCount(), 4);
    }

    // The P-space follows the core size the user has finished typing, is never 0, and
    // stays as the user typed it once they have; a core size refused is the only fault.
    void thePSpaceFollowsAFinishedCoreSizeUntilTyped_data() {
        QTest::addColumn<QString>("core");
        QTest::addColumn<QString>("pspace");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("pspaceShown");
        QTest::newRow("typed with a separator")
            << QStringLiteral("8,000") << QString()
            << QStringLiteral("Core size must be between 1 and") << QStringLiteral("500");
        QTest::newRow("small core")
            << QStringLiteral("10") << QString() << QString() << QStringLiteral("1");
        QTest::newRow("P-space typed")
            << QStringLiteral("800") << QStringLiteral("40") << QString() << QStringLiteral("40");
    }
    void thePSpaceFollowsAFinishedCoreSizeUntilTyped() {
        QFETCH(QString, core);
        QFETCH(QString, pspace);
        QFETCH(QString, refusal);
        QFETCH(QString, pspaceShown);
        mDialog->SetListedWarriors({});
        // Short warriors, so that even a core of 10 has room for one.
        Type("MaxLength", QStringLiteral("2"));
        if (!pspace.isEmpty()) {
            Type("PSpaceSize", pspace);
        }
        Type("CoreSize", core);
        // Half typed, the core size moves nothing.
        QCOMPARE(mDialog->Field("PSpaceSize")->text(),
                 pspace.isEmpty() ? QStringLiteral("500") : pspace);
        // A refusal is read from the dialog: a message box answer left waiting by an
        // earlier test could take the box.
        const QString shown = refusal.isEmpty() ? PressOk() : mDialog->Refusal();
        QVERIFY2(refusal.isEmpty() ? shown.isEmpty() : shown.contains(refusal), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("P-space")), qPrintable(shown));
        QCOMPARE(mDialog->Field("PSpaceSize")->text(), pspaceShown);
    }

    // The file of earlier versions is taken over once, its keys in today's words; from
    // then on it is not read.
    void theOldSettingsFileIsTakenOverOnce() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("quorvane.ini"));
        QFile old(folder.filePath(QStringLiteral("QuorvaneASIOSettings.INI")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("[Layout]\nAudio Left=5\n[Audio]\nAsio Driver=2\n[Battle]\nRounds=7\n");
        old.close();
        QVERIFY(TakeOverOldSettingsFile(path));
        QFile taken(path);
        QVERIFY(taken.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(taken.readAll());
        taken.close();
        QVERIFY2(text.contains(QStringLiteral("Window Left=5")) &&
                     text.contains(QStringLiteral("Output Device=2")) &&
                     !text.contains(QStringLiteral("Asio")),
                 qPrintable(text));
        TsimulatorSettings settings;
        QVERIFY(ReadBattleSettings(path, settings).isEmpty());
        QCOMPARE(settings.MaxRounds(), 7);
        // Once there is a settings file, the old one is left alone.
        QVERIFY(!TakeOverOldSettingsFile(path));
    }

    void theSettingsFileIsReadWithTheSameLimits_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("coreSize");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("pspaceSize");
        QTest::addColumn<QString>("problem"); // "" when everything was taken
        QTest::newRow("good") << QStringLiteral("CoreSize=800\nRounds=7\nPSpaceSize=40\n") << 800
                              << 7 << 40 << QString();
        QTest::newRow("core beyond its range")
            << QStringLiteral("CoreSize=65536\nRounds=7\n") << 8000 << 7 << 500
            << QStringLiteral("CoreSize must be between 1 and 65535; 65536 is outside. It was "
                              "not used.");
        QTest::newRow("no rounds") << QStringLiteral("Rounds=0\n") << 8000 << 100 << 500
                                   << QStringLiteral("Rounds must be between 1 and 1000000; 0 "
                                                     "is outside.");
        QTest::newRow("P-space larger than the core")
            << QStringLiteral("CoreSize=800\nRounds=7\nPSpaceSize=900\n") << 8000 << 100 << 500
            << QStringLiteral("The battle settings were not used: The P-space size (900) is "
                              "larger than the core size (800).");
    }
    void theSettingsFileIsReadWithTheSameLimits() {
        QFETCH(QString, section);
        QFETCH(int, coreSize);
        QFETCH(int, rounds);
        QFETCH(int, pspaceSize);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("settings.INI"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("[Layout]\nWindow Left=5\n\n[Battle]\n" + section).toUtf8());
        file.close();
        TsimulatorSettings settings;
        const QStringList problems = ReadBattleSettings(path, settings);
        QCOMPARE(settings.CoreSize(), coreSize);
        QCOMPARE(settings.MaxRounds(), rounds);
        QCOMPARE(settings.PSpaceSize(), pspaceSize);
        if (problem.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('|'))));
        } else {
            QVERIFY2(problems.join(QLatin1Char(' ')).contains(problem),
                     qPrintable(problems.join(QLatin1Char('|'))));
        }
    }
};

QTEST_MAIN(TBattleSettingsDialogTest)
#include "battle_settings_dialog_test.moc"
