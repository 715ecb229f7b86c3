// Takes the pictures of the documentation: the main window during a battle of four of
// the shipped warriors, the same window held while stepping, a warrior's editor, and
// the whole screen with the window and the editor. Run under a display server;
// scripts/screenshots.sh starts one at each screen size it documents:
//
//   xvfb-run -a -s "-screen 0 1366x768x24" build/tests/mainwindow/main_window_screenshot docs
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/tests/mainwindow/main_window_screenshot docs
//   -1920
//
// The second argument, when given, is added to the names of the pictures of the window
// and the screen; the stepping and editor pictures are taken without it only.
// tollwick95 must be on the search path.

#include "authoring/UnitEditorMain.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "mainwindow/UnitMain.h"
#include "mainwindow/audio_output.h"
#include "visualization/UnitCoreView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <cstdio>

namespace {

void Wait(int ParaMilliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ParaMilliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

bool AddShippedWarrior(TFormMain& ParaWindow, const QString& ParaFileName) {
    ParaWindow.WarriorNewClick();
    TGUIWarriorManager& manager = ParaWindow.WarriorManager();
    TFormEditorMain* editor = manager.GetWarrior(manager.WarriorCount() - 1)->Editor();
    return editor->LoadFromFile(QStringLiteral(QUORVANE_SOURCE_DIR "/warriors/") + ParaFileName) &&
           editor->Compile();
}

bool Save(const QPixmap& ParaPicture, const QDir& ParaFolder, const QString& ParaName) {
    const QString path = ParaFolder.filePath(ParaName);
    if (!ParaPicture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void Trigger(TFormMain& ParaWindow, const char* ParaAction) {
    ParaWindow.findChild<QAction*>(QLatin1String(ParaAction))->trigger();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [SUFFIX]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString suffix = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    TFormMain window;
    InstallAudioOutput(window);
    window.show();
    Wait(500);
    for (const char* name : {"dwarf.red", "paper.red", "scanner.red", "imp.red"}) {
        if (!AddShippedWarrior(window, QString::fromLatin1(name))) {
            std::fprintf(stderr, "cannot compile %s (is tollwick95 on the search path?)\n", name);
            return 1;
        }
    }
    window.findChild<QLineEdit*>(QStringLiteral("EditCyclesPerSecond"))
        ->setText(QStringLiteral("2000"));
    window.findChild<QPushButton*>(QStringLiteral("ButtonStartStop"))->click();
    Wait(2500);
    // Paused, so the status box shows a warrior's instruction too.
    window.findChild<QPushButton*>(QStringLiteral("ButtonPauseUnpause"))->click();
    Wait(300);
    bool saved = Save(window.grab(), folder, QStringLiteral("main-window%1.png").arg(suffix));

    if (suffix.isEmpty()) {
        // Stepping: the Core View follows the step, which stands between its actions.
        if (TFormCoreView* view = window.ActiveFormCoreView()) {
            view->SetFollowing(true);
        }
        for (const char* step : {"MenuItemStepProcess", "MenuItemStepProcess",
                                 "MenuItemStepProcess", "MenuItemStepAction"}) {
            Trigger(window, step);
            Wait(300);
        }
        saved = saved && Save(window.grab(), folder, QStringLiteral("stepping.png"));
    }

    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("WarriorListView"));
    list->setCurrentItem(list->topLevelItem(2));
    window.WarriorOpenClick();
    TFormEditorMain* editor = window.WarriorManager().GetWarrior(2)->Editor();
    Wait(500);
    if (suffix.isEmpty()) {
        saved = saved && Save(editor->grab(), folder, QStringLiteral("editor.png"));
    }
    saved = saved && Save(window.screen()->grabWindow(0), folder,
                          QStringLiteral("screen%1.png").arg(suffix));
    window.findChild<QPushButton*>(QStringLiteral("ButtonStartStop"))->click();
    return saved ? 0 : 1;
}
