/*
 * Exercises a Unix socket channel that carries one fixed request between processes, and a lock
 * that admits one holder per folder. The fixture listens on a private folder and counts requests;
 * the tests then connect as a well-behaved client, as senders of wrong bytes or as silent peers,
 * and run the message loop until the count moves. Both channel and lock refuse a folder that
 * others can reach, so the tests set its mode to 0700 before using it.
 */
#include "shell/InstanceChannel.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
using vexlo::test::runLoopUntil;

// A private folder of the test's own, so no running application's channel is touched.
class InstanceChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before listen, which refuses a folder with wider permissions.
        ASSERT_EQ(chmod(dir.get().getFullPathName().toRawUTF8(), 0700), 0);
        ASSERT_TRUE(channel.listen([this] { ++requests; }, dir.get()));
    }

    // Sends raw bytes to the channel as another process would.
    void send(const void* data, size_t size)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = InstanceChannel::socketFile(dir.get()).getFullPathName().toStdString();
        // No terminator is copied: the zeroed address supplies it, provided the path is shorter
        // than sun_path.
        std::memcpy(address.sun_path, path.c_str(), path.size());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // With size 0 the peer connects and leaves without a byte. MSG_NOSIGNAL and the ignored
        // result allow for a channel that hangs up before taking everything; SIGPIPE would end the
        // test process.
        if (size > 0)
            (void) ::send(fd, data, size, MSG_NOSIGNAL);
        close(fd);
    }

    vexlo::test::TemporaryFolder dir;
    // Declared after dir so that it is destroyed first, while its folder is still there.
    InstanceChannel channel;
    int requests = 0;
};
} // namespace

TEST_F(InstanceChannelTest, TheOneRequestReachesTheMessageThreadAndNothingElseDoes)
{
    EXPECT_TRUE(InstanceChannel::requestFront(dir.get()));
    EXPECT_TRUE(runLoopUntil([this] { return requests == 1; }, vexlo::test::waitLimitMs()));

    const std::string request = InstanceChannel::requestMessage();
    // Near misses on both sides: nothing, the request without its last byte, the request twice
    // over, another text, and 4096 bytes with no request in them.
    const std::string others[] = { "", request.substr(0, request.size() - 1), request + request,
                                   "open /etc/passwd\n", std::string(4096, 'x') };
    for (const auto& other : others)
        send(other.data(), other.size());
    // One more real request last, so that the others had their turn.
    EXPECT_TRUE(InstanceChannel::requestFront(dir.get()));
    // Waits for at least 2, not exactly 2, so a wrongly accepted message ends the wait; the 100 ms
    // after it let late ones in before the exact check.
    EXPECT_TRUE(runLoopUntil([this] { return requests >= 2; }, vexlo::test::waitLimitMs()));
    runLoopUntil([] { return false; }, 100);
    EXPECT_EQ(requests, 2);
}

