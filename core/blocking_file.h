#pragma once

// Files a user names that a program must not open: a FIFO (or a socket) blocks the
// open until another process comes to its other end, and the program would hang
// with no word. Such a path is refused with a message instead.

#include <filesystem>
#include <string>

// Whether ParaPath names a FIFO or a socket (following links). A path that does not
// exist, or cannot be looked at, is none: opening it reports what is wrong.
inline bool NamesABlockingFile(const std::string& ParaPath) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(ParaPath, error);
    return !error && (status.type() == std::filesystem::file_type::fifo ||
                      status.type() == std::filesystem::file_type::socket);
}

// The message for such a path.
inline std::string BlockingFileText(const std::string& ParaPath) {
    return ParaPath + ": a FIFO or socket, not a file; it is not opened";
}
