#pragma once

// Reports something the geometry code skipped, repaired or gave up on. The text goes to standard
// error, so that it never mixes into what a command prints as its result; it is written and
// flushed as one piece, so that lines from different threads do not interleave.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void diagnosticPrint(const char* format, ...);

// Whether the reports reach standard error. The program turns them off: they speak of its inner
// workings, which its user can neither read nor act on (FACETFORGE_DIAGNOSTICS set turns them on
// again). On unless turned off, for the tools and the tests.
void setDiagnosticsShown(bool shown);
bool diagnosticsShown();
