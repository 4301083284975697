// A parent for the application's worker role: launches the executable with
// the worker token, prints what the worker says, and closes the connection
// when its standard input ends.
//   vexlo_worker_parent EXECUTABLE [MESSAGE...]
// MESSAGE: count=N (a tree with an integer "count", 64-bit past the int
// range), count~X (a floating-point "count"), count:TEXT (a text "count"),
// none (a tree without "count"), raw (bytes that are not a tree), deep=N (a
// tree N levels deep), props (a tree that declares 0x7fffffff properties in
// 7 bytes), vanish (the parent dies at once, without closing anything).
// Prints "first: TYPE", one "MESSAGE -> TYPE name=value..." line per message,
// "worker pid N", and after the input ends "worker exited N" (its exit code)
// or "worker still running". Exits non-zero when the handshake never came.
#include "shell/ChildWorker.h"

#include <deque>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class Parent : public juce::ChildProcessCoordinator
{
public:
    void handleMessageFromWorker(const juce::MemoryBlock& block) override
    {
        const juce::ScopedLock lock(mutex);
        received.push_back(block);
        arrived.signal();
    }

    void handleConnectionLost() override { arrived.signal(); }

    // The next message, or none within the time.
    std::optional<juce::MemoryBlock> next(int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
        for (;;)
        {
            {
                const juce::ScopedLock lock(mutex);
                if (! received.empty())
                {
                    auto block = received.front();
                    received.pop_front();
                    return block;
                }
            }
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= end || ! arrived.wait(static_cast<int>(end - now)))
                return std::nullopt;
        }
    }

private:
    juce::CriticalSection mutex;
    std::deque<juce::MemoryBlock> received;
    juce::WaitableEvent arrived;
};

juce::String describe(const juce::MemoryBlock& block)
{
    const auto tree = memoryBlockToValueTree(block);
    if (! tree.isValid())
        return "(not a tree)";
    juce::String text = tree.getType().toString();
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName(i);
        text << " " << name.toString() << "=" << tree.getProperty(name).toString();
    }
    return text;
}

std::optional<juce::MemoryBlock> makeMessage(const juce::String& word)
{
    juce::ValueTree tree("Request");
    if (word.startsWith("count="))
    {
        const auto n = word.fromFirstOccurrenceOf("=", false, false).getLargeIntValue();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            tree.setProperty("count", static_cast<int>(n), nullptr);
        else
            tree.setProperty("count", n, nullptr);
    }
    else if (word.startsWith("count~"))
        tree.setProperty("count", word.fromFirstOccurrenceOf("~", false, false).getDoubleValue(), nullptr);
    else if (word.startsWith("deep="))
    {
        // Each level: type "A", no properties, one child.
        juce::MemoryOutputStream out;
        const auto levels = word.fromFirstOccurrenceOf("=", false, false).getIntValue();
        for (int i = 0; i < levels; ++i)
        {
            out.writeString("A");
            out.writeCompressedInt(0);
            out.writeCompressedInt(i + 1 < levels ? 1 : 0);
        }
        return out.getMemoryBlock();
    }
    else if (word == "props")
    {
        const unsigned char bytes[] = { 'A', 0, 4, 0xff, 0xff, 0xff, 0x7f };
        return juce::MemoryBlock(bytes, sizeof(bytes));
    }
    else if (word.startsWith("count:"))
        tree.setProperty("count", word.fromFirstOccurrenceOf(":", false, false), nullptr);
    else if (word == "raw")
    {
        const char bytes[] = { '\x00', '\x01', 'x', 'y' };
        return juce::MemoryBlock(bytes, sizeof(bytes));
    }
    else if (word != "none")
        return std::nullopt;
    return valueTreeToMemoryBlock(tree);
}

// The worker is this process's only child.
pid_t findChild()
{
    for (const auto& entry : juce::RangedDirectoryIterator(juce::File("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile("stat").loadFileAsString();
        // pid (name) state ppid ...
        const auto fields = juce::StringArray::fromTokens(stat.fromLastOccurrenceOf(")", false, false).trim(), " ", "");
        if (fields.size() > 2 && fields[1].getIntValue() == static_cast<int>(getpid()))
            return static_cast<pid_t>(entry.getFile().getFileName().getIntValue());
    }
    return 0;
}
} // namespace

// Bounds on the worker's speed, stretched for a slower build.
static int stretched(int milliseconds)
{
    const char* factor = std::getenv("VEXLO_TIME_FACTOR");
    const double f = factor != nullptr ? std::atof(factor) : 1.0;
    return static_cast<int>(milliseconds * (f > 1.0 ? f : 1.0));
}

int main(int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: vexlo_worker_parent EXECUTABLE [MESSAGE...]\n";
        return 2;
    }
    const juce::File executable = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);

    Parent parent;
    const bool launched = parent.launchWorkerProcess(executable, kWorkerToken, 0, 0);
    std::cout << "launched " << (launched ? "yes" : "no") << std::endl;

    // A refused worker is still reported as launched: only its greeting counts.
    const auto first = parent.next(stretched(5000));
    if (! first)
    {
        std::cout << "no handshake" << std::endl;
        return 1;
    }
    std::cout << "first: " << describe(*first) << std::endl;

    for (int i = 2; i < argc; ++i)
    {
        if (juce::String(argv[i]) == "vanish")
        {
            std::cout << "worker pid " << findChild() << std::endl;
            kill(getpid(), SIGKILL);
        }
        const auto message = makeMessage(argv[i]);
        if (! message)
        {
            std::cerr << "unknown message " << argv[i] << "\n";
            return 2;
        }
        parent.sendMessageToWorker(*message);
        const auto reply = parent.next(stretched(5000));
        std::cout << argv[i] << " -> " << (reply ? describe(*reply) : juce::String("(no reply)")) << std::endl;
    }

    const pid_t child = findChild();
    std::cout << "worker pid " << child << std::endl;

    std::string line;
    while (std::getline(std::cin, line))
    {
    }

    parent.killWorkerProcess();
    for (int i = 0; i < stretched(5000) / 50 && child > 0; ++i)
    {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
        {
            std::cout << "worker exited " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << std::endl;
            return 0;
        }
        juce::Thread::sleep(50);
    }
    std::cout << "worker still running" << std::endl;
    if (child > 0)
        kill(child, SIGKILL);
    return 0;
}
