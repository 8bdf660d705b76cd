// See refused_threads.h.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>

static atomic_int refused;

void threads_refused(int is_refused) {
    atomic_store(&refused, is_refused);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
    static int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // RTLD_NEXT finds the next definition after this one; calling pthread_create() by name would
    // come back here.
    if (!real)
        *(void**)(&real) = dlsym(RTLD_NEXT, "pthread_create");
    // The error is the return value, as with other pthread functions, not errno.
    if (atomic_load(&refused))
        return EAGAIN;
    return real(thread, attributes, start, argument);
}
