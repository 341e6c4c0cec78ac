#pragma once
// callgrind's client requests, so that a benchmark can count the instructions of its timed part
// alone (valgrind --tool=callgrind --collect-atstart=no); without valgrind's headers they do
// nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif
