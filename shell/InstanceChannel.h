#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <thread>

// One instance for each user: a lock of the user's own, in a folder that only
// that user owns and can write, at a place that depends on the user id alone.
// Another user can neither take it nor keep it from being taken.
class InstanceLock
{
public:
    enum class Outcome
    {
        taken,        // this start is the user's instance
        heldElsewhere, // the user's instance runs already
        unavailable   // no private folder for it: runs without the rule
    };

    InstanceLock() = default;
    ~InstanceLock();

    // Takes the lock in the given folder (the user's own when empty), at once
    // or not at all. Held until the object goes.
    Outcome take(const juce::File& folder = {});
    static juce::File lockFile(const juce::File& folder = {});

private:
    int fd = -1;
    JUCE_DECLARE_NON_COPYABLE(InstanceLock)
};

// A local channel by which a second start asks the running instance to come to
// the front (the framework passes no such word between instances on Linux).
// The running instance listens on a socket that only its own user can reach;
// the one request it knows is a fixed short message, and anything else is
// dropped unread beyond a few bytes. Every peer has one short deadline for its
// whole request, and no number of idle peers keeps a real request out.
class InstanceChannel
{
public:
    // The user's own folder for the lock and the socket: under /var/tmp,
    // named by the user id alone, made and checked to be the user's and closed
    // to everyone else (else one in the user's home from the password
    // database). Empty when neither is safe.
    static juce::File userFolder();
    static juce::File socketFolder() { return userFolder(); }
    // The socket in the given folder (the usual one when empty).
    static juce::File socketFile(const juce::File& folder = {});

    // Starts listening; onRequest runs on the message thread for each valid
    // request. False when the channel cannot be opened (the application then
    // runs without it), also when another listener answers at the socket.
    bool listen(std::function<void()> onRequest, const juce::File& folder = {});
    // Returns at once, whatever the peers do.
    void close();

    // Asks a running instance to come to the front. False when none answered.
    static bool requestFront(const juce::File& folder = {});

    // Whether a folder is this user's own and closed to everyone else.
    static bool isPrivateFolder(const juce::File& folder);

    // The exact request, and whether a message read from a peer is it.
    static const char* requestMessage();
    static bool isRequest(const char* data, size_t size);

    // The time a peer has to send its request, and how many are read at once.
    static constexpr int kRequestDeadlineMs = 200;
    static constexpr int kMaxPeers = 32;

    InstanceChannel();
    ~InstanceChannel();

    bool isListening() const { return listenFd >= 0; }

private:
    void serve();

    int listenFd = -1;
    int wakeFds[2] = { -1, -1 };
    juce::File boundFile;
    std::thread thread;
    std::shared_ptr<const std::function<void()>> handler;
};
