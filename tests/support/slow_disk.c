// See slow_disk.h.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static atomic_int delay = -1; // read from the environment at the first call
static atomic_int held;
static atomic_int waiting;

static void pause_for(int milliseconds) {
    struct timespec left = {milliseconds / 1000, (long)(milliseconds % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0) {
    }
}

static int is_gate_shut(void) {
    const char* gate = getenv("SLOW_DISK_GATE");
    return atomic_load(&held) || (gate && *gate && access(gate, F_OK) == 0);
}

static void wait_for_the_disk(void) {
    if (atomic_load(&delay) < 0) {
        const char* chosen = getenv("SLOW_DISK_DELAY_MS");
        atomic_store(&delay, chosen ? atoi(chosen) : 0);
    }
    atomic_fetch_add(&waiting, 1);
    if (atomic_load(&delay) > 0)
        pause_for(atomic_load(&delay));
    // A hold from the tests ends by itself, so that a program that waits on the disk where it must not is slowed
    // down, and fails its test, rather than hanging it.
    for (int waited = 0; is_gate_shut() && (waited < 10000 || !atomic_load(&held)); waited += 2)
        pause_for(2);
    atomic_fetch_sub(&waiting, 1);
}

void slow_disk_delay(int milliseconds) {
    atomic_store(&delay, milliseconds);
}

void slow_disk_hold(int is_held) {
    atomic_store(&held, is_held);
}

int slow_disk_waiting(void) {
    return atomic_load(&waiting);
}

int fsync(int descriptor) {
    static int (*real)(int);
    if (!real)
        *(void**)(&real) = dlsym(RTLD_NEXT, "fsync");
    wait_for_the_disk();
    return real(descriptor);
}

int fdatasync(int descriptor) {
    static int (*real)(int);
    if (!real)
        *(void**)(&real) = dlsym(RTLD_NEXT, "fdatasync");
    wait_for_the_disk();
    return real(descriptor);
}
