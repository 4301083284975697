/* Preloaded into a process, counts its calls of malloc, calloc and realloc
 * (operator new goes through malloc). On SIGUSR2 it appends the count so far
 * as a line to the file named by VEXLO_ALLOC_COUNT_FILE; nothing else happens
 * in the process until then. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* p, size_t size);

static atomic_ulong allocations;
static char countFile[4096];

void* malloc(size_t size)
{
    atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
    return __libc_realloc(p, size);
}

static void writeCount(int sig)
{
    (void) sig;
    char text[32];
    int n = (int) sizeof text;
    text[--n] = '\n';
    unsigned long v = atomic_load(&allocations);
    do
        text[--n] = (char) ('0' + v % 10);
    while ((v /= 10) != 0 && n > 0);
    const int fd = open(countFile, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0)
    {
        ssize_t written = write(fd, text + n, (size_t) ((int) sizeof text - n));
        (void) written;
        close(fd);
    }
}

__attribute__((constructor)) static void installHandler(void)
{
    const char* file = getenv("VEXLO_ALLOC_COUNT_FILE");
    if (file == NULL || strlen(file) >= sizeof countFile)
        return;
    strcpy(countFile, file);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = writeCount;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, NULL);
}
