/*
 * Turns the text cells of a table into numbers, enum values and strings, independent of locale,
 * and explains failures with a quoted excerpt of the cell. The numeric converters trim blanks and
 * hand the text to ReadInteger or ReadDecimal, which must consume it whole and write the output
 * only on success. Their three-way result lets the caller tell a number that is too large from
 * text that is no number. There is no shared state, so calls do not depend on each other.
 */
#include "game/data/TableCell.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>
#include <system_error>

namespace TernGames {
namespace {

enum class NumberRead { Ok, NotNumber, OutOfRange };

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional sign followed by decimal digits, covering the whole text.
template <class I> NumberRead ReadInteger(std::string_view text, I& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    // from_chars accepts a minus but not a plus, so the plus is skipped by hand. The check below
    // then refuses "+-5", which would otherwise pass as -5.
    const bool plus = b != e && *b == '+';
    if (plus) ++b;
    if (b == e || !(IsDigit(*b) || (*b == '-' && !plus))) return NumberRead::NotNumber;
    I value{};
    auto [p, ec] = std::from_chars(b, e, value);
    if (ec == std::errc::result_out_of_range) {
        // Trailing text outweighs overflow: read as uint8, "300" is OutOfRange but "300x" is
        // NotNumber.
        while (p != e && IsDigit(*p))
            ++p;
        return p == e ? NumberRead::OutOfRange : NumberRead::NotNumber;
    }
    if (ec != std::errc() || p != e) return NumberRead::NotNumber;
    out = value;
    return NumberRead::Ok;
}

// [+-] digits-with-group-commas [. digits] [e [+-] digits], locale-free. Commas are only allowed before the
// decimal point, where they separate digit groups and are ignored.
template <class F> NumberRead ReadDecimal(std::string_view text, F& out) {
    // Plain numbers go straight to from_chars: a leading digit or point rules out "inf" and "nan", and a
    // comma, sign or blank it cannot take leaves text unread and falls through to the full check.
    if (!text.empty()) {
        const char* b = text.data();
        const char* e = b + text.size();
        const char* body = *b == '-' ? b + 1 : b;
        if (body != e && (IsDigit(*body) || *body == '.')) {
            F value{};
            auto [p, ec] = std::from_chars(b, e, value, std::chars_format::general);
            // An overflow is not reported here. It falls through, and the last from_chars call
            // settles it.
            if (ec == std::errc() && p == e) {
                out = value;
                return NumberRead::Ok;
            }
        }
    }
    size_t i = 0;
    const size_t n = text.size();
    bool plus = false;
    // Both signs are stepped over, but only a plus is remembered, because it must be cut out
    // before from_chars sees the text.
    if (i < n && (text[i] == '+' || text[i] == '-')) plus = text[i++] == '+';
    size_t digits = 0;
    bool commas = false;
    for (; i < n && (IsDigit(text[i]) || text[i] == ','); ++i) {
        if (text[i] == ',')
            commas = true;
        else
            ++digits;
    }
    if (i < n && text[i] == '.') {
        for (++i; i < n && IsDigit(text[i]); ++i)
            ++digits;
    }
    // Digits on either side of the point count, so ".5" and "5." pass while "." and "," do not.
    if (digits == 0) return NumberRead::NotNumber;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        for (; i < n && IsDigit(text[i]); ++i)
            ++expDigits;
        if (expDigits == 0) return NumberRead::NotNumber;
    }
    // The walk must end exactly at the end of the text, so "12 kg" and "1.5,0" are refused.
    if (i != n) return NumberRead::NotNumber;

