/*
 * Formats printf-style reports and writes them to standard error while a process-wide atomic
 * switch is on.
 */
#include "geometry/diagnostic_print.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace diagnostic_print_detail {

std::atomic<bool> shown{true};

}  // namespace diagnostic_print_detail

void setDiagnosticsShown(bool shown) {
    diagnostic_print_detail::shown.store(shown);
}

bool diagnosticsShown() {
    return diagnostic_print_detail::shown.load();
}

void diagnosticPrint(const char* format, ...) {
    if (!diagnosticsShown()) return;
    va_list args;
    va_start(args, format);
    va_list sizing;
    // Measuring uses up its argument list, so it works on a copy and args stays fresh for the real
    // pass.
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length > 0) {
        // One extra byte for the terminator, cut off again before writing.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(length));
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    va_end(args);
}
