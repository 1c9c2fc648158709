#pragma once

// How many threads parallel work should use now: OpenMP's maximum, but no more than the
// processors other programs leave idle, and at least one. On a busy machine threads beyond the
// idle processors only wait for a turn, and OpenMP's waiting threads spin, slowing those that
// work: all threads then run slower than one.
int idleProcessorThreads();

// Gives OpenMP idleProcessorThreads() as the thread count of the parallel work that follows,
// unless the user chose one with OMP_NUM_THREADS. Returns the count in force.
int fitThreadsToIdleProcessors();
