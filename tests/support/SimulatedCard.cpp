#include "support/SimulatedCard.h"

#include "support/TestEnvironment.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace vexlo::test
{
namespace
{
// Owned by the open input and only weakly referenced by the core, so a closed input drops out of
// deliveries and counts by itself.
struct InputState
{
    juce::String name;
    juce::MidiInputCallback* callback = nullptr;
    std::mutex delivery; // held while the callback runs, so stop waits for it
    bool started = false;
};

// A port can exist in one direction only. The refuse flags make opening fail while the port stays
// listed.
struct PortEntry
{
    bool input = false;
    bool output = false;
    bool refuseInput = false;
    bool refuseOutput = false;
};
} // namespace

struct SimulatedCard::Core
{
    mutable std::mutex lock;
    juce::StringArray inputOrder, outputOrder;
    std::map<juce::String, PortEntry> ports;
    std::vector<std::weak_ptr<InputState>> inputs;
    std::map<juce::String, int> openOutputs;
    int inputReads = 0, outputReads = 0;
    std::vector<ReceivedMessage> log;
    ReplyHandler replyHandler;
    // Null once the card is shut down, so the handler is never given a card that is gone.
    SimulatedCard* owner = nullptr;

    // The card's thread and its work, in order.
    std::mutex taskLock;
    std::condition_variable taskWake, taskDone;
    std::deque<std::function<void()>> tasks;
    bool running = true;
    // Set while a task runs, since that task is no longer in the queue but flush must still wait
    // for it.
    bool busy = false;
    std::thread thread;

    void post(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> g(taskLock);
            // Outputs can outlive the card; what they send after shutdown is dropped here.
            if (! running)
                return;
            tasks.push_back(std::move(task));
        }
        taskWake.notify_all();
    }

    void run()
    {
        std::unique_lock<std::mutex> l(taskLock);
        for (;;)
        {
            taskWake.wait(l, [this] { return ! running || ! tasks.empty(); });
            // An empty queue after the wait means running is false, so the thread ends.
            if (tasks.empty())
                return;
            auto task = std::move(tasks.front());
            tasks.pop_front();
            busy = true;
            // Released while the task runs, because a task may post further ones, as a handler
            // does when it sends a reply.
            l.unlock();
            task();
            l.lock();
            busy = false;
            taskDone.notify_all();
        }
    }

    void shutdown()
    {
        {
            std::lock_guard<std::mutex> g(taskLock);
            running = false;
            // Waiting tasks are thrown away; only the one already running is finished, by the join
            // below. This must not be called on the card's own thread, which cannot join itself.
            tasks.clear();
        }
        taskWake.notify_all();
        if (thread.joinable())
            thread.join();
        std::lock_guard<std::mutex> g(lock);
        owner = nullptr;
    }

    void deliver(const juce::MidiMessage& message, const juce::String& fromPort)
    {
        // Targets are collected under the lock and called after it is released, since a callback
        // that sends a message needs that lock. The shared pointers keep the state alive if an
        // input is closed in between.
        std::vector<std::shared_ptr<InputState>> targets;
        {
            std::lock_guard<std::mutex> g(lock);
            // An empty port name means every input. An input whose port was unplugged stays open
            // but receives nothing.
            for (auto& weak : inputs)
                if (auto input = weak.lock())
                    if (fromPort.isEmpty() || input->name == fromPort)
                        if (auto it = ports.find(input->name); it != ports.end() && it->second.input)
                            targets.push_back(input);
        }
        for (auto& input : targets)
        {
            // The mutex is not recursive, so a callback must not stop or destroy its own input: it
            // would wait for itself.
            std::lock_guard<std::mutex> g(input->delivery);
            if (input->started && input->callback != nullptr)
                input->callback->handleIncomingMidiMessage(nullptr, message);
        }
    }

    void received(const juce::String& port, const juce::MidiMessage& message)
    {
        ReceivedMessage entry { port, message, juce::Time::getMillisecondCounterHiRes() };
        {
            std::lock_guard<std::mutex> g(lock);
            auto it = ports.find(port);
            if (it == ports.end() || ! it->second.output)
                return; // unplugged: the message goes nowhere
            log.push_back(entry);
        }
        // The handler is looked up when the task runs, not when the message arrives, so clearing
        // it also covers messages still in the queue. It is copied so that it runs without the
        // lock.
        post([this, entry] {
            ReplyHandler handler;
            SimulatedCard* card = nullptr;
            {
                std::lock_guard<std::mutex> g(lock);
                handler = replyHandler;
                card = owner;
            }
            if (handler && card != nullptr)
                handler(*card, entry);
        });
    }
};

