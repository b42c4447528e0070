/*
 * Turns each argument into text by its type, then lets FormatList put the texts into the format
 * string.
 */
#pragma once
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace TernGameLibs {

namespace detail {
template <class T> std::string ToText(const T& v) {
    // Tested first because a stream would print a bool as 1 or 0.
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(v));
    } else {
        // Other types need an operator<< for output streams.
        std::ostringstream ss;
        ss << v;
        return ss.str();
    }
}
std::string FormatList(std::string_view fmt, const std::vector<std::string>& args);
} // namespace detail

// Replaces "{0}", "{1}", ... with the arguments' text; unknown indices stay as written.
template <class... A> std::string Format(std::string_view fmt, const A&... args) {
    return detail::FormatList(fmt, {detail::ToText(args)...});
}

} // namespace TernGameLibs
