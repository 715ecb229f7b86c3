// Quorvane: a desktop simulator for Core War.
//
//   quorvane [FILE...]    adds each warrior FILE (Redcode, or a binary warrior file) to
//                         the list, compiled for the battle settings in force
//   quorvane --help | --version

#include "core/quorvane_version.h"
#include "mainwindow/UnitMain.h"
#include "mainwindow/audio_output.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include <iostream>
#include <optional>
#include <string_view>

namespace {

constexpr int ExitRefused = 2;

constexpr const char* UsageText =
    "Usage: quorvane [FILE...]\n"
    "Adds each warrior FILE (Redcode source or binary warrior file) to the\n"
    "list, compiled for the battle settings in force.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// --help and --version are answered before the window toolkit starts, so that they
// work without a display.
std::optional<int> AnswerInformationOption(int ParaArgumentCount, char* ParaArguments[]) {
    for (int index = 1; index < ParaArgumentCount; ++index) {
        const std::string_view argument = ParaArguments[index];
        if (argument == "--") {
            break;
        }
        if (argument == "--version") {
            std::cout << "quorvane " << QuorvaneVersion() << '\n';
            return 0;
        }
        if (argument == "--help") {
            std::cout << UsageText;
            return 0;
        }
    }
    return std::nullopt;
}

// The files to open: every argument the toolkit left, "--" ending the options. An
// unknown option is refused rather than taken for a file name.
std::optional<QStringList> WarriorFiles(const QStringList& ParaArguments) {
    QStringList files;
    bool optionsEnded = false;
    for (const QString& argument : ParaArguments.mid(1)) {
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) {
            std::cerr << "quorvane: unknown option \"" << argument.toStdString() << "\"\n"
                      << UsageText;
            return std::nullopt;
        } else {
            files << QFileInfo(argument).absoluteFilePath();
        }
    }
    return files;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = AnswerInformationOption(argc, argv)) {
        return *answered;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(QuorvaneVersion()));
    const std::optional<QStringList> files = WarriorFiles(QApplication::arguments());
    if (!files) {
        return ExitRefused;
    }
    // Where it was when last closed, or centred on the screen the first time.
    TFormMain formMain;
    InstallAudioOutput(formMain);
    formMain.show();
    // Compiled as they open, each in its editor; the files that cannot be read are
    // named in one message.
    formMain.AddWarriorsFromFiles(*files, true);
    return QApplication::exec();
}
