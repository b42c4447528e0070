/*
 * Checks how the text of a single table cell becomes a number, a text or an enum value, and which
 * cells are refused. The number and enum converters share one form: they return whether they
 * succeeded, write the result to an output argument and describe a failure in an error string.
 * Outputs are preset to values that no case expects, so a write after a failure is noticed. A
 * seeded random comparison ties the quick decimal reader to std::from_chars, and the last tests
 * cover the excerpts quoted in error messages.
 */
#include "game/data/TableCell.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

using TernGames::TableCell;

namespace {

struct IntCase {
    const char* cell;
    std::optional<int32_t> expected; // nullopt: a format error
};

// Makes each IntCase a test of its own, so one failing cell doesn't hide the others.
class Int32Cell : public ::testing::TestWithParam<IntCase> {};

TEST_P(Int32Cell, ConvertsOrFails) {
    const IntCase& c = GetParam();
    int32_t out = -99;
    std::string error;
    const bool ok = TableCell::ToInt32(c.cell, out, error);
    if (c.expected) {
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(out, *c.expected);
    } else {
        EXPECT_FALSE(ok) << "stored " << out;
        EXPECT_EQ(out, -99) << "a failed conversion must not write";
        // The message must quote the cell, so that the fault can be found in a large table.
        EXPECT_NE(error.find(c.cell), std::string::npos) << error;
    }
}

// Decimals and exponents are accepted when they give a whole number, as "1e3" gives 1000. A tiny
// remainder as in "7.0000001" is tolerated, but 7.5 is refused instead of rounded. The limits are
// tested on both sides: 2147483647 passes and 2147483648 fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, Int32Cell,
    ::testing::Values(IntCase{"7", 7}, IntCase{" -12 ", -12}, IntCase{"+5", 5}, IntCase{"0", 0},
                      IntCase{"7.0", 7}, IntCase{"-7.0", -7}, IntCase{"1e3", 1000}, IntCase{"1,000", 1000},
                      IntCase{"7.0000001", 7}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", INT32_MIN}, IntCase{"7.5", std::nullopt},
                      IntCase{"0.5", std::nullopt}, IntCase{"abc", std::nullopt},
                      IntCase{"12abc", std::nullopt}, IntCase{"+-5", std::nullopt},
                      IntCase{"   ", std::nullopt}, IntCase{"0x10", std::nullopt},
                      IntCase{"nan", std::nullopt}, IntCase{"inf", std::nullopt},
                      // Out of range is a fault, never a wrapped or clamped value.
                      IntCase{"2147483648", std::nullopt}, IntCase{"-2147483649", std::nullopt},
                      IntCase{"99999999999999999999", std::nullopt}, IntCase{"3000000000.0", std::nullopt},
                      IntCase{"1e10", std::nullopt}));

// Stricter than the 32-bit conversion: "3.0" is refused here although "7.0" is a valid integer
// there.
TEST(TableCell, UInt8AcceptsOnlyZeroTo255) {
    struct Case {
        const char* cell;
        std::optional<int> expected;
    } cases[] = {{"0", 0},
                 {"255", 255},
                 {" 3 ", 3},
                 {"+7", 7},
                 {"256", std::nullopt},
                 {"-1", std::nullopt},
                 {"3.0", std::nullopt},
                 {"x", std::nullopt}};
    for (const Case& c : cases) {
        uint8_t out = 42;
        std::string error;
        const bool ok = TableCell::ToUInt8(c.cell, out, error);
        EXPECT_EQ(ok, c.expected.has_value()) << c.cell;
        // Covers both outcomes: the converted value on success, and the untouched 42 on failure.
        EXPECT_EQ(out, c.expected.value_or(42)) << c.cell;
    }
}

// Commas are removed before reading, so "0,5" turns into "05" and gives 5. A comma after the
// decimal point, as in "1.5,2", is an error.
TEST(TableCell, FloatsUseAPointWhateverTheLocale) {
    struct Case {
        const char* cell;
        std::optional<double> expected;
    } cases[] = {{"0.5", 0.5},
                 {"-1.25e2", -125.0},
                 {"+2", 2.0},
                 {".5", 0.5},
                 {"5.", 5.0},
                 {" 3.25 ", 3.25},
                 {"1,234.5", 1234.5},
                 // "," only ever groups digits, so a decimal comma is not a decimal point.
                 {"0,5", 5.0},
                 {"1.5,2", std::nullopt},
                 {"1.2.3", std::nullopt},
                 {"1e", std::nullopt},
                 {"e5", std::nullopt},
                 {"nan", std::nullopt},
                 {"inf", std::nullopt},
                 {"1e39", std::nullopt},
                 {"abc", std::nullopt}};
    for (const Case& c : cases) {
        float f = -7;
        double d = -7;
        std::string error;
        EXPECT_EQ(TableCell::ToFloat(c.cell, f, error), c.expected.has_value()) << c.cell;
        // The double is tried only for cells a float accepts, because the two differ on "1e39": a
        // float ends near 3.4e38, so only the double can hold it.
        if (c.expected) {
            EXPECT_FLOAT_EQ(f, static_cast<float>(*c.expected)) << c.cell;
            ASSERT_TRUE(TableCell::ToDouble(c.cell, d, error)) << c.cell;
            EXPECT_DOUBLE_EQ(d, *c.expected) << c.cell;
        } else {
            EXPECT_EQ(f, -7) << c.cell;
        }
    }
    // In range for a double, not for a float.
    double d = 0;
    std::string error;
    EXPECT_TRUE(TableCell::ToDouble("1e39", d, error));
    EXPECT_DOUBLE_EQ(d, 1e39);
}

