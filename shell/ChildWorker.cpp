/*
 * Runs the worker side of a parent and child process pair that exchange value trees as memory
 * blocks. Startup checks the command line, connects and greets the parent; after that each
 * incoming block is decoded, its count raised by one and the reply encoded and sent back. Decoding
 * goes through a bounded reader with one cursor and one sticky failure flag, so a malformed block
 * ends as an invalid tree, which is answered like a missing count.
 */
#include "shell/ChildWorker.h"

#include <cerrno>
#include <cstring>
#include <type_traits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

// Used both to recognise a worker command line and to connect, so the launching side has to pass
// the same text.
const char* const kWorkerToken = "vxwork7";

DemoSlaveProcess::DemoSlaveProcess() = default;
DemoSlaveProcess::~DemoSlaveProcess() = default;

namespace
{
// Booleans count as 0 or 1, and text may have outer spaces and one sign: " +12 " gives 12, while
// "1.5" and "-" give nothing.
std::optional<juce::int64> wholeCount(const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return static_cast<juce::int64>(value);
    if (value.isDouble())
    {
        // The range test has to precede the cast, because converting a double that does not fit is
        // undefined.
        const double d = value;
        // 2^63 is the first double past the 64-bit range.
        if (! std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<juce::int64>(d);
    }
    if (value.isString())
    {
        const auto text = value.toString().trim();
        const auto digits = text.startsWithChar('-') || text.startsWithChar('+') ? text.substring(1) : text;
        if (digits.isEmpty() || ! digits.containsOnly("0123456789"))
            return std::nullopt;
        // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise
        // reject a good number.
        errno = 0;
        char* end = nullptr;
        const auto n = std::strtoll(text.toRawUTF8(), &end, 10);
        if (errno == ERANGE || end == nullptr || *end != '\0')
            return std::nullopt;
        return static_cast<juce::int64>(n);
    }
    return std::nullopt;
}
} // namespace

juce::ValueTree DemoSlaveProcess::replyTo(const juce::ValueTree& incoming)
{
    juce::ValueTree reply("REPLY");
    // A missing count, or one that is no whole number (or whose successor is
    // past 64 bits), reads as 0.
    const auto count = wholeCount(incoming.getProperty("count"));
    // A count of 41 gives 42 and -1 gives 0; a missing count, or the largest 64-bit value, gives
    // 1.
    const juce::int64 next = count && *count < std::numeric_limits<juce::int64>::max() ? *count + 1 : 1;
    // A plain int where it fits, as the parent has always read it.
    if (next >= std::numeric_limits<int>::min() && next <= std::numeric_limits<int>::max())
        reply.setProperty("countPlusOne", static_cast<int>(next), nullptr);
    else
        reply.setProperty("countPlusOne", next, nullptr);
    return reply;
}

void DemoSlaveProcess::handleMessageFromCoordinator(const juce::MemoryBlock& block)
{
    sendMessageToCoordinator(valueTreeToMemoryBlock(replyTo(memoryBlockToValueTree(block))));
}

void DemoSlaveProcess::handleConnectionMade()
{
    sendMessageToCoordinator(valueTreeToMemoryBlock(juce::ValueTree("HelloWorld")));
}

// Losing the parent ends the worker process, so it does not linger with nobody to answer.
void DemoSlaveProcess::handleConnectionLost() { juce::JUCEApplicationBase::quit(); }

bool isWorkerCommandLine(const juce::String& commandLine)
{
    return commandLine.trim().startsWith("--" + juce::String(kWorkerToken) + ":");
}

bool startChildProcessWorker(const juce::String& commandLine)
{
    auto worker = std::make_unique<DemoSlaveProcess>();
    if (! worker->initialiseFromCommandLine(commandLine, kWorkerToken, 0))
        return false;
    // On success the object must outlive this function to keep receiving messages, so ownership is
    // let go and it stays for the life of the process. On failure the unique_ptr deletes it.
    worker.release();
    return true;
}

juce::MemoryBlock valueTreeToMemoryBlock(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out(256);
    tree.writeToStream(out);
    return out.getMemoryBlock();
}

namespace
{
// The framework's stream format for trees, read with every count and size
// held to the bytes that are really there and the nesting held to a depth
// the stack can take (the tree's own teardown recurses as deep). Anything
// outside that is no tree.
class BoundedTreeReader
{
public:
    BoundedTreeReader(const void* data, size_t size)
        : pos(static_cast<const juce::uint8*>(data)), end(pos + size)
    {
    }

    juce::ValueTree read()
    {
        auto tree = readTree(0);
        // A failure at any depth discards the whole tree, including the parts already read.
        return failed ? juce::ValueTree() : tree;
    }

private:
    size_t left() const { return static_cast<size_t>(end - pos); }

    bool fail()
    {
        failed = true;
        return false;
    }

    // The first byte holds the number of value bytes in its low seven bits and the sign in the top
    // bit; the value follows, lowest byte first. Bytes 02 2C 01 give 300, 82 2C 01 give -300, and
    // a lone 00 gives 0.
    bool readCompressedInt(int& value)
    {
        if (left() < 1)
            return fail();
        const auto sizeByte = *pos++;
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4 || left() < static_cast<size_t>(numBytes))
            return fail();
        juce::uint32 n = 0;
        for (int i = 0; i < numBytes; ++i)
            n |= static_cast<juce::uint32>(pos[i]) << (8 * i);
        pos += numBytes;
        // Negated as unsigned: the framework's own writer never makes -2^31,
        // but a block may hold it.
        value = static_cast<int>((sizeByte & 0x80) != 0 ? 0u - n : n);
        return true;
    }