namespace
{
class SimInput : public NsVexlo::MidiPortInput
{
public:
    explicit SimInput(std::shared_ptr<InputState> s) : state(std::move(s)) {}
    // Waits for a callback in progress, so once the input is destroyed its callback object is no
    // longer called.
    ~SimInput() override { stop(); }

    juce::String getName() const override { return state->name; }

    void start() override
    {
        std::lock_guard<std::mutex> g(state->delivery);
        state->started = true;
    }

    void stop() override
    {
        std::lock_guard<std::mutex> g(state->delivery);
        state->started = false;
    }

private:
    std::shared_ptr<InputState> state;
};

class SimOutput : public NsVexlo::MidiPortOutput
{
public:
    SimOutput(std::shared_ptr<SimulatedCard::Core> c, juce::String n) : core(std::move(c)), name(std::move(n))
    {
        std::lock_guard<std::mutex> g(core->lock);
        // Counts per name, because the same port may be open more than once. After the last close
        // the entry stays, at 0.
        ++core->openOutputs[name];
    }

    ~SimOutput() override
    {
        std::lock_guard<std::mutex> g(core->lock);
        --core->openOutputs[name];
    }

    juce::String getName() const override { return name; }
    void sendMessageNow(const juce::MidiMessage& message) override { core->received(name, message); }

private:
    std::shared_ptr<SimulatedCard::Core> core;
    juce::String name;
};
} // namespace

//==============================================================================
SimulatedCard::SimulatedCard() : core(std::make_shared<Core>())
{
    core->owner = this;
    // A plain pointer is enough: the destructor joins the thread while this object still holds the
    // core.
    auto* c = core.get();
    core->thread = std::thread([c] { c->run(); });
}

SimulatedCard::~SimulatedCard() { core->shutdown(); }

void SimulatedCard::plugIn(const juce::String& name, bool withInput, bool withOutput)
{
    std::lock_guard<std::mutex> g(core->lock);
    auto& entry = core->ports[name];
    // Added only when the direction is new, so plugging in twice does not list a port twice. A
    // port plugged in as input first and as output later ends up with both.
    if (withInput && ! entry.input)
        core->inputOrder.add(name);
    if (withOutput && ! entry.output)
        core->outputOrder.add(name);
    entry.input = entry.input || withInput;
    entry.output = entry.output || withOutput;
}

void SimulatedCard::unplug(const juce::String& name)
{
    std::lock_guard<std::mutex> g(core->lock);
    // The refuse flags go with the entry, so a port plugged in again opens normally.
    core->ports.erase(name);
    core->inputOrder.removeString(name);
    core->outputOrder.removeString(name);
}

void SimulatedCard::setRefuseOpen(const juce::String& name, bool refuse, bool input, bool output)
{
    std::lock_guard<std::mutex> g(core->lock);
    // Creates the entry if needed, so a refusal can be set before the port is plugged in. Without
    // a direction such a port is not listed.
    auto& entry = core->ports[name];
    if (input)
        entry.refuseInput = refuse;
    if (output)
        entry.refuseOutput = refuse;
}

juce::StringArray SimulatedCard::getInputNames()
{
    std::lock_guard<std::mutex> g(core->lock);
    ++core->inputReads;
    return core->inputOrder;
}

juce::StringArray SimulatedCard::getOutputNames()
{
    std::lock_guard<std::mutex> g(core->lock);
    ++core->outputReads;
    return core->outputOrder;
}

int SimulatedCard::inputListReads() const
{
    std::lock_guard<std::mutex> g(core->lock);
    return core->inputReads;
}

int SimulatedCard::outputListReads() const
{
    std::lock_guard<std::mutex> g(core->lock);
    return core->outputReads;
}

