#pragma once

#include "texts/Catalogue.h"

#include <stdexcept>
#include <string>

// The one exception type the program raises; its message is shown to the user as it stands.
class TException : public std::runtime_error {
public:
    explicit TException(const std::string& message) : std::runtime_error(message) {}
    explicit TException(TText text) : std::runtime_error(std::string(Text(text))) {}
};

// A file that could not be written. The message is the user's; SystemError keeps the
// system's reason (errno, GetLastError()) for whoever needs more, 0 when the program itself
// refused (it would not replace a file it could not read).
class TFileWriteError : public TException {
public:
    TFileWriteError(const std::string& fileName, int systemError)
        : TException(Text(TText::ErrorCannotWrite, {{"file", fileName}})), SystemError(systemError)
    {}

    int SystemError;
};
