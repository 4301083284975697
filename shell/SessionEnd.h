#pragma once

#include <functional>

// The system's ways of ending the program take the user's way out: SIGTERM
// and SIGHUP (logout, shutdown, a service manager) run quit on the message
// thread, and a lost display connection, after which Xlib ends the process
// itself, runs storeNow first. Watched from when it is called (once the
// session has been read, so that nothing earlier can overwrite the store)
// until stopWatchingForSessionEnd.
void watchForSessionEnd(std::function<void()> quit, std::function<void()> storeNow);
void stopWatchingForSessionEnd();