// Doubled quotes are collapsed first and the outer pair is removed afterwards. So ""x"" becomes
// "x" and then x, while "" becomes a single quote, which isn't a pair and stays. Surrounding
// spaces are kept.
TEST(TableCell, TextCollapsesDoubledQuotesAndStripsOuterPair) {
    struct Case {
        const char* cell;
        const char* expected;
    } cases[] = {
        {"plain", "plain"},        {" spaced ", " spaced "},
        {R"("quoted")", "quoted"}, {R"("say ""hi""")", R"(say "hi")"},
        {R"(a""b)", R"(a"b)"},     {R"("")", R"(")"},
        {R"(")", R"(")"},          {R"(""x"")", "x"},
        {R"("x)", R"("x)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableCell::ToText(c.cell), c.expected) << c.cell;
}

// Names are matched with their case after trimming, so "on" fails where "On" works. A number is
// taken even when no name has it, as 7 shows.
TEST(TableCell, EnumTakesNameOrNumber) {
    const TernGames::TableEnumName names[] = {{"Off", 0}, {"On", 1}};
    struct Case {
        const char* cell;
        std::optional<int32_t> expected;
    } cases[] = {{"On", 1}, {" Off ", 0}, {"1", 1}, {"7", 7}, {"on", std::nullopt}, {"Maybe", std::nullopt}};
    for (const Case& c : cases) {
        int32_t out = -1;
        std::string error;
        EXPECT_EQ(TableCell::ToEnum(c.cell, names, "Switch", out, error), c.expected.has_value()) << c.cell;
        EXPECT_EQ(out, c.expected.value_or(-1)) << c.cell;
        if (!c.expected) {
            EXPECT_NE(error.find("Switch"), std::string::npos);
        }
    }
}

} // namespace

namespace {

// The inline reader of plain decimals must give exactly the value of the general one, bit for bit.
template <class F> void ExpectPlainDecimalsMatchFromChars(int maxDigits) {
    // The fixed seed produces the same texts in every run, so a failure can be repeated.
    std::mt19937 random(99);
    for (int round = 0; round < 20000; ++round) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % static_cast<unsigned>(maxDigits));
        // Ranges from 0 to the digit count, and both ends mean no point. With three digits, 1
        // gives a form like 1.23, while 0 and 3 give 123, so a text never starts or ends with a
        // point.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
        for (int i = 0; i < digits; ++i) {
            if (i == point && i != 0) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        // The two start values differ, so a reader that reports success without writing can't
        // match by accident.
        F fast = -1;
        F general = -2;
        // The quick reader may decline a text. The full converter must then produce the same bits,
        // so the two paths together cover every generated text.
        const bool plain = TableCell::ReadPlainDecimal(text, fast);
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), general);
        ASSERT_EQ(ec, std::errc()) << text;
        if (plain) {
            // Compares bytes because == treats 0.0 and -0.0 as equal, and texts such as "-0" do
            // occur here.
            ASSERT_EQ(std::memcmp(&fast, &general, sizeof(F)), 0)
                << text << ": " << fast << " vs " << general;
        } else {
            std::string error;
            F slow = -3;
            if constexpr (sizeof(F) == 4) {
                ASSERT_TRUE(TableCell::ToFloat(text, slow, error)) << text;
            } else {
                ASSERT_TRUE(TableCell::ToDouble(text, slow, error)) << text;
            }
            ASSERT_EQ(std::memcmp(&slow, &general, sizeof(F)), 0) << text;
        }
    }
}

TEST(TableCell, PlainDecimalsReadExactlyAsTheGeneralPath) {
    // Nine digits go beyond 2^24 (16777216), up to which a float holds every integer exactly, and
    // seventeen go beyond 2^53 for a double. The texts therefore include values that need
    // rounding.
    ExpectPlainDecimalsMatchFromChars<float>(9);
    ExpectPlainDecimalsMatchFromChars<double>(17);
}

// The limit counts characters, not bytes, and the dots are added only when something was cut: 80
// letters stay whole, 100 become 80 plus dots. Bytes that can't be printed turn into one question
// mark each, so the two-byte control character gives two. Line breaks and tabs survive only with
// the layout flag.
TEST(TableCell, ExcerptsAreShortAndPrintable) {
    struct Case {
        std::string text;
        size_t max;
        bool layout;
        std::string excerpt;
    } cases[] = {
        {"7.5", 80, false, "7.5"},
        {std::string(100, 'a'), 80, false, std::string(80, 'a') + "..."},
        {std::string(80, 'a'), 80, false, std::string(80, 'a')},
        {"a\x1b[2Jb\x07", 80, false, "a?[2Jb?"},
        {"\xc3\xa9t\xe9\xc2\x9b", 80, false, "\xc3\xa9t???"}, // é kept; a lone byte and a C1 control not
        {"\xe4\xb8\xad\xe6\x96\x87", 1, false, "\xe4\xb8\xad..."}, // characters, not bytes
        {"d\nId\t1", 80, true, "d\nId\t1"},
        {"d\nId\t1", 80, false, "d?Id?1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableCell::Excerpt(c.text, c.max, c.layout), c.excerpt) << c.text;
}

// A cell of 1048576 letters must not flood the log, so the message holds the first 80 and the
// dots.
TEST(TableCell, AFailedCellQuotesAtMostEightyCharacters) {
    std::string error;
    int32_t v = 0;
    EXPECT_FALSE(TableCell::ToInt32(std::string(1 << 20, 'x'), v, error));
    EXPECT_EQ(error, "cell \"" + std::string(80, 'x') + "...\" is not a number");
}

} // namespace
