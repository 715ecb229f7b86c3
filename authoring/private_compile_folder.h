#pragma once

// A fresh folder for one compile. The assembler driver keeps its working files in the
// user's cache folder, which may hold anything by the time a compile starts: files or
// links planted there while it was open to others, a script someone else wrote, the
// results of an earlier compile. None of that is trusted. Each compile makes a new
// folder of its own inside a private base folder, creates every file in it anew
// without following links, and removes it when it is done.
//
// Every operation works through the folder's open descriptor, never through its path
// again, so renaming folders above it cannot redirect a write.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class TPrivateCompileFolder {
public:
    TPrivateCompileFolder() = default;
    TPrivateCompileFolder(const TPrivateCompileFolder&) = delete;
    TPrivateCompileFolder& operator=(const TPrivateCompileFolder&) = delete;
    // Removes the folder with everything in it.
    ~TPrivateCompileFolder();

    // Makes ParaBase (and the folders above it) when missing, private to the user;
    // refuses a base that is a link, not a folder or another user's, and makes an open
    // base private. Then creates a new, empty folder inside it. False, with the reason
    // in ParaWhy, when any of that fails.
    bool Create(const std::filesystem::path& ParaBase, std::string& ParaWhy);

    // The open folder, for a helper to start in.
    int Descriptor() const { return mFolder; }
    const std::filesystem::path& Path() const { return mPath; }

    // Creates the file ParaName in the folder (it must not exist yet; a link in its
    // place is not followed) and writes ParaBytes to it.
    bool WriteNewFile(const std::string& ParaName, const std::string& ParaBytes,
                      std::string& ParaWhy) const;

    // Reads the regular file ParaName whole into ParaBytes; no file of that name leaves
    // ParaBytes empty (nullopt) and succeeds. Files larger than ParaLimit bytes, links
    // and anything but a regular file fail.
    bool ReadFile(const std::string& ParaName, std::size_t ParaLimit,
                  std::optional<std::string>& ParaBytes, std::string& ParaWhy) const;

    // Bytes an ordinary user may still write on the folder's file system.
    std::optional<std::uint64_t> FreeBytes() const;

private:
    void Remove();

    int mBase = -1;
    int mFolder = -1;
    std::string mName;
    std::filesystem::path mPath;
};
