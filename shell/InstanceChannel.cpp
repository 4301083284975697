/*
 * Keeps one running copy per user and lets a later start ask that copy to come to the front. Both
 * the lock file and the socket live in a folder that must pass isPrivateFolder, and an empty
 * juce::File stands for failure all the way down to fillAddress. listen() binds the socket and
 * starts a thread running serve(), which collects short messages from peers and posts the handler
 * to the message thread for each exact request. The thread shares the descriptors and the handler
 * with its owner without a mutex, so they are set before it starts and cleared after close() has
 * joined it.
 */
#include "shell/InstanceChannel.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace
{
const char kRequest[] = "Vexlo to front\n";
// Leaves out the terminating zero, so 15 bytes travel over the socket.
constexpr size_t kRequestSize = sizeof(kRequest) - 1;
constexpr int kClientTimeoutMs = 500;
const char* const kSocketName = "Vexlo.instance";
const char* const kLockName = "Vexlo.lock";

// Made with the rights given when missing; then it must pass as private.
juce::File privateFolderAt(const juce::String& path)
{
    const juce::File folder(path);
    mkdir(path.toRawUTF8(), 0700); // fails harmlessly when it exists
    return InstanceChannel::isPrivateFolder(folder) ? folder : juce::File();
}
} // namespace

