/*
 * Copies the format in one pass, swapping numbered placeholders for arguments. Inserted text is
 * not scanned again, so braces inside an argument stay as they are.
 */
#include "game/shell/Format.h"

namespace TernGameLibs::detail {

std::string FormatList(std::string_view fmt, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(fmt.size() + 16);
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '{') {
            size_t close = fmt.find('}', i);
            // Rules out "{}", which has no digits to read.
            if (close != std::string_view::npos && close > i + 1) {
                size_t index = 0;
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) {
                    if (fmt[k] < '0' || fmt[k] > '9') {
                        digits = false;
                        break;
                    }
                    index = index * 10 + static_cast<size_t>(fmt[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += args[index];
                    // Stops on the closing brace; the loop's own increment steps past it.
                    i = close;
                    continue;
                }
            }
        }
        // Copies just this character, so "{a{0}}" with "x" still becomes "{ax}".
        out += fmt[i];
    }
    return out;
}

} // namespace TernGameLibs::detail
