#include "shell/SessionEnd.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

namespace
{
std::function<void()> quitHook, storeHook;
int wakePipe[2] = { -1, -1 };
bool watching = false;

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // Full or closed: a quit is on its way already, or over.
    (void) ! write(wakePipe[1], &byte, 1);
    errno = saved;
}

#if JUCE_LINUX
XIOErrorHandler frameworkIOErrorHandler = nullptr;

// Xlib ends the process as soon as this returns: store now, with no X call.
int onDisplayLost(Display* display)
{
    if (watching && storeHook != nullptr)
    {
        watching = false;
        storeHook();
    }
    return frameworkIOErrorHandler != nullptr ? frameworkIOErrorHandler(display) : 0;
}
#endif
} // namespace

void watchForSessionEnd(std::function<void()> quit, std::function<void()> storeNow)
{
    quitHook = std::move(quit);
    storeHook = std::move(storeNow);
    watching = true;

    if (wakePipe[0] < 0)
    {
        if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        juce::LinuxEventLoop::registerFdCallback(wakePipe[0], [](int fd) {
            char bytes[64];
            while (read(fd, bytes, sizeof(bytes)) > 0)
            {
            }
            if (watching && quitHook != nullptr)
                quitHook();
        });

        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    }

#if JUCE_LINUX
    // Set after the framework's own, which stops the message loop.
    const auto previous = XSetIOErrorHandler(onDisplayLost);
    if (previous != onDisplayLost)
        frameworkIOErrorHandler = previous;
#endif
}

void stopWatchingForSessionEnd()
{
    // The signals stay caught: one during the quit itself finds the quit
    // under way and must not cut it short.
    watching = false;
    quitHook = nullptr;
    storeHook = nullptr;
}
