#pragma once

// Halvetone's errors. Every error the program reports is printed at the top level as
// one line, the error's class name, ": " and its message, so each class names itself.

#include <stdexcept>
#include <string>

// The base class: the load-file parser and the executor raise this one itself.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& ParaMessage) : std::runtime_error(ParaMessage) {}
    virtual const char* ClassName() const noexcept { return "Exception"; }
};

// A file that exists but cannot be read.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EFOpenError"; }
};

// No audio device, a device that refuses the stream, or a sound file that cannot be
// written.
class EAudioError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EAudioError"; }
};

// The sample buffers could not be allocated.
class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EOutOfMemory"; }
};
