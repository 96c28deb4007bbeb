#include "app/SingleInstance.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Qt falls back to a private directory of its own when XDG_RUNTIME_DIR is unset or unsafe.
std::string RuntimeDirectory()
{
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)).toStdString();
}

int TakeLock(const std::string& path)
{
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return -1;
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        close(file);
        return -1;
    }
    return file;
}

// The launcher's token for this start: a compositor or a window manager lets the running
// copy take the focus with it, as the user's own doing. A Wayland token first: where both
// are set, they name the same launch.
// One the running copy would refuse (see TActivationServer) is left out, and the request still goes.
std::string ActivationRequest()
{
    constexpr std::size_t MaxTokenBytes = 256;
    const std::string request = "activate";
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const std::string_view token = std::getenv(name) != nullptr ? std::getenv(name) : "";
        if (!token.empty() && token.size() <= MaxTokenBytes
            && std::ranges::all_of(token, [](char c) { return c > ' ' && c < 0x7F; }))
            return request + " " + std::string(token);
    }
    return request;
}

} // namespace

TSingleInstance::TSingleInstance()
{
    const std::string directory = RuntimeDirectory();
    if (directory.empty())
        return;
    const std::string base = directory + "/" + SingleInstanceName;
    FSocketPath = base + ".socket";
    FLockFile = TakeLock(base);
}

TSingleInstance::~TSingleInstance()
{
    if (FLockFile >= 0)
        close(FLockFile);
}

void TSingleInstance::ActivateFirst() const
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (FSocketPath.empty() || FSocketPath.size() >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, FSocketPath.c_str(), FSocketPath.size() + 1);

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return;
    // Bounds the connect as well as the send on a Unix socket.
    const timeval timeout{1, 0};
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = ActivationRequest();
        [[maybe_unused]] const ssize_t sent = send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    }
    close(socket);
}
