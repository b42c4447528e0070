// What the browser build's libc++ 13 and C library lack, force-included into every web source (and only
// there), so the game's sources stay written against C++20 and glibc.
#pragma once
#include <charconv>
#include <cstddef>
#include <memory>
#include <system_error>
#include <type_traits>

namespace std {
// Stand in for floating-point from_chars (libc++ 13 has only the integer forms); strtod underneath,
// which on the web always runs in the C locale.
from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format fmt = chars_format::general);
from_chars_result from_chars(const char* first, const char* last, float& value,
                             chars_format fmt = chars_format::general);
// Stand in for the shortest round-trip floating-point to_chars.
to_chars_result to_chars(char* first, char* last, double value);
to_chars_result to_chars(char* first, char* last, float value);

// Stands in for make_unique_for_overwrite (C++20, not in libc++ 13): default-initialised elements.
template <class T>
    requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t n) {
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}
template <class T>
    requires(!is_array_v<T>)
unique_ptr<T> make_unique_for_overwrite() {
    return unique_ptr<T>(new T);
}
} // namespace std

// Stands in for glibc's mallinfo2 (size_t fields); Emscripten's allocator offers the older mallinfo.
struct mallinfo2 {
    size_t arena, ordblks, smblks, hblks, hblkhd, usmblks, fsmblks, uordblks, fordblks, keepcost;
};
struct mallinfo2 mallinfo2();
