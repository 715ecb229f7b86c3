// Quorvane: a desktop simulator for Core War.

#include "mainwindow/UnitMain.h"
#include "mainwindow/audio_output.h"

#include <QApplication>
#include <QScreen>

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
