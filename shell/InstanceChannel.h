#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <thread>

// A local channel by which a second start asks the running instance to come to
// the front (the framework passes no such word between instances on Linux).
// The running instance listens on a socket that only its own user can reach;
// the one request it knows is a fixed short message, and anything else is
// dropped unread beyond a few bytes.
class InstanceChannel
{
public:
    // The folder the socket lives in: the user's runtime folder when it is the
    // user's own and closed to others, else a folder of our own under the
    // temporary folder with the same rights. Empty when neither is safe.
    static juce::File socketFolder();
    // The socket in the given folder (the usual one when empty).
    static juce::File socketFile(const juce::File& folder = {});

    // Starts listening; onRequest runs on the message thread for each valid
    // request. False when the channel cannot be opened (the application then
    // runs without it).
    bool listen(std::function<void()> onRequest, const juce::File& folder = {});
    void close();

    // Asks a running instance to come to the front. False when none answered.
    static bool requestFront(const juce::File& folder = {});

    // Whether a folder is this user's own and closed to everyone else.
    static bool isPrivateFolder(const juce::File& folder);

    // The exact request, and whether a message read from a peer is it.
    static const char* requestMessage();
    static bool isRequest(const char* data, size_t size);

    InstanceChannel();
    ~InstanceChannel();

    bool isListening() const { return listenFd >= 0; }

private:
    void acceptLoop();

    int listenFd = -1;
    juce::File boundFile;
    std::thread thread;
    std::shared_ptr<const std::function<void()>> handler;
};
