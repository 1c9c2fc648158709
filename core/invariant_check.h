#pragma once

// Invariant checks: an assumption the code makes but the input does not test. A broken one
// prints where it broke and both values, then aborts, so a slip shows where it happened rather
// than three calls later. Bad input is never checked this way: readers return an error instead.

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace invariant_detail {

template <typename A, typename B>
[[noreturn]] void fail(const char* file, int line, const char* text, const A& a, const B& b) {
    std::ostringstream values;
    values << a << " vs " << b;
    std::fprintf(stderr, "%s:%d: invariant %s failed (%s)\n", file, line, text,
                 values.str().c_str());
    std::abort();
}

}  // namespace invariant_detail

#define FF_CHECK_OP(a, op, b)                                                                  \
    do {                                                                                       \
        const auto& ffCheckA = (a);                                                            \
        const auto& ffCheckB = (b);                                                            \
        if (!(ffCheckA op ffCheckB))                                                           \
            invariant_detail::fail(__FILE__, __LINE__, #a " " #op " " #b, ffCheckA, ffCheckB); \
    } while (false)

#define FF_CHECK_EQ(a, b) FF_CHECK_OP(a, ==, b)
#define FF_CHECK_NE(a, b) FF_CHECK_OP(a, !=, b)
#define FF_CHECK_LT(a, b) FF_CHECK_OP(a, <, b)
#define FF_CHECK_LE(a, b) FF_CHECK_OP(a, <=, b)
#define FF_CHECK_GE(a, b) FF_CHECK_OP(a, >=, b)
#define FF_CHECK_GT(a, b) FF_CHECK_OP(a, >, b)

// The same checks where they would cost too much in an optimised build (per vertex, per index):
// checked unless NDEBUG, and still compiled (never run) with it, so they cannot go stale.
#ifdef NDEBUG
#define FF_DCHECK_OP(a, op, b) \
    while (false)              \
    FF_CHECK_OP(a, op, b)
#else
#define FF_DCHECK_OP(a, op, b) FF_CHECK_OP(a, op, b)
#endif
#define FF_DCHECK_EQ(a, b) FF_DCHECK_OP(a, ==, b)
#define FF_DCHECK_LT(a, b) FF_DCHECK_OP(a, <, b)
#define FF_DCHECK_LE(a, b) FF_DCHECK_OP(a, <=, b)
#define FF_DCHECK_GE(a, b) FF_DCHECK_OP(a, >=, b)
