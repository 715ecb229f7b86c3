/*
 * Fills the main window's audio place with the audio panel, hands it the window's simulator and
 * connects the window's four battle signals to the panel's slots of the same names.
 */
#include "mainwindow/audio_output.h"

#include "mainwindow/UnitMain.h"

#ifdef QUORVANE_WITH_AUDIO_PANEL
#include "audio/unit_TAudioPanel_version_001.h"
#endif

// Without QUORVANE_WITH_AUDIO_PANEL the body is empty, and [[maybe_unused]] keeps the unused
// parameter from raising a warning.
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
    // The window restores its own geometry, as Qt saves it.
#endif
}
