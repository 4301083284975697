#include "shell/InstanceChannel.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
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
        std::memcpy(address.sun_path, path.c_str(), path.size());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        if (size > 0)
            (void) ::send(fd, data, size, MSG_NOSIGNAL);
        close(fd);
    }

    vexlo::test::TemporaryFolder dir;
    InstanceChannel channel;
    int requests = 0;
};
} // namespace

TEST_F(InstanceChannelTest, TheOneRequestReachesTheMessageThreadAndNothingElseDoes)
{
    EXPECT_TRUE(InstanceChannel::requestFront(dir.get()));
    EXPECT_TRUE(runLoopUntil([this] { return requests == 1; }, vexlo::test::waitLimitMs()));

    const std::string request = InstanceChannel::requestMessage();
    const std::string others[] = { "", request.substr(0, request.size() - 1), request + request,
                                   "open /etc/passwd\n", std::string(4096, 'x') };
    for (const auto& other : others)
        send(other.data(), other.size());
    // One more real request last, so that the others had their turn.
    EXPECT_TRUE(InstanceChannel::requestFront(dir.get()));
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
    ASSERT_EQ(symlink(dir.get().getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE(InstanceChannel::isPrivateFolder(link));

    EXPECT_TRUE(InstanceChannel::isPrivateFolder(InstanceChannel::socketFolder()));
}
