#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TernGames {

struct TableEnumName {
    std::string_view name;
    int32_t value;
};

// Conversion of one table cell by field kind. Numbers never depend on the process locale: "." is the
// decimal point everywhere. Each conversion returns false and describes the fault in `error`; the output
// is only written on success.
class TableCell {
public:
    // A decimal integer with optional sign and blanks; else a whole decimal number ("7.0"). A value outside
    // the int32 range is a fault, never a truncation.
    static bool ToInt32(std::string_view cell, int32_t& out, std::string& error);
    // Only a plain decimal integer (optional sign and blanks) in the int32 range.
    static bool TryInteger(std::string_view cell, int32_t& out);
    // A decimal integer 0..255.
    static bool ToUInt8(std::string_view cell, uint8_t& out, std::string& error);
    // A finite decimal number with optional sign and exponent; "," in the integer part groups digits.
    static bool ToFloat(std::string_view cell, float& out, std::string& error);
    static bool ToDouble(std::string_view cell, double& out, std::string& error);
    // Doubled quotes become one; then one pair of outer quotes is removed from a text longer than two.
    static std::string ToText(std::string_view cell);
    // An enumerator's name (exact case) or its number, blanks around it ignored.
    static bool ToEnum(std::string_view cell, std::span<const TableEnumName> names, std::string_view typeName,
                       int32_t& out, std::string& error);

    // At most nine digits with an optional "-": the bulk of every chart, read inline without the general
    // path.
    static bool ReadPlainInt32(std::string_view cell, int32_t& out) {
        const char* b = cell.data();
        const size_t n = cell.size();
        const size_t first = n != 0 && b[0] == '-' ? 1 : 0;
        if (n <= first || n - first > 9) return false;
        uint32_t value = 0;
        for (size_t i = first; i < n; ++i) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(b[i])) - unsigned('0');
            if (digit > 9) return false;
            value = value * 10 + digit;
        }
        out = first ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
        return true;
    }

    // [-]digits[.digits] with at most 15 significant digits, the usual chart and table number. Mantissa and
    // power of ten are both exact in F, so one division gives the correctly rounded value, the same one the
    // general path would produce.
    template <class F> static bool ReadPlainDecimal(std::string_view cell, F& out) {
        constexpr int kMaxDigits = sizeof(F) == 4 ? 7 : 15;
        constexpr F kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const char* p = cell.data();
        const char* const end = p + cell.size();
        const bool negative = p != end && *p == '-';
        if (negative) ++p;
        uint64_t mantissa = 0;
        int digits = 0;
        int fraction = 0;
        bool point = false;
        for (; p != end; ++p) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned('0');
            if (digit <= 9) {
                mantissa = mantissa * 10 + digit;
                if (mantissa != 0) ++digits;
                if (point) ++fraction;
            } else if (*p == '.' && !point) {
                point = true;
            } else {
                return false;
            }
        }
        if (digits > kMaxDigits || fraction > 10) return false;
        if (cell.size() == size_t(negative) + (point ? 1 : 0)) return false; // "", "-", ".", "-."
        const F value = static_cast<F>(mantissa) / kPowers[fraction];
        out = negative ? -value : value;
        return true;
    }

    // Text cells are mostly plain; assigning in place keeps the record's own buffer.
    static void AssignText(std::string_view cell, std::string& out) {
        if (cell.find('"') == std::string_view::npos)
            out.assign(cell);
        else
            out = ToText(cell);
    }

    // What a value outside a column's bounds reports: "2147483647 is out of range (-7200000 to 7200000)".
    static std::string OutOfRange(double value, double lo, double hi);

    // At most maxChars characters of text for a message or a log line: control characters and broken
    // UTF-8 become "?" and a cut is marked with "...", so no cell can flood or garble a terminal. With
    // keepLayout, tabs and line breaks stay as they are.
    static std::string Excerpt(std::string_view text, size_t maxChars = 80, bool keepLayout = false);

    static std::string_view TrimBlanks(std::string_view text);
    // Every pair of adjacent quote characters becomes one.
    static std::string CollapseQuotes(std::string_view text);
};

} // namespace TernGames