bool InstanceChannel::isPrivateFolder(const juce::File& folder)
{
    struct stat st {};
    if (lstat(folder.getFullPathName().toRawUTF8(), &st) != 0)
        return false;
    // Owner bits are free, but one bit for group or others fails the test: 0700 & 077 is 0, while
    // 0750 & 077 leaves 050. Since lstat does not follow links, a symbolic link to a good folder
    // fails too.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

juce::File InstanceChannel::userFolder()
{
    // Not the runtime folder nor the temporary one that the environment
    // names: the path must be the same for every start of the user's.
    const auto uid = static_cast<juce::int64>(geteuid());
    if (auto folder = privateFolderAt("/var/tmp/vexlo-" + juce::String(uid)); folder != juce::File())
        return folder;

    // Someone else made the shared name first: the user's home as the
    // password database has it, which the environment cannot change either.
    if (const auto* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
        return privateFolderAt(juce::String::fromUTF8(entry->pw_dir) + "/.vexlo-" + juce::String(uid));
    return {};
}

//==============================================================================
InstanceLock::~InstanceLock()
{
    // Closing the descriptor is what releases the flock. The file stays on disk, so later starts
    // lock the same file.
    if (fd >= 0)
        ::close(fd);
}

juce::File InstanceLock::lockFile(const juce::File& given)
{
    const auto folder = given == juce::File() ? InstanceChannel::userFolder() : given;
    return folder == juce::File() || ! InstanceChannel::isPrivateFolder(folder) ? juce::File()
                                                                                : folder.getChildFile(kLockName);
}

InstanceLock::Outcome InstanceLock::take(const juce::File& folder)
{
    // A repeated call reports the lock already held, whatever folder it names.
    if (fd >= 0)
        return Outcome::taken;
    const auto file = lockFile(folder);
    if (file == juce::File())
        return Outcome::unavailable;
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor and holding the
    // lock after this process ends. O_NOFOLLOW makes the open fail when the name is a symbolic
    // link.
    const int f = open(file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (f < 0)
        return Outcome::unavailable;
    if (flock(f, LOCK_EX | LOCK_NB) != 0)
    {
        // Read before close(), which may change errno. Only EWOULDBLOCK means another holder;
        // other errors count as unavailable.
        const bool held = errno == EWOULDBLOCK;
        ::close(f);
        return held ? Outcome::heldElsewhere : Outcome::unavailable;
    }
    fd = f;
    return Outcome::taken;
}

//==============================================================================
namespace
{
bool fillAddress(const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName().toStdString();
    // An empty path is how a missing private folder arrives here. A path as long as sun_path is
    // refused as well, because the memcpy below copies no terminator and relies on a zeroed byte
    // being left after it.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

void setClientTimeouts(int fd)
{
    // Splits milliseconds into seconds and microseconds: 500 gives 0 s and 500000 us.
    timeval tv { kClientTimeoutMs / 1000, (kClientTimeoutMs % 1000) * 1000 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

bool peerIsThisUser(int fd)
{
    ucred cred {};
    socklen_t len = sizeof(cred);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

// Whether something listens at the socket's path now.
bool someoneListens(const sockaddr_un& address)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const int r = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    // A full queue (EAGAIN) is a listener too.
    const bool listening = r == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return listening;
}

using Clock = std::chrono::steady_clock;
} // namespace

InstanceChannel::InstanceChannel() = default;
InstanceChannel::~InstanceChannel() { close(); }

const char* InstanceChannel::requestMessage() { return kRequest; }

bool InstanceChannel::isRequest(const char* data, size_t size)
{
    return size == kRequestSize && std::memcmp(data, kRequest, kRequestSize) == 0;
}

juce::File InstanceChannel::socketFile(const juce::File& given)
{
    const auto folder = given == juce::File() ? userFolder() : given;
    return folder == juce::File() || ! isPrivateFolder(folder) ? juce::File() : folder.getChildFile(kSocketName);
}

bool InstanceChannel::listen(std::function<void()> onRequest, const juce::File& folder)
{
    // Ends an earlier session first, so calling listen() again replaces the socket, thread and
    // handler.
    close();
    sockaddr_un address {};
    const auto file = socketFile(folder);
    if (! fillAddress(file, address))
        return false;

    // A socket someone still listens on stays; one left by an instance that
    // ended without cleaning up is replaced.
    if (someoneListens(address))
        return false;

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // bind() fails on a path that exists, even when nobody listens there any more.
    unlink(address.sun_path);
    // Masks the new socket down to 0600 from the moment it appears. The mask belongs to the whole
    // process, so it is put back straight after bind().
    const auto oldMask = umask(0177);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    umask(oldMask);
    // The tests stop at the first failure, so a failed bind() neither listens nor makes the pipe.
    if (! bound || ::listen(fd, SOMAXCONN) != 0 || pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        ::close(fd);
        if (bound)
            unlink(address.sun_path);
        return false;
    }

    listenFd = fd;
    boundFile = file;
    // Shared, so that a call already queued on the message thread keeps its function alive after
    // close() drops this pointer.
    handler = std::make_shared<const std::function<void()>>(std::move(onRequest));
    thread = std::thread([this] { serve(); });
    return true;
}

void InstanceChannel::serve()
{
    struct Peer
    {
        int fd;
        // Set once on accepting and not extended by data, so sending byte by byte gains a peer no
        // time.
        Clock::time_point deadline;
        size_t got;
        // One byte longer than the request: a 16th byte fills the buffer, which ends the peer and
        // fails the size test in isRequest.
        char buffer[kRequestSize + 1];
    };
    std::vector<Peer> peers; // oldest first
    auto finish = [this](Peer& peer, bool judge) {
        ::close(peer.fd);
        if (judge && isRequest(peer.buffer, peer.got))
            juce::MessageManager::callAsync([h = handler] {
                if (*h != nullptr)
                    (*h)();
            });
    };

    std::vector<pollfd> polled;
    for (;;)
    {
        polled.clear();
        polled.push_back({ wakeFds[0], POLLIN, 0 });
        polled.push_back({ listenFd, POLLIN, 0 });
        for (const auto& peer : peers)
            polled.push_back({ peer.fd, POLLIN, 0 });

        // With no peers there is no deadline to meet, so poll sleeps until a connection or the
        // wake pipe.
        int timeoutMs = -1;
        if (! peers.empty())
        {
            const auto first = std::min_element(peers.begin(), peers.end(), [](const Peer& a, const Peer& b) {
                                   return a.deadline < b.deadline;
                               })->deadline;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
            // The cast above cuts fractions: with 0.4 ms left it gives 0, and without the added 1
            // the loop would spin until the deadline. A deadline already past gives 0.
            timeoutMs = static_cast<int>(std::max<long long>(0, left + 1));
        }
        // After an interrupted poll the entries still have the zero revents they were pushed with,
        // so the pass only checks deadlines.
        if (poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR)
            break;
        if (polled[0].revents != 0)
            break; // closing

        // Peers first: their entries follow the two fixed ones in order.
        const auto now = Clock::now();
        std::vector<Peer> kept;
        for (size_t i = 0; i < peers.size(); ++i)
        {
            auto& peer = peers[i];
            bool done = false;
            // The index holds because polled was filled from peers in this pass and new peers are
            // accepted only after this loop.
            if (polled[i + 2].revents != 0)
            {
                const auto n = recv(peer.fd, peer.buffer + peer.got, sizeof(peer.buffer) - peer.got, MSG_DONTWAIT);
                if (n > 0)
                    peer.got += static_cast<size_t>(n);
                // The peer has said all (closed) or too much.
                done = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) || peer.got == sizeof(peer.buffer);
            }
            // A deadline also judges what has come, so a peer that sent the exact request but
            // keeps its end open is still heard after 200 ms.
            if (done || now >= peer.deadline)
                finish(peer, true);
            else
                kept.push_back(peer);
        }
        // kept has the same order as before, which leaves the oldest peer at the front for the
        // eviction below.
        peers.swap(kept);

        if (polled[1].revents != 0)
        {
            // Empties the queue in one go; the listening socket does not block, so accept4 ends
            // the loop with EAGAIN.
            for (;;)
            {
                const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                {
                    if (errno == EINTR || errno == ECONNABORTED)
                        continue;
                    break;
                }
                // Tested before a place is given, so another user's connection cannot push out a
                // waiting peer.
                if (! peerIsThisUser(fd))
                {
                    ::close(fd);
                    continue;
                }
                // Full: the one waiting longest makes room.
                if (peers.size() >= static_cast<size_t>(kMaxPeers))
                {
                    // Dropped without being judged, even if its request has arrived in full.
                    finish(peers.front(), false);
                    peers.erase(peers.begin());
                }
                peers.push_back({ fd, Clock::now() + std::chrono::milliseconds(kRequestDeadlineMs), 0, {} });
            }
        }
    }
    for (auto& peer : peers)
        ::close(peer.fd);
}

void InstanceChannel::close()
{
    // Nothing is open, so the destructor can follow an explicit close().
    if (listenFd < 0)
        return;
    // The byte makes the pipe readable and wakes poll even when it waits without limit. The
    // descriptors are closed only after the join, since the thread may still be using them and the
    // system could hand their numbers out again.
    const char byte = 1;
    (void) ! write(wakeFds[1], &byte, 1);
    if (thread.joinable())
        thread.join();
    ::close(listenFd);
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    listenFd = -1;
    wakeFds[0] = wakeFds[1] = -1;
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
    setClientTimeouts(fd);
    // True means the bytes were handed over, not that the window came forward. MSG_NOSIGNAL turns
    // a vanished listener into a failed send instead of a SIGPIPE that would end the process.
    bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
                && send(fd, kRequest, kRequestSize, MSG_NOSIGNAL) == static_cast<ssize_t>(kRequestSize);
    ::close(fd);
    return sent;
}
