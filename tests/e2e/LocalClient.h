#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace E2e {

// A client of the program's activation socket, to say to it what a second copy
// never says: garbage, too much, or nothing at all for a long time.
class TLocalClient {
public:
    explicit TLocalClient(const std::filesystem::path& socketPath);
    ~TLocalClient();
    TLocalClient(const TLocalClient&) = delete;
    TLocalClient& operator=(const TLocalClient&) = delete;

    bool Connected() const { return FConnected; }
    // Sends what the other end takes within a bounded time; returns how many bytes it took.
    std::size_t Send(std::string_view bytes);
    void Close();

private:
    int FSocket = -1;
    bool FConnected = false;
};

} // namespace E2e
