/*
 * Creates a private, randomly named folder for one compile inside a base folder owned by the user,
 * and lets the compile write and read files there. Create opens the base and the new folder as
 * descriptors, and every later call works relative to those descriptors, using O_NOFOLLOW so links
 * are not followed. WriteNewFile only creates files that do not exist yet, and ReadFile only
 * accepts regular files up to a size limit. Remove, which the destructor calls, deletes the
 * folder's entries and then the folder, and it can run again harmlessly because it resets the
 * descriptors to -1.
 */
#include "authoring/private_compile_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Access for the owner only: folders get read, write and search, files get read and write.
constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t PrivateFileMode = 0600;
// Tries before giving up on finding an unused folder name (each is random).
constexpr int NameAttempts = 64;

// Error messages use the system's text for the errno value.
std::string SystemErrorText(int ParaError) {
    return std::strerror(ParaError);
}

std::string Quoted(const std::string& ParaText) {
    return "\"" + ParaText + "\"";
}

// The folders above ParaFolder, created as the XDG rules ask for a missing base
// folder: private to the user. Folders that exist already are left alone.
void CreateParentFolders(const std::filesystem::path& ParaFolder) {
    std::filesystem::path prefix;
    // Builds each ancestor in turn. For /a/b/c/base it tries /a, /a/b and /a/b/c, and stops before
    // the base itself, which Create makes.
    for (const std::filesystem::path& part : ParaFolder.parent_path()) {
        prefix /= part;
        // The root on its own has no relative part, so it is skipped. mkdir failures, such as a
        // folder that already exists, are ignored.
        if (prefix.has_relative_path())
            ::mkdir(prefix.c_str(), PrivateFolderMode);
    }
}

std::string RandomFolderName() {
    // Each thread seeds its own generator once, so concurrent compiles do not share generator
    // state.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    char name[32];
    // "compile-", 16 hex digits and the terminating zero take 25 bytes, which fits the 32-byte
    // buffer.
    std::snprintf(name, sizeof name, "compile-%016llx",
                  static_cast<unsigned long long>(generator()));
    return name;
}