TEST_F(InstanceChannelTest, SocketIsOpenOnlyToItsOwnerAndGoesWithTheChannel)
{
    const auto file = InstanceChannel::socketFile(dir.get());
    struct stat st {};
    ASSERT_EQ(lstat(file.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());

    channel.close();
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(InstanceChannel::requestFront(dir.get()));
}

TEST_F(InstanceChannelTest, FoldersOthersCanReachAreRefused)
{
    vexlo::test::TemporaryFolder open;
    ASSERT_EQ(chmod(open.get().getFullPathName().toRawUTF8(), 0755), 0);
    EXPECT_FALSE(InstanceChannel::isPrivateFolder(open.get()));
    EXPECT_EQ(InstanceChannel::socketFile(open.get()), juce::File());
    InstanceChannel other;
    EXPECT_FALSE(other.listen([] {}, open.get()));

    // A link to a private folder is not the folder.
    const auto link = open.child("link");
    // The target passes the check by itself, so it is the link that gets refused.
    ASSERT_EQ(symlink(dir.get().getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE(InstanceChannel::isPrivateFolder(link));

    EXPECT_TRUE(InstanceChannel::isPrivateFolder(InstanceChannel::socketFolder()));
}

namespace
{
// A peer that connects and then stays, sending nothing or a byte now and then.
int connectIdle(const juce::File& socket)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = socket.getFullPathName().toStdString();
    std::memcpy(address.sun_path, path.c_str(), path.size());
    // A failed socket call leaves fd at -1, so both failures come back as -1; otherwise the caller
    // has to close the descriptor.
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double timeFactor()
{
    // Stretches the time limits on slow machines: with 3, the limits of 1.0 and 0.2 seconds become
    // 3.0 and 0.6. Unset, zero, negative or non-numeric values give 1.
    const char* f = std::getenv("VEXLO_TIME_FACTOR");
    return f != nullptr && std::atof(f) > 0 ? std::atof(f) : 1.0;
}
} // namespace

TEST_F(InstanceChannelTest, IdlePeersNeitherKeepARequestOutNorHoldTheClose)
{
    std::vector<int> idle;
    for (int i = 0; i < 64; ++i)
    {
        const int fd = connectIdle(InstanceChannel::socketFile(dir.get()));
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    // One more trickles a byte of the request at a time.
    const int trickler = connectIdle(InstanceChannel::socketFile(dir.get()));
    ASSERT_GE(trickler, 0);
    ASSERT_EQ(::send(trickler, "V", 1, MSG_NOSIGNAL), 1);

    // 65 connections are open by now; serving them strictly one after the other would leave the
    // request waiting on peers that do not finish.
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(InstanceChannel::requestFront(dir.get()));
    EXPECT_TRUE(runLoopUntil([this] { return requests == 1; }, vexlo::test::waitLimitMs()));
    EXPECT_LT(secondsSince(start), 1.0 * timeFactor());

    ASSERT_EQ(::send(trickler, "e", 1, MSG_NOSIGNAL), 1);
    start = std::chrono::steady_clock::now();
    // The idle peers and the half-sent request are still open here, so close cannot count on them
    // to leave.
    channel.close();
    EXPECT_LT(secondsSince(start), 0.2 * timeFactor());
    for (int fd : idle)
        close(fd);
    close(trickler);
}

TEST_F(InstanceChannelTest, ASocketSomeoneListensOnIsNeverTakenOver)
{
    InstanceChannel second;
    EXPECT_FALSE(second.listen([] {}, dir.get()));
    EXPECT_TRUE(InstanceChannel::requestFront(dir.get()));
    EXPECT_TRUE(runLoopUntil([this] { return requests == 1; }, vexlo::test::waitLimitMs()));

    // Once the first is gone, a socket file it left behind is replaced.
    channel.close();
    // bind without listen, then close, leaves a socket file with nobody behind it. The channel's
    // own file had to be removed by the close above, or bind would fail.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = InstanceChannel::socketFile(dir.get()).getFullPathName().toStdString();
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(stale);
    EXPECT_TRUE(second.listen([this] { ++requests; }, dir.get()));
    EXPECT_TRUE(InstanceChannel::requestFront(dir.get()));
    EXPECT_TRUE(runLoopUntil([this] { return requests == 2; }, vexlo::test::waitLimitMs()));
}

TEST(InstanceLock, OneHolderForEachFolderAndThePlaceDependsOnTheUserAlone)
{
    vexlo::test::TemporaryFolder dir;
    ASSERT_EQ(chmod(dir.get().getFullPathName().toRawUTF8(), 0700), 0);
    {
        // Two objects in one process already exclude each other; leaving the block releases the
        // lock for the next take.
        InstanceLock first, second;
        EXPECT_EQ(first.take(dir.get()), InstanceLock::Outcome::taken);
        EXPECT_EQ(second.take(dir.get()), InstanceLock::Outcome::heldElsewhere);
    }
    InstanceLock again;
    EXPECT_EQ(again.take(dir.get()), InstanceLock::Outcome::taken);

    // Not in a folder others can reach.
    vexlo::test::TemporaryFolder open;
    ASSERT_EQ(chmod(open.get().getFullPathName().toRawUTF8(), 0755), 0);
    InstanceLock refused;
    EXPECT_EQ(refused.take(open.get()), InstanceLock::Outcome::unavailable);

    // The same folder whatever the environment says.
    const auto usual = InstanceChannel::userFolder();
    EXPECT_TRUE(InstanceChannel::isPrivateFolder(usual));
    EXPECT_TRUE(usual.getFileName().endsWith(juce::String(static_cast<int>(geteuid()))));
    const char* names[] = { "XDG_RUNTIME_DIR", "TMPDIR" };
    for (const char* name : names)
    {
        const char* old = std::getenv(name);
        // Copied before setenv, which may invalidate the pointer from getenv; old then just tells
        // whether the variable was set.
        const std::string saved = old != nullptr ? old : "";
        // The value is a private folder, so a lookup that followed the variable would accept it
        // and be noticed.
        setenv(name, dir.get().getFullPathName().toRawUTF8(), 1);
        EXPECT_EQ(InstanceChannel::userFolder(), usual) << name;
        unsetenv(name);
        EXPECT_EQ(InstanceChannel::userFolder(), usual) << name;
        if (old != nullptr)
            setenv(name, saved.c_str(), 1);
    }
    EXPECT_EQ(InstanceLock::lockFile().getParentDirectory(), usual);
    EXPECT_EQ(InstanceChannel::socketFile().getParentDirectory(), usual);
}
