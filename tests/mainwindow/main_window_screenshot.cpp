// Takes a picture of the main window during a battle of the shipped warriors, for the
// documentation. Run under a display server (xvfb-run) or on the offscreen platform:
//
//   xvfb-run -a build/tests/mainwindow/main_window_screenshot docs/main-window.png
//
// tollwick95 must be on the search path.

#include "authoring/UnitEditorMain.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "mainwindow/UnitMain.h"
#include "mainwindow/audio_output.h"
#include "visualization/UnitCoreView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTextStream>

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

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE.png\n", argv[0]);
        return 2;
    }
    TFormMain window;
    InstallAudioOutput(window);
    window.show();
    for (const char* name : {"dwarf.red", "paper.red", "scanner.red", "imp.red"}) {
        if (!AddShippedWarrior(window, QString::fromLatin1(name))) {
            std::fprintf(stderr, "cannot compile %s (is tollwick95 on the search path?)\n", name);
            return 1;
        }
    }
    window.RefreshWarriorListView();
    window.findChild<QLineEdit*>(QStringLiteral("EditCyclesPerSecond"))
        ->setText(QStringLiteral("2000"));
    window.findChild<QPushButton*>(QStringLiteral("ButtonStartStop"))->click();
    window.MenuItemCoreViewClick();
    Wait(2500);
    const QPixmap picture = window.grab();
    window.findChild<QPushButton*>(QStringLiteral("ButtonStartStop"))->click();
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