    std::string_view source = text;
    std::string cleaned;
    // "+1,234.5" becomes "1234.5". The cleaned string is declared outside this block because
    // source goes on viewing it in the parse below.
    if (plus || commas) {
        cleaned.reserve(n);
        for (size_t k = plus ? 1 : 0; k < n; ++k)
            if (text[k] != ',') cleaned.push_back(text[k]);
        source = cleaned;
    }
    F value{};
    auto [p, ec] =
        std::from_chars(source.data(), source.data() + source.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) return NumberRead::OutOfRange;
    if (ec != std::errc() || p != source.data() + source.size() || !std::isfinite(value))
        return NumberRead::NotNumber;
    out = value;
    return NumberRead::Ok;
}

std::string Quoted(std::string_view cell) {
    return '"' + TableCell::Excerpt(cell) + '"';
}

// Length of the well-formed UTF-8 sequence at the start of s, or 0.
size_t Utf8Length(std::string_view s) {
    // Reads byte 0 straight away, so s must not be empty.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    size_t n = 0;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    // Bytes 80 to C1 and F5 to FF cannot start a sequence and leave n at 0. The size test keeps
    // the loop below from reading past a sequence cut off at the end.
    if (n == 0 || s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((b(i) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates, values past U+10FFFF, and the C1 controls that terminals act on.
    if ((c == 0xC2 && b(1) < 0xA0) || (c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F) || (c == 0xF0 && b(1) < 0x90) ||
        (c == 0xF4 && b(1) > 0x8F))
        return 0;
    return n;
}

std::string FormatNumber(double v) {
    char text[32];
    // Whole numbers below 1e15 print in full, so an int32 limit shows as 2147483647 where %g would
    // give 2.14748e+09. That bound also keeps the text well within the buffer.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Returns false so that a converter can set the message and fail in one return statement.
bool Fail(std::string& error, std::string_view cell, std::string_view what) {
    error = "cell " + Quoted(cell) + " " + std::string(what);
    return false;
}

} // namespace

std::string TableCell::OutOfRange(double value, double lo, double hi) {
    return FormatNumber(value) + " is out of range (" + FormatNumber(lo) + " to " + FormatNumber(hi) + ")";
}

// maxChars counts characters, not bytes, so a three-byte UTF-8 character uses up one. The reserve
// allows four bytes for each, plus the three dots.
std::string TableCell::Excerpt(std::string_view text, size_t maxChars, bool keepLayout) {
    std::string out;
    out.reserve(std::min(text.size(), maxChars * 4) + 3);
    size_t chars = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Tested only while text remains, so a text of exactly maxChars characters gets no dots.
        if (chars == maxChars) {
            out += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (keepLayout && (c == '\t' || c == '\n' || c == '\r')) {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t n = c >= 0x80 ? Utf8Length(text.substr(i)) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += '?';
            ++i;
        }
        ++chars;
    }
    return out;
}

// The result views the caller's text and must not outlive it. Text made only of blanks gives an
// empty view.
std::string_view TableCell::TrimBlanks(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

// Tries the cheapest reading first: a plain integer, then a trimmed one with an optional plus,
// then a decimal. The last step lets "1,200", "5.0" and "1e3" through as 1200, 5 and 1000.
bool TableCell::ToInt32(std::string_view cell, int32_t& out, std::string& error) {
    if (ReadPlainInt32(cell, out)) return true;
    const std::string_view text = TrimBlanks(cell);
    switch (ReadInteger(text, out)) {
    case NumberRead::Ok:
        return true;
    case NumberRead::OutOfRange:
        return Fail(error, cell, "is out of range for int32");
    case NumberRead::NotNumber:
        break;
    }
    double value = 0;
    switch (ReadDecimal(text, value)) {
    case NumberRead::Ok:
        break;
    case NumberRead::OutOfRange:
        return Fail(error, cell, "is out of range for int32");
    case NumberRead::NotNumber:
        return Fail(error, cell, "is not a number");
    }
    const double whole = std::trunc(value);
    // The tolerance is relative to the value: 3.000001 is about 0.000001 off with 0.000003 allowed
    // and gives 3, while 3.5 is refused.
    if (std::fabs(value - whole) > 1e-6 * std::fabs(value)) return Fail(error, cell, "is not a whole number");
    // The range is checked on the double, because casting one that does not fit int32 is undefined
    // behaviour.
    if (whole < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        whole > static_cast<double>(std::numeric_limits<int32_t>::max()))
        return Fail(error, cell, "is out of range for int32");
    out = static_cast<int32_t>(whole);
    return true;
}

// Has no decimal step, so "5.0" fails here although ToInt32 takes it.
bool TableCell::TryInteger(std::string_view cell, int32_t& out) {
    return ReadInteger(TrimBlanks(cell), out) == NumberRead::Ok;
}

// "256" is reported as out of range, but "-1" as not an integer, since from_chars takes no minus
// for an unsigned type.
bool TableCell::ToUInt8(std::string_view cell, uint8_t& out, std::string& error) {
    switch (ReadInteger(TrimBlanks(cell), out)) {
    case NumberRead::Ok:
        return true;
    case NumberRead::OutOfRange:
        return Fail(error, cell, "is out of range for uint8");
    case NumberRead::NotNumber:
        break;
    }
    return Fail(error, cell, "is not an integer 0..255");
}

bool TableCell::ToFloat(std::string_view cell, float& out, std::string& error) {
    switch (ReadDecimal(TrimBlanks(cell), out)) {
    case NumberRead::Ok:
        return true;
    case NumberRead::OutOfRange:
        return Fail(error, cell, "is out of range for float");
    case NumberRead::NotNumber:
        break;
    }
    return Fail(error, cell, "is not a number");
}

bool TableCell::ToDouble(std::string_view cell, double& out, std::string& error) {
    switch (ReadDecimal(TrimBlanks(cell), out)) {
    case NumberRead::Ok:
        return true;
    case NumberRead::OutOfRange:
        return Fail(error, cell, "is out of range for double");
    case NumberRead::NotNumber:
        break;
    }
    return Fail(error, cell, "is not a number");
}

// Pairs are taken from the left, so three quotes in a row become two.
std::string TableCell::CollapseQuotes(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        result.push_back(text[i]);
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
    }
    return result;
}

// Doubled quotes are collapsed before the outer pair is removed: "a ""b"" c" becomes a "b" c. A
// cell without quotes is returned unchanged, blanks included.
std::string TableCell::ToText(std::string_view cell) {
    if (cell.find('"') == std::string_view::npos) return std::string(cell);
    std::string text = CollapseQuotes(cell);
    if (text.size() > 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
    return text;
}

// Names are compared first and must match exactly, including case. A cell that matches none may
// still be an integer, which is accepted without being checked against the listed values.
bool TableCell::ToEnum(std::string_view cell, std::span<const TableEnumName> names, std::string_view typeName,
                       int32_t& out, std::string& error) {
    const std::string_view text = TrimBlanks(cell);
    for (const TableEnumName& entry : names) {
        if (entry.name == text) {
            out = entry.value;
            return true;
        }
    }
    if (ReadInteger(text, out) == NumberRead::Ok) return true;
    return Fail(error, cell, "is not a value of " + std::string(typeName));
}

} // namespace TernGames
