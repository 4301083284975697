/* Starts a command and reports when its top-level window is mapped, from the
 * X server's MapNotify event on the root window (a window's name comes only
 * after it is mapped, so its title cannot time this). Windows of one pixel
 * (a tray icon without a tray) do not count.
 * Usage: mapwatch [NAME=VALUE...] COMMAND [ARGUMENTS...]
 * The settings go into the command's environment only, so that nothing runs
 * between the fork and the command's exec. Writes "pid P", "exec T" and then
 * "mapped T" (CLOCK_MONOTONIC nanoseconds) to standard output as they happen,
 * then waits for the command and exits with its status. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long) t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* The window's _NET_WM_PID, or -1 when it has none. */
static long windowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data != NULL && count == 1 && format == 32)
        pid = (long) *(unsigned long*) data;
    if (data != NULL)
        XFree(data);
    return pid;
}

/* Larger than a pixel: a tray icon without a tray maps as 1 x 1. */
static int isMainWindowSized(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.width > 1 && attributes.height > 1;
}

int main(int argc, char** argv)
{
    int first = 1;
    while (first < argc && strcspn(argv[first], "=/") > 0 && argv[first][strcspn(argv[first], "=/")] == '=')
        ++first;
    if (first >= argc)
    {
        fprintf(stderr, "usage: mapwatch [NAME=VALUE...] COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL)
    {
        fprintf(stderr, "mapwatch: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const long long started = now();
    const pid_t child = fork();
    if (child == 0)
    {
        close(ConnectionNumber(display));
        for (int i = 1; i < first; ++i)
        {
            char* equals = strchr(argv[i], '=');
            *equals = '\0';
            setenv(argv[i], equals + 1, 1);
        }
        execvp(argv[first], argv + first);
        _exit(127);
    }
    printf("pid %d\nexec %lld\n", (int) child, started);
    fflush(stdout);

    int status = 0;
    for (int mapped = 0; ! mapped;)
    {
        while (! mapped && XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.override_redirect)
                continue;
            const long long at = now();
            const long pid = windowPid(display, event.xmap.window, pidAtom);
            if ((pid == -1 || pid == child) && isMainWindowSized(display, event.xmap.window))
            {
                printf("mapped %lld\n", at);
                fflush(stdout);
                mapped = 1;
            }
        }
        if (mapped)
            break;
        if (waitpid(child, &status, WNOHANG) == child)
        {
            printf("ended before mapping a window\n");
            fflush(stdout);
            XCloseDisplay(display);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        }
        struct pollfd fd = { ConnectionNumber(display), POLLIN, 0 };
        poll(&fd, 1, 100);
    }
    XCloseDisplay(display);
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
