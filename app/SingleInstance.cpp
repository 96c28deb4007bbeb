#include "app/SingleInstance.h"

#include <QFile>
#include <QStandardPaths>

#include <cstring>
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
        static constexpr char Request[] = "activate";
        [[maybe_unused]] const ssize_t sent = send(socket, Request, sizeof Request - 1, MSG_NOSIGNAL);
    }
    close(socket);
}
