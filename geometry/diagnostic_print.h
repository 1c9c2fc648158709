#pragma once

// Reports something the geometry code skipped, repaired or gave up on. The text goes to standard
// error, so that it never mixes into what a command prints as its result; it is written and
// flushed as one piece, so that lines from different threads do not interleave.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void diagnosticPrint(const char* format, ...);
