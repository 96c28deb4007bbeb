#pragma once

#include <string>

// A directory of its own, removed with everything in it when this goes: for a test's
// settings file, or the directory a form takes for the executable's.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; } // with a trailing '/'
    std::string File(const std::string& name) const { return FPath + name; }
    void Write(const std::string& name, const std::string& content) const;
    // Empty when the file is not there.
    std::string Read(const std::string& name) const;

private:
    std::string FPath;
};
