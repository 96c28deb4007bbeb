/*
 * Connects to a Unix stream socket and writes raw bytes to it. Where the constructor fails,
 * FConnected stays false and Send returns 0.
 */
#include "LocalClient.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace E2e {

TLocalClient::TLocalClient(const std::filesystem::path& socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    // The terminating zero must fit too, so a path of exactly this size is already too long.
    if (path.size() >= sizeof address.sun_path) {
        return;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    FSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0) {
        return;
    }
    // A peer that stops reading must not hang the test.
    const timeval timeout{2, 0};
    setsockopt(FSocket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    FConnected = connect(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

TLocalClient::~TLocalClient()
{
    Close();
}

std::size_t TLocalClient::Send(std::string_view bytes)
{
    std::size_t sent = 0;
    while (FConnected && sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an error here, not a SIGPIPE that ends the test
        // process.
        const ssize_t count = send(FSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            break; // refused, reset or timed out: the peer has had enough
        }
        sent += static_cast<std::size_t>(count);
    }
    return sent;
}

void TLocalClient::Close()
{
    if (FSocket >= 0) {
        close(FSocket);
    }
    // Lets the destructor call this again without closing a descriptor number since reused.
    FSocket = -1;
    FConnected = false;
}

} // namespace E2e
