#pragma once

// How many threads parallel work should use now: OpenMP's maximum, but no more than the
// processors other programs leave idle, and at least one. On a busy machine threads beyond the
// idle processors only wait for a turn, and OpenMP's waiting threads spin, slowing those that
// work: all threads then run slower than one. The runnable count is looked at `looks` times, a
// millisecond apart, and the least taken; a single look costs no wait, for work of a few
// milliseconds.
int idleProcessorThreads(int looks = 3);

// Gives OpenMP idleProcessorThreads() as the thread count of the parallel work that follows,
// unless the user chose one with OMP_NUM_THREADS. Returns the count in force.
int fitThreadsToIdleProcessors();

// Threads for `items` independent pieces of work of a few milliseconds in all: the user's count
// (OMP_NUM_THREADS) as it stands, else the idle processors at a single look; never more than the
// items, and at least one.
int threadsForItems(int items);
