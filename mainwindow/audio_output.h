#pragma once

// Puts the audio output's controls into the main window's audio place and lets them
// follow its battles. Does nothing in a build without the audio output.

class TFormMain;

void InstallAudioOutput(TFormMain& ParaFormMain);
