#pragma once

#include <stdexcept>
#include <string>

// The one exception type the program raises; its message is shown to the user as it stands.
class TException : public std::runtime_error {
public:
    explicit TException(const std::string& message) : std::runtime_error(message) {}
};
