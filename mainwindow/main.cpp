// Quorvane: a desktop simulator for Core War.

#include "mainwindow/UnitMain.h"

#ifdef QUORVANE_WITH_AUDIO_PANEL
#include "audio/unit_TAudioPanel_version_001.h"
#endif

#include <QApplication>
#include <QScreen>

namespace {

// The audio controls live in the main window's audio place and follow its battles.
void InstallAudioOutput([[maybe_unused]] TFormMain& ParaFormMain) {
#ifdef QUORVANE_WITH_AUDIO_PANEL
    TAudioPanel* panel = TAudioPanel::Install(ParaFormMain.AudioPanel());
    panel->AttachSimulator(&ParaFormMain.Simulator());
    QObject::connect(&ParaFormMain, &TFormMain::BattleStarting, panel,
                     &TAudioPanel::BattleStarting);
    QObject::connect(&ParaFormMain, &TFormMain::BattleStopping, panel,
                     &TAudioPanel::BattleStopping);
    QObject::connect(&ParaFormMain, &TFormMain::SimulationClosing, panel,
                     &TAudioPanel::SimulationClosing);
    QObject::connect(&ParaFormMain, &TFormMain::WarriorCountChanged, panel,
                     &TAudioPanel::WarriorCountChanged);
    panel->RestoreWindowPosition(&ParaFormMain);
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    TFormMain formMain;
    // Centred on the desktop, unless the audio settings remember where it was.
    formMain.move(QGuiApplication::primaryScreen()->availableGeometry().center() -
                  formMain.rect().center());
    InstallAudioOutput(formMain);
    formMain.show();
    return QApplication::exec();
}
