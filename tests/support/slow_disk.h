// A disk that is slow to confirm writes: fsync() and fdatasync() wait before they go through. Linked into the tests it
// stands in for the C library's own, as it does in any program started with it in LD_PRELOAD. There it is set from the
// environment: SLOW_DISK_DELAY_MS, the milliseconds each call waits, and SLOW_DISK_GATE, a file that holds every call
// for as long as it is there.
#pragma once

extern "C" {
/// Each call waits this long first.
void slow_disk_delay(int milliseconds);
/// While held, every call waits until it is let go, or for 10 s at most.
void slow_disk_hold(int isHeld);
/// How many calls are waiting now.
int slow_disk_waiting(void);
}
