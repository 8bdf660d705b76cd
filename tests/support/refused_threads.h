// A machine at its limit of threads or processes: while refused, no thread can be started, as pthread_create() fails
// with EAGAIN. Linked into the tests, it stands in for the C library's own.
#pragma once

extern "C" {
void threads_refused(int isRefused);
}
