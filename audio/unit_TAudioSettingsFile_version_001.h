#pragma once

#include <QString>

#include <optional>

// What the audio settings file keeps between two runs of the program.
struct TAudioSettings {
    std::optional<int> mAudioLeft;  // the main window's left edge, when stored
    std::optional<int> mAudioTop;   // its top edge, when stored
    int mAsioDriver = -1;           // index in the driver list, -1 for none
    bool mAsioDriverStored = false; // whether the file holds a driver choice at all
    int mChannels = 0;              // index in the channel pair list, -1 for none
};

// "quorvane.ini", a plain INI file: sections "Layout" ("Window Left", "Window Top")
// and "Audio" ("Output Device", "Channels"), decimal integers. It lives in the
// user's configuration folder rather than beside the program, which is not
// writable once installed. Section and key names are matched without regard
// to case, as in the files written by earlier versions; a missing file, a
// damaged one or a value that is not a decimal integer gives the defaults.
class TAudioSettingsFile {
public:
    static constexpr const char* FileName = "quorvane.ini";

    // $XDG_CONFIG_HOME/quorvane/quorvane.ini (by default under ~/.config).
    static QString DefaultPath();

    explicit TAudioSettingsFile(QString ParaPath = DefaultPath());

    const QString& Path() const { return mPath; }

    TAudioSettings Read() const;

    // Creates the folder and the file when missing. False when the file
    // could not be written.
    bool Write(const TAudioSettings& ParaSettings) const;

    // Stores only the driver choice, as choosing a driver does.
    bool WriteDriver(int ParaDriverIndex) const;

private:
    QString mPath;
};
