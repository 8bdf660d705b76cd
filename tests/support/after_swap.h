// Another program that acts on a file at the very moment after the game swaps two names: linked into the tests, this
// stands in for the C library's renameat2(), and runs the action, once, right after the next swap that succeeds.
#pragma once

extern "C" {
void after_next_swap(void (*action)(void));
}
