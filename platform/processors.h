#pragma once

namespace plat {

// Processors this process may run on (its affinity), at least 1.
int usableProcessorCount();

// Threads of the whole machine ready to run at this moment, running or waiting for a processor
// (the caller's own thread included); 0 when the system does not say.
int runnableThreadCount();

// The one-minute load average of the whole machine (threads running or waiting for a processor,
// averaged); 0 when the system does not say.
double oneMinuteLoad();

}  // namespace plat
