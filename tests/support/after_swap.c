// See after_swap.h.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdio.h>

static _Atomic(void (*)(void)) next_action;

void after_next_swap(void (*action)(void)) {
    atomic_store(&next_action, action);
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
    static int (*real)(int, const char*, int, const char*, unsigned);
    if (!real)
        *(void**)(&real) = dlsym(RTLD_NEXT, "renameat2");
    const int result = real(from_folder, from, to_folder, to, flags);
    if (result == 0 && (flags & RENAME_EXCHANGE)) {
        // Taking the action and clearing it in one step lets it run once, even if it swaps names
        // itself. A failed swap or a plain rename leaves it waiting for the next.
        void (*action)(void) = atomic_exchange(&next_action, NULL);
        if (action)
            action();
    }
    return result;
}
