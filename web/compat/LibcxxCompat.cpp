/*
 * Converts floating-point numbers to and from text through the C library's strtod and snprintf,
 * and widens the allocator's statistics. The double and float overloads share one template per
 * direction, Parse and Format, which report failure through the returned error code and leave the
 * caller's value or buffer unwritten.
 */
#include "LibcxxCompat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>

namespace {

template <class F>
std::from_chars_result Parse(const char* first, const char* last, F& value, std::chars_format fmt) {
    // from_chars takes no leading space or plus sign, and reads "0x1" as 0 (hex only when asked for).
    if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
        return {first, std::errc::invalid_argument};
    // strtod needs a terminated string, which the caller's range need not be, hence the copy.
    std::string text(first, last);
    const size_t sign = text[0] == '-' ? 1 : 0;
    // Cutting after the zero makes "0x1f" parse as 0 with the returned pointer on the 'x'; "-0x1"
    // likewise stops after "-0".
    if (fmt != std::chars_format::hex && text.size() > sign + 1 && text[sign] == '0' &&
        (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
        text.resize(sign + 1);
    // strtod sets errno on a range error but never clears it, so a stale ERANGE would look like a
    // failure here.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    // 1e39 fits a double but not a float, so the narrower limit needs its own test; a literal
    // "inf" still passes.
    if (errno == ERANGE || (std::is_same_v<F, float> && std::isfinite(v) &&
                            std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())))
        return {ptr, std::errc::result_out_of_range};
    value = static_cast<F>(v);
    return {ptr, std::errc()};
}

template <class F>
std::to_chars_result Format(char* first, char* last, F value, int maxDigits) {
    char buf[64];
    int n = 0;
    if (std::isnan(value)) {
        n = std::snprintf(buf, sizeof buf, std::signbit(value) ? "-nan" : "nan");
    } else if (std::isinf(value)) {
        n = std::snprintf(buf, sizeof buf, value < 0 ? "-inf" : "inf");
    } else {
        // The fewest significant digits that read back as the same value.
        for (int digits = 1; digits <= maxDigits; ++digits) {
            // Comparing after the cast to F lets 0.1f stop at "0.1", though its widened double
            // differs from 0.1.
            n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
            if (static_cast<F>(std::strtod(buf, nullptr)) == value) break;
        }
    }
    // An exact fit succeeds, since no terminator is copied.
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, std::errc()};
}

} // namespace

namespace std {
from_chars_result from_chars(const char* first, const char* last, double& value, chars_format fmt) {
    return Parse(first, last, value, fmt);
}
from_chars_result from_chars(const char* first, const char* last, float& value, chars_format fmt) {
    return Parse(first, last, value, fmt);
}
to_chars_result to_chars(char* first, char* last, double value) {
    return Format(first, last, value, 17);
}
to_chars_result to_chars(char* first, char* last, float value) {
    return Format(first, last, value, 9);
}
} // namespace std

struct mallinfo2 mallinfo2() {
    const struct mallinfo m = ::mallinfo();
    // Zero-initialised so that the fields not copied below read as 0.
    struct mallinfo2 out {};
    out.arena = static_cast<size_t>(m.arena);
    out.ordblks = static_cast<size_t>(m.ordblks);
    out.hblkhd = static_cast<size_t>(m.hblkhd);
    out.uordblks = static_cast<size_t>(m.uordblks);
    out.fordblks = static_cast<size_t>(m.fordblks);
    out.keepcost = static_cast<size_t>(m.keepcost);
    return out;
}