    // The terminator must lie before end; the cursor then moves past it.
    bool readString(juce::String& text)
    {
        for (auto* p = pos; p < end; ++p)
            if (*p == 0)
            {
                text = juce::String::fromUTF8(reinterpret_cast<const char*>(pos), static_cast<int>(p - pos));
                pos = p + 1;
                return true;
            }
        return fail();
    }

    // Building the number byte by byte works at any alignment and host byte order, and memcpy
    // carries the bit pattern over into a double unchanged.
    template <typename T>
    static T littleEndian(const juce::uint8* p)
    {
        juce::uint64 n = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            n |= static_cast<juce::uint64>(p[i]) << (8 * i);
        T value;
        const auto bits = static_cast<std::conditional_t<sizeof(T) == 4, juce::uint32, juce::uint64>>(n);
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }

    bool readVar(juce::var& value, int depth)
    {
        int numBytes = 0;
        if (! readCompressedInt(numBytes))
            return false;
        value = juce::var();
        if (numBytes <= 0)
            return true;
        if (static_cast<size_t>(numBytes) > left())
            return fail();

        // The size includes the marker byte: an int has size 5, one marker and a body of 4.
        const auto* const sliceEnd = pos + numBytes;
        const auto marker = *pos++;
        const auto bodySize = static_cast<size_t>(sliceEnd - pos);
        auto fits = [&](size_t n) { return bodySize >= n; };
        switch (marker)
        {
            case 1: if (! fits(4)) return fail(); value = littleEndian<int>(pos); break;
            case 2: value = true; break;
            case 3: value = false; break;
            case 4: if (! fits(8)) return fail(); value = littleEndian<double>(pos); break;
            case 5: value = juce::String::fromUTF8(reinterpret_cast<const char*>(pos), static_cast<int>(bodySize)); break;
            case 6: if (! fits(8)) return fail(); value = littleEndian<juce::int64>(pos); break;
            case 7:
            {
                if (depth >= kMaxDepth)
                    return fail();
                const auto* const outerEnd = end;
                // Narrowing end keeps the elements from reading past their array into what
                // follows. It must be put back on failure as well, hence the single exit from the
                // loop.
                end = sliceEnd;
                int count = 0;
                juce::Array<juce::var> items;
                // Each element takes one byte at the least.
                if (readCompressedInt(count) && count > static_cast<int>(left()))
                    fail();
                for (int i = 0; ! failed && i < count; ++i)
                {
                    juce::var item;
                    if (readVar(item, depth + 1))
                        items.add(std::move(item));
                }
                end = outerEnd;
                if (failed)
                    return false;
                value = std::move(items);
                break;
            }
            case 8: value = juce::MemoryBlock(pos, bodySize); break;
            // An unknown marker leaves the value void, and its bytes are skipped below.
            default: break;
        }
        // The cursor lands on the end of the slice however much the case used, so the next item
        // starts at the right place.
        pos = sliceEnd;
        return true;
    }

    juce::ValueTree readTree(int depth)
    {
        if (depth >= kMaxDepth)
            return fail(), juce::ValueTree();
        juce::String type;
        // An empty type gives an invalid tree without setting failed, which is how a child list
        // can end early.
        if (! readString(type) || type.isEmpty())
            return {};
        juce::ValueTree tree { juce::Identifier(type) };

        int numProps = 0;
        if (! readCompressedInt(numProps))
            return {};
        // A negative count yields a tree with only its type, and no child count is read.
        if (numProps < 0)
            return tree;
        // A property takes three bytes at the least: a name of one letter,
        // its end and an empty value.
        if (static_cast<size_t>(numProps) > left() / 3)
            return fail(), juce::ValueTree();
        for (int i = 0; i < numProps; ++i)
        {
            juce::String name;
            juce::var value;
            if (! readString(name) || name.isEmpty())
                return fail(), juce::ValueTree();
            if (! readVar(value, depth))
                return {};
            // A name that occurs twice keeps its later value.
            tree.setProperty(name, value, nullptr);
        }

        int numChildren = 0;
        if (! readCompressedInt(numChildren))
            return {};
        if (numChildren > 0 && static_cast<size_t>(numChildren) > left() / 3)
            return fail(), juce::ValueTree();
        for (int i = 0; i < numChildren; ++i)
        {
            auto child = readTree(depth + 1);
            // Failed must be tested before validity, since both cases return an invalid tree but
            // only this one has to abort the parents too.
            if (failed)
                return {};
            // An empty child ends the list, as the framework reads it.
            if (! child.isValid())
                break;
            tree.appendChild(child, nullptr);
        }
        return tree;
    }

    // The root is depth 0, so levels 0 to 255 pass. Arrays count on from the depth of the tree
    // that holds them, so both kinds of nesting share this limit.
    static constexpr int kMaxDepth = 256;
    const juce::uint8* pos;
    const juce::uint8* end;
    bool failed = false;
};
} // namespace

juce::ValueTree memoryBlockToValueTree(const juce::MemoryBlock& block)
{
    // An empty block has no terminated type name, so it fails at once and gives an invalid tree.
    return BoundedTreeReader(block.getData(), block.getSize()).read();
}