bool WriteAll(int ParaFile, const std::string& ParaBytes) {
    const char* next = ParaBytes.data();
    std::size_t left = ParaBytes.size();
    while (left > 0) {
        // A short write moves on by what was written and tries again with the rest.
        const ssize_t written = ::write(ParaFile, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that writes nothing sets no errno of its own, so EIO is set to give the
            // caller a reason.
            if (written == 0)
                errno = EIO;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads to the end of the file; false with errno set on a read error or when the
// file turns out longer than ParaLimit (errno EFBIG).
bool ReadAll(int ParaFile, std::size_t ParaLimit, std::string& ParaBytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(ParaFile, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        // The limit is checked before the bytes are appended, so ParaBytes never grows past
        // ParaLimit.
        if (ParaBytes.size() + static_cast<std::size_t>(count) > ParaLimit) {
            errno = EFBIG;
            return false;
        }
        ParaBytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace

TPrivateCompileFolder::~TPrivateCompileFolder() {
    // Remove also runs after a failed Create, closing whatever descriptors Create had opened.
    Remove();
}

bool TPrivateCompileFolder::Create(const std::filesystem::path& ParaBase, std::string& ParaWhy) {
    const std::string base = ParaBase.string();
    CreateParentFolders(ParaBase);
    // An existing base is accepted here. The checks below decide whether it may be used.
    if (::mkdir(base.c_str(), PrivateFolderMode) != 0 && errno != EEXIST) {
        ParaWhy =
            "cannot create the working folder " + Quoted(base) + ": " + SystemErrorText(errno);
        return false;
    }
    // A link in the base's place could lead anywhere: it is refused, not followed.
    mBase = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // O_NOFOLLOW makes a link fail with ELOOP, and O_DIRECTORY makes a file that is not a folder
    // fail with ENOTDIR.
    if (mBase < 0) {
        const int error = errno;
        ParaWhy =
            error == ELOOP || error == ENOTDIR
                ? "the working folder " + Quoted(base) + " is not a folder"
                : "cannot open the working folder " + Quoted(base) + ": " + SystemErrorText(error);
        return false;
    }
    // fstat inspects the folder that was actually opened, not whatever the path names now.
    struct stat info {};
    if (::fstat(mBase, &info) != 0) {
        ParaWhy =
            "cannot inspect the working folder " + Quoted(base) + ": " + SystemErrorText(errno);
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        ParaWhy = "the working folder " + Quoted(base) + " belongs to another user";
        return false;
    }
    // Nobody else may add, rename or remove entries in the base while we work in it.
    if ((info.st_mode & 077) != 0 && ::fchmod(mBase, PrivateFolderMode) != 0) {
        ParaWhy = "cannot make the working folder " + Quoted(base) +
                  " private: " + SystemErrorText(errno);
        return false;
    }
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::string name = RandomFolderName();
        // mkdirat fails with EEXIST when the name is taken, and the loop then tries a new random
        // name.
        if (::mkdirat(mBase, name.c_str(), PrivateFolderMode) == 0) {
            mName = name;
            break;
        }
        if (errno != EEXIST) {
            ParaWhy = "cannot create a folder for the compile in " + Quoted(base) + ": " +
                      SystemErrorText(errno);
            return false;
        }
    }
    // The name stays empty only when every attempt hit a name that already existed.
    if (mName.empty()) {
        ParaWhy = "cannot find an unused folder name in " + Quoted(base);
        return false;
    }
    // The path is used only in messages and by Path(). File operations go through the descriptor.
    mPath = ParaBase / mName;
    mFolder = ::openat(mBase, mName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (mFolder < 0) {
        ParaWhy = "cannot open the compile's folder " + Quoted(mPath.string()) + ": " +
                  SystemErrorText(errno);
        return false;
    }
    return true;
}

bool TPrivateCompileFolder::WriteNewFile(const std::string& ParaName, const std::string& ParaBytes,
                                         std::string& ParaWhy) const {
    // O_CREAT with O_EXCL fails when anything already has that name, including a link, so an
    // existing entry is never written into.
    const int file =
        ::openat(mFolder, ParaName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 PrivateFileMode);
    if (file < 0) {
        ParaWhy =
            "cannot create " + Quoted((mPath / ParaName).string()) + ": " + SystemErrorText(errno);
        return false;
    }
    // Some file systems report a full disk only when the file is closed.
    const bool written = WriteAll(file, ParaBytes);
    // errno is saved before close, because close may replace it.
    const int writeError = errno;
    const bool closed = ::close(file) == 0;
    if (!written || !closed) {
        ParaWhy = "cannot write " + Quoted((mPath / ParaName).string()) + ": " +
                  SystemErrorText(written ? errno : writeError);
        return false;
    }
    return true;
}

bool TPrivateCompileFolder::ReadFile(const std::string& ParaName, std::size_t ParaLimit,
                                     std::optional<std::string>& ParaBytes,
                                     std::string& ParaWhy) const {
    // Every failure path leaves ParaBytes empty.
    ParaBytes.reset();
    const std::string shown = Quoted((mPath / ParaName).string());
    // Not blocking, so that a pipe in the file's place cannot hold the compile.
    const int file =
        ::openat(mFolder, ParaName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        // A missing file counts as success with no bytes.
        if (errno == ENOENT)
            return true;
        ParaWhy = errno == ELOOP ? shown + " is a link, not the assembler's file"
                                 : "cannot open " + shown + ": " + SystemErrorText(errno);
        return false;
    }
    struct stat info {};
    std::string bytes;
    bool read = false;
    if (::fstat(file, &info) != 0) {
        ParaWhy = "cannot inspect " + shown + ": " + SystemErrorText(errno);
    } else if (!S_ISREG(info.st_mode)) {
        ParaWhy = shown + " is not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > ParaLimit) {
        ParaWhy = shown + " is larger than " + std::to_string(ParaLimit) + " bytes";
    } else if (!ReadAll(file, ParaLimit, bytes)) {
        ParaWhy = "cannot read " + shown + ": " + SystemErrorText(errno);
    } else {
        read = true;
    }
    ::close(file);
    if (read)
        ParaBytes = std::move(bytes);
    return read;
}

std::optional<std::uint64_t> TPrivateCompileFolder::FreeBytes() const {
    struct statvfs info {};
    if (mFolder < 0 || ::fstatvfs(mFolder, &info) != 0)
        return std::nullopt;
    // f_bavail counts the blocks an unprivileged user may still use, and f_frsize is the size of
    // each block.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// Removes what the compile wrote (plain entries only: the assembler makes no folders),
// then the folder itself. What cannot be removed stays; it harms nothing, since no
// compile ever looks into another's folder.
void TPrivateCompileFolder::Remove() {
    if (mFolder >= 0) {
        std::vector<std::string> names;
        // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate
        // is used and mFolder stays open for the unlinkat calls below.
        if (const int listing = ::dup(mFolder); listing >= 0) {
            if (DIR* folder = ::fdopendir(listing)) {
                while (const dirent* entry = ::readdir(folder)) {
                    const std::string name = entry->d_name;
                    if (name != "." && name != "..")
                        names.push_back(name);
                }
                ::closedir(folder);
            } else {
                ::close(listing);
            }
        }
        // Names are collected first and deleted afterwards, so the listing is not changed while it
        // is being read. With flag 0, unlinkat does not remove folders.
        for (const std::string& name : names)
            ::unlinkat(mFolder, name.c_str(), 0);
        ::close(mFolder);
        mFolder = -1;
    }
    if (mBase >= 0) {
        // AT_REMOVEDIR only succeeds on an empty folder, so the folder stays if any entry
        // survived.
        if (!mName.empty())
            ::unlinkat(mBase, mName.c_str(), AT_REMOVEDIR);
        ::close(mBase);
        mBase = -1;
    }
}
