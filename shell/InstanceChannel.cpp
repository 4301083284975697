#include "shell/InstanceChannel.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
const char kRequest[] = "Vexlo to front\n";
constexpr size_t kRequestSize = sizeof(kRequest) - 1;
constexpr int kPeerTimeoutMs = 500;
const char* const kSocketName = "Vexlo.instance";

} // namespace

bool InstanceChannel::isPrivateFolder(const juce::File& folder)
{
    struct stat st {};
    if (lstat(folder.getFullPathName().toRawUTF8(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

namespace
{
bool fillAddress(const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName().toStdString();
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

void setTimeouts(int fd)
{
    timeval tv { kPeerTimeoutMs / 1000, (kPeerTimeoutMs % 1000) * 1000 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

bool peerIsThisUser(int fd)
{
    ucred cred {};
    socklen_t len = sizeof(cred);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}
} // namespace

InstanceChannel::InstanceChannel() = default;
InstanceChannel::~InstanceChannel() { close(); }

const char* InstanceChannel::requestMessage() { return kRequest; }

bool InstanceChannel::isRequest(const char* data, size_t size)
{
    return size == kRequestSize && std::memcmp(data, kRequest, kRequestSize) == 0;
}

juce::File InstanceChannel::socketFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    {
        const juce::File folder(juce::String::fromUTF8(runtime));
        if (isPrivateFolder(folder))
            return folder;
    }

    const auto own = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("Vexlo-" + juce::String(static_cast<int>(geteuid())));
    mkdir(own.getFullPathName().toRawUTF8(), 0700); // fails harmlessly when it exists
    return isPrivateFolder(own) ? own : juce::File();
}

juce::File InstanceChannel::socketFile(const juce::File& given)
{
    const auto folder = given == juce::File() ? socketFolder() : given;
    return folder == juce::File() || ! isPrivateFolder(folder) ? juce::File() : folder.getChildFile(kSocketName);
}

bool InstanceChannel::listen(std::function<void()> onRequest, const juce::File& folder)
{
    close();
    sockaddr_un address {};
    const auto file = socketFile(folder);
    if (! fillAddress(file, address))
        return false;

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    // Only the instance that holds the single-instance lock listens, so a
    // socket left at this path is from one that ended without cleaning up.
    unlink(address.sun_path);
    const auto oldMask = umask(0177);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    umask(oldMask);
    if (! bound || ::listen(fd, 4) != 0)
    {
        ::close(fd);
        return false;
    }

    listenFd = fd;
    boundFile = file;
    handler = std::make_shared<const std::function<void()>>(std::move(onRequest));
    thread = std::thread([this] { acceptLoop(); });
    return true;
}

void InstanceChannel::acceptLoop()
{
    for (;;)
    {
        const int peer = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // closed
        }

        setTimeouts(peer);
        char buffer[kRequestSize + 1];
        size_t got = 0;
        if (peerIsThisUser(peer))
        {
            // Read until the peer closes, the buffer is full or it stalls.
            while (got < sizeof(buffer))
            {
                const auto n = recv(peer, buffer + got, sizeof(buffer) - got, 0);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
        }
        ::close(peer);

        if (isRequest(buffer, got))
            juce::MessageManager::callAsync([h = handler] {
                if (*h != nullptr)
                    (*h)();
            });
    }
}

void InstanceChannel::close()
{
    if (listenFd < 0)
        return;
    shutdown(listenFd, SHUT_RDWR); // wakes the blocking accept
    if (thread.joinable())
        thread.join();
    ::close(listenFd);
    listenFd = -1;
    unlink(boundFile.getFullPathName().toRawUTF8());
    handler = nullptr;
}

bool InstanceChannel::requestFront(const juce::File& folder)
{
    sockaddr_un address {};
    if (! fillAddress(socketFile(folder), address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    setTimeouts(fd);
    bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
                && send(fd, kRequest, kRequestSize, MSG_NOSIGNAL) == static_cast<ssize_t>(kRequestSize);
    ::close(fd);
    return sent;
}
