#include "shell/ChildWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace
{
juce::var replyFor(const juce::var& count)
{
    juce::ValueTree request("Request");
    if (! count.isVoid())
        request.setProperty("count", count, nullptr);
    return DemoSlaveProcess::replyTo(request).getProperty("countPlusOne");
}

juce::MemoryBlock bytes(std::initializer_list<unsigned char> list)
{
    const std::vector<unsigned char> v(list);
    return juce::MemoryBlock(v.data(), v.size());
}

// Reads the block and says how long it took.
juce::ValueTree timedRead(const juce::MemoryBlock& block, double& seconds)
{
    const auto start = std::chrono::steady_clock::now();
    auto tree = memoryBlockToValueTree(block);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return tree;
}
} // namespace

TEST(ChildWorker, CountsAreAnsweredAsWholeNumbersWithin64Bits)
{
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
    const struct
    {
        juce::var count;
        juce::int64 expected;
    } cases[] = {
        { 41, 42 },
        { juce::var(), 1 },
        { "abc", 1 },
        { "41", 42 },
        { "41abc", 1 },
        { -1, 0 },
        { intMax, juce::int64(intMax) + 1 },
        { juce::int64(1) << 40, (juce::int64(1) << 40) + 1 },
        { int64Max - 1, int64Max },
        { int64Max, 1 }, // its successor is past 64 bits
        { 41.0, 42 },
        { 2.5, 1 },
        { 1e300, 1 },
        { std::nan(""), 1 },
        { true, 2 },
    };
    for (const auto& c : cases)
    {
        const auto reply = replyFor(c.count);
        EXPECT_EQ(static_cast<juce::int64>(reply), c.expected) << c.count.toString();
        // Ints stay ints on the wire; only what needs 64 bits is sent as such.
        EXPECT_EQ(reply.isInt64(), c.expected > intMax) << c.count.toString();
    }
}

TEST(ChildWorker, TreesOfEveryKindOfValueReadBackAsWritten)
{
    juce::ValueTree tree("Request");
    tree.setProperty("count", 41, nullptr);
    tree.setProperty("big", juce::int64(1) << 40, nullptr);
    tree.setProperty("ratio", 0.25, nullptr);
    tree.setProperty("yes", true, nullptr);
    tree.setProperty("name", juce::String::fromUTF8("n\xc3\xa4me"), nullptr);
    tree.setProperty("blob", juce::MemoryBlock("\0\1\2", 3), nullptr);
    tree.setProperty("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    juce::ValueTree child("Child");
    child.setProperty("x", 1, nullptr);
    child.appendChild(juce::ValueTree("Grandchild"), nullptr);
    tree.appendChild(child, nullptr);
    tree.appendChild(juce::ValueTree("Second"), nullptr);

    const auto block = valueTreeToMemoryBlock(tree);
    const auto back = memoryBlockToValueTree(block);
    EXPECT_TRUE(back.isEquivalentTo(tree)) << back.toXmlString();

    // Every cut of it is read without harm; the whole of it is a tree.
    for (size_t size = 0; size < block.getSize(); ++size)
        (void) memoryBlockToValueTree(juce::MemoryBlock(block.getData(), size));
}

TEST(ChildWorker, BlocksThatDeclareMoreThanTheyHoldAreNoTrees)
{
    // 200,000 levels: each "A", no properties, one child.
    juce::MemoryOutputStream deep;
    for (int i = 0; i < 200000; ++i)
    {
        deep.writeString("A");
        deep.writeCompressedInt(0);
        deep.writeCompressedInt(1);
    }
    const juce::MemoryBlock blocks[] = {
        deep.getMemoryBlock(),
        bytes({ 'A', 0, 4, 0xff, 0xff, 0xff, 0x7f }),             // 0x7fffffff properties
        bytes({ 'A', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f }),          // 0x7fffffff children
        bytes({ 'A', 0, 1, 1, 'b', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8 }),          // a 2 GB blob
        bytes({ 'A', 0, 1, 1, 'b', 0, 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0 }), // 2^31 items in 6 bytes
        bytes({ 'A', 0, 5, 1, 0, 0, 0, 0 }),                                   // a 5-byte count
    };
    for (const auto& block : blocks)
    {
        double seconds = 0;
        EXPECT_FALSE(timedRead(block, seconds).isValid()) << block.getSize();
        EXPECT_LT(seconds, 1.0) << block.getSize();
        // Answered as a block that is not a tree.
        EXPECT_EQ(static_cast<int>(DemoSlaveProcess::replyTo(memoryBlockToValueTree(block))
                                       .getProperty("countPlusOne")),
                  1);
    }
}
