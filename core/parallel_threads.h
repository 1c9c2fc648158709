#pragma once

// How many threads parallel work should use now: OpenMP's maximum, but no more than the
// processors other programs leave idle, and at least one. On a busy machine threads beyond the
// idle processors only wait for a turn, and OpenMP's waiting threads spin, slowing those that
// work: all threads then run slower than one. The runnable count is looked at `looks` times, a
// millisecond apart, and the least taken; a single look costs no wait, for work of a few
// milliseconds. A machine busy for the last minute counts as busy even when a look finds it quiet
// for a moment.
int idleProcessorThreads(int looks = 3);

// idleProcessorThreads from what the system says: `processors` usable, `runnable` threads ready
// now (the asking one included; 0 unknown), the one-minute load average (0 unknown), of which up
// to `ours` may be this process's own threads; between 1 and `most`.
int idleThreadsFrom(int processors, int runnable, double oneMinuteLoad, int ours, int most);

// Gives OpenMP idleProcessorThreads() as the thread count of the parallel work that follows,
// unless the user chose one with OMP_NUM_THREADS. Returns the count in force.
int fitThreadsToIdleProcessors();

// Threads for `items` independent pieces of work of a few milliseconds in all: the user's count
// (OMP_NUM_THREADS) as it stands, else the idle processors at a single look; never more than the
// items, and at least one.
int threadsForItems(int items);