std::unique_ptr<NsVexlo::MidiPortInput> SimulatedCard::openInput(int index, juce::MidiInputCallback* callback)
{
    std::lock_guard<std::mutex> g(core->lock);
    // The index is a place in the current list of names, and unplugging a port shifts the ones
    // after it.
    if (callback == nullptr || ! juce::isPositiveAndBelow(index, core->inputOrder.size()))
        return nullptr;
    const auto name = core->inputOrder[index];
    if (core->ports[name].refuseInput)
        return nullptr;

    auto state = std::make_shared<InputState>();
    state->name = name;
    state->callback = callback;
    core->inputs.push_back(state);
    // Not started yet, so nothing is delivered before start() is called.
    return std::make_unique<SimInput>(state);
}

std::unique_ptr<NsVexlo::MidiPortOutput> SimulatedCard::openOutput(int index)
{
    juce::String name;
    {
        // This scope must end before the output is made, because its constructor takes the same
        // lock.
        std::lock_guard<std::mutex> g(core->lock);
        if (! juce::isPositiveAndBelow(index, core->outputOrder.size()))
            return nullptr;
        name = core->outputOrder[index];
        if (core->ports[name].refuseOutput)
            return nullptr;
    }
    return std::make_unique<SimOutput>(core, name);
}

int SimulatedCard::openInputCount(const juce::String& name) const
{
    std::lock_guard<std::mutex> g(core->lock);
    int n = 0;
    for (auto& weak : core->inputs)
        if (auto input = weak.lock())
            n += (name.isEmpty() || input->name == name) ? 1 : 0;
    return n;
}

int SimulatedCard::startedInputCount(const juce::String& name) const
{
    // The delivery locks are taken only after the core lock is released. A running callback holds
    // its delivery lock and may want the core lock, so holding both here could deadlock.
    std::vector<std::shared_ptr<InputState>> open;
    {
        std::lock_guard<std::mutex> g(core->lock);
        for (auto& weak : core->inputs)
            if (auto input = weak.lock())
                if (name.isEmpty() || input->name == name)
                    open.push_back(input);
    }
    int n = 0;
    for (auto& input : open)
    {
        std::lock_guard<std::mutex> g(input->delivery);
        n += input->started ? 1 : 0;
    }
    return n;
}

int SimulatedCard::openOutputCount(const juce::String& name) const
{
    std::lock_guard<std::mutex> g(core->lock);
    int n = 0;
    for (auto& [port, count] : core->openOutputs)
        n += (name.isEmpty() || port == name) ? count : 0;
    return n;
}

std::vector<ReceivedMessage> SimulatedCard::received() const
{
    std::lock_guard<std::mutex> g(core->lock);
    return core->log;
}

size_t SimulatedCard::receivedCount() const
{
    std::lock_guard<std::mutex> g(core->lock);
    return core->log.size();
}

void SimulatedCard::clearReceived()
{
    std::lock_guard<std::mutex> g(core->lock);
    core->log.clear();
}

bool SimulatedCard::waitForReceived(size_t count, int timeoutMs)
{
    // Compares the whole log since the start or the last clearReceived, so count is a total, not a
    // number of new messages.
    return runLoopUntil([this, count] { return receivedCount() >= count; }, timeoutMs);
}

void SimulatedCard::setReplyHandler(ReplyHandler handler)
{
    std::lock_guard<std::mutex> g(core->lock);
    core->replyHandler = std::move(handler);
}

void SimulatedCard::sendReply(const juce::MidiMessage& message, const juce::String& fromPort)
{
    auto* c = core.get();
    // Only queued here: a reply sent from the handler is delivered after the handler has returned.
    // The plain pointer holds because tasks run only on the thread that shutdown joins.
    core->post([c, message, fromPort] { c->deliver(message, fromPort); });
}

void SimulatedCard::flush()
{
    std::unique_lock<std::mutex> l(core->taskLock);
    // Tasks posted by a running task are waited for as well, as they join the queue before busy is
    // cleared. Called on the card's own thread this would never return.
    core->taskDone.wait(l, [this] { return ! core->running || (core->tasks.empty() && ! core->busy); });
}

//==============================================================================
ScopedSimulatedCard::ScopedSimulatedCard()
{
    auto owned = std::make_unique<SimulatedCard>();
    // Kept as a plain pointer because ownership moves to the installed ports in the next step; it
    // must not be used after they are replaced.
    card = owned.get();
    NsVexlo::installMidiPorts(std::move(owned));
}

ScopedSimulatedCard::~ScopedSimulatedCard() { NsVexlo::installMidiPorts(nullptr); }

} // namespace vexlo::test
