/*
 * Drives the table parser with small texts and checks records, statuses and log messages. Text is
 * split into lines with blank ones dropped; the first line is description, the second names the
 * columns, and the rest become Row records through the field list declared here. Parse and
 * ParseTable fetch their text through the loaders the fixture installs, while ParseValue takes the
 * text directly. Missing means there was too little to read, Failed means a cell or row did not
 * fit, and neither hands back partial records.
 */
#include "game/data/TableParser.h"

#include <clocale>
#include <locale>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

using namespace TernGames;

namespace {

enum class Mood { Calm = 0, Loud = 1 };

// One member for each kind of cell conversion. The defaults matter to the tests: a column that is
// absent, short or empty has to leave them as they are.
struct Row {
    int32_t Id = 0;
    uint8_t Small = 0;
    float Ratio = 0;
    double Precise = 0;
    std::string Label;
    Mood Feel = Mood::Calm;
    int32_t Fallback = -1; // a constructor default that short lines and empty cells must keep

    static std::span<const TableField<Row>> TableFields();
};

const TableEnumName kMoodNames[] = {{"Calm", 0}, {"Loud", 1}};
// Ties each header name to a member. Header cells are matched against these names exactly, and the
// "Mood" given to the enum field is what a parse error prints after Want=.
const TableField<Row> kRowFields[] = {
    Field<&Row::Id>("Id"),
    Field<&Row::Small>("Small"),
    Field<&Row::Ratio>("Ratio"),
    Field<&Row::Precise>("Precise"),
    Field<&Row::Label>("Label"),
    EnumField<&Row::Feel>("Feel", "Mood", kMoodNames),
    Field<&Row::Fallback>("Fallback"),
};

std::span<const TableField<Row>> Row::TableFields() {
    return kRowFields;
}

class TableParserTest : public ::testing::Test {
protected:
    // Both loaders serve the same map under different keys. Parse asks for the plain table name,
    // while ParseTable asks for a path, which is why the grid tests store their text under
    // "Tables/Lang" and the like.
    void SetUp() override {
        TableParser::SetTextAssetLoader([this](const std::string& name) -> std::optional<std::string> {
            auto it = texts.find(name);
            if (it == texts.end()) return std::nullopt;
            return it->second;
        });
        TableParser::SetResourceLoader([this](const std::string& path) -> std::optional<std::string> {
            auto it = texts.find(path);
            if (it == texts.end()) return std::nullopt;
            return it->second;
        });
    }

    // The 0 asks for no extra slots after the parsed records. A failed parse is reported here, and
    // the caller's size check then stops the test before it indexes into an empty array.
    static TableRecords<Row> Values(std::string_view text) {
        auto result = TableParser::ParseValue<Row>(text, 0);
        EXPECT_TRUE(result.IsOk()) << result.Error();
        return result.Value();
    }

    std::map<std::string, std::string> texts;
    engine::LogCapture log;
};

// All five texts must give the same two records. They mix \n, \r\n, a lone \r and \n\r, with blank
// lines between, before and after the content.
TEST_F(TableParserTest, LineEndsAndBlankLinesDoNotMatter) {
    const char* variants[] = {
        "desc\tdesc\nId\tLabel\n1\tone\n2\ttwo",
        "desc\tdesc\r\nId\tLabel\r\n1\tone\r\n2\ttwo\r\n",
        "desc\tdesc\rId\tLabel\r1\tone\r2\ttwo\r",
        "\n\r\ndesc\tdesc\n\nId\tLabel\r\n\r\n\r\n1\tone\n\n2\ttwo\n\n\n",
        "desc\tdesc\n\rId\tLabel\n\r1\tone\r\r\n\n2\ttwo",
    };
    for (const char* text : variants) {
        const TableRecords<Row> rows = Values(text);
        ASSERT_EQ(rows.size(), 2u) << text;
        EXPECT_EQ(rows[0]->Id, 1);
        EXPECT_EQ(rows[0]->Label, "one");
        EXPECT_EQ(rows[1]->Id, 2);
        EXPECT_EQ(rows[1]->Label, "two") << "no carriage return may stay in a cell";
    }
}

// Duplicate columns are applied from left to right to the same member: with Id twice and cells 5
// and 9, the 9 stays. An empty cell writes nothing, so 5 followed by an empty cell stays 5. An
// empty header cell is dropped but an empty value cell keeps its place, so "Id, empty, Label" over
// "5, x, y" puts x in Label and leaves y past the last column.
TEST_F(TableParserTest, ColumnsMapByName) {
    struct Case {
        const char* name;
        const char* text;
        int32_t id;
        std::string label;
        int32_t fallback;
    } cases[] = {
        {"columns in any order", "d\nLabel\tId\nx\t5", 5, "x", -1},
        {"unknown column ignored", "d\nId\tNoSuchField\tLabel\n5\t???\tx", 5, "x", -1},
        {"names are case-sensitive", "d\nid\tLabel\n5\tx", 0, "x", -1},
        {"later duplicate wins", "d\nId\tLabel\tId\n5\tx\t9", 9, "x", -1},
        {"empty later duplicate keeps the first", "d\nId\tLabel\tId\n5\tx\t", 5, "x", -1},
        {"short line keeps defaults", "d\nId\tLabel\tFallback\n5", 5, "", -1},
        {"empty cell keeps default", "d\nId\tFallback\tLabel\n5\t\tx", 5, "x", -1},
        {"cells past the last column ignored", "d\nId\n5\tjunk\tmore", 5, "", -1},
        // Empty header cells are dropped, so the names after one move a column to the left.
        {"empty header cell shifts names", "d\nId\t\tLabel\n5\tx\ty", 5, "x", -1},
        {"whole-number int fallback", "d\nId\tFallback\n7.0\t-3.0", 7, "", -3},
    };
    for (const Case& c : cases) {
        const TableRecords<Row> rows = Values(c.text);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0]->Id, c.id) << c.name;
        EXPECT_EQ(rows[0]->Label, c.label) << c.name;
        EXPECT_EQ(rows[0]->Fallback, c.fallback) << c.name;
    }
}

// The second value row covers the other forms: whole numbers for the float and double members, and
// an enum given by its number, where 0 is Calm.
TEST_F(TableParserTest, EveryFieldKindConverts) {
    const TableRecords<Row> rows = Values("d\nId\tSmall\tRatio\tPrecise\tLabel\tFeel\n-4\t200\t0.25\t1e-"
                                          "3\t\"a\"\"b\"\tLoud\n1\t0\t1\t2\t\"\"\t0");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Id, -4);
    EXPECT_EQ(rows[0]->Small, 200);
    EXPECT_FLOAT_EQ(rows[0]->Ratio, 0.25f);
    EXPECT_DOUBLE_EQ(rows[0]->Precise, 0.001);
    EXPECT_EQ(rows[0]->Label, "a\"b");
    EXPECT_EQ(rows[0]->Feel, Mood::Loud);
    // The cell is just two quote characters. They collapse to one, and that one has no partner, so
    // it is not taken off as an outer quote. Removing outer quotes first would have left an empty
    // label.
    EXPECT_EQ(rows[1]->Label, "\"");
    EXPECT_EQ(rows[1]->Feel, Mood::Calm);
}

// Rows and columns count from 1, and the description and names lines are included, so the first
// value line is Row=3. In the first case 7.5 sits on the second value line and gives Row=4
// Column=2. The range cases sit outside their types: 300 does not fit uint8, and 2147483648 is one
// above the largest int32.
TEST_F(TableParserTest, BadCellFailsTheWholeTableWithItsPosition) {
    struct Case {
        const char* text;
        const char* parseError;
    } cases[] = {
        {"d\nId\tFallback\n1\t2\n3\t7.5", "ParseError: Row=4 Column=2 Name=Fallback Want=int32 Get=7.5"},
        // Blank lines are not counted in the row number.
        {"d\n\nId\n\n1\n\n\nx1", "ParseError: Row=4 Column=1 Name=Id Want=int32 Get=x1"},
        {"d\nLabel\tSmall\na\t300", "ParseError: Row=3 Column=2 Name=Small Want=uint8 Get=300"},
        {"d\nRatio\n0;5", "ParseError: Row=3 Column=1 Name=Ratio Want=float Get=0;5"},
        {"d\nFeel\nAngry", "ParseError: Row=3 Column=1 Name=Feel Want=Mood Get=Angry"},
        {"d\nId\n2147483648", "ParseError: Row=3 Column=1 Name=Id Want=int32 Get=2147483648"},
    };
    for (const Case& c : cases) {
        // Without this, a message from the case before could make the log checks pass.
        log.Clear();
        auto result = TableParser::ParseValue<Row>(c.text, 0);
        EXPECT_EQ(result.Status(), TableStatus::Failed) << c.text;
        EXPECT_TRUE(result.Value().empty()) << "no partial array";
        EXPECT_FALSE(result.Error().empty());
        EXPECT_TRUE(log.Contains(c.parseError)) << c.text;
        EXPECT_TRUE(log.Contains(result.Error())) << "the failure itself is logged too";
        EXPECT_TRUE(log.Contains(std::string("表格文件行数错误：") + c.text));
    }
}

// Separates the two ways of getting no records. An unknown name and a text with only two lines are
// both Missing, though with different messages, while a cell that does not convert is Failed and
// its error text is repeated in the log with the table name.
TEST_F(TableParserTest, ParseReadsByTableNameWithItsLogTexts) {
    texts["Good"] = "d\nId\n1\n2";
    texts["Short"] = "d\nId";
    texts["Bad"] = "d\nId\n1\n7.5";

    auto good = TableParser::Parse<Row>("Good");
    ASSERT_TRUE(good.IsOk());
    EXPECT_EQ(good.Value().size(), 2u);
    EXPECT_TRUE(log.Contains("Good Text Asset "));

    auto missing = TableParser::Parse<Row>("Nowhere");
    EXPECT_EQ(missing.Status(), TableStatus::Missing);
    EXPECT_TRUE(log.Contains(
        "Nowhere 表格文件为空，查看Tables.json.txt中是否添加了表，或者是否在表加载完之前使用了表"));

    auto shortTable = TableParser::Parse<Row>("Short");
    EXPECT_EQ(shortTable.Status(), TableStatus::Missing);
    EXPECT_TRUE(log.Contains("表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：Short"));

    auto bad = TableParser::Parse<Row>("Bad");
    EXPECT_EQ(bad.Status(), TableStatus::Failed);
    EXPECT_TRUE(log.Contains("表格文件解析错误：name:Bad,error:" + bad.Error()));
}

// The result is laid out as start records, parsed records, then empty slots: 4 + 10 + 2 = 16.
// Indices 0 to 3 are the start records, 4 to 13 hold Ids 101 to 110, and 14 and 15 are null, so a
// caller that asks for extra slots must expect null entries.
TEST_F(TableParserTest, ValueFormPlacesStartRecordsAndExtraSlots) {
    std::string text = "d\nId\n";
    for (int i = 1; i <= 10; ++i)
        text += std::to_string(100 + i) + "\n";
    TableRecords<Row> start;
    for (int i = 0; i < 4; ++i) {
        start.push_back(std::make_shared<Row>());
        start.back()->Id = i;
    }
    auto result = TableParser::ParseValue<Row>(text, 2, start);
    ASSERT_TRUE(result.IsOk());
    const TableRecords<Row>& rows = result.Value();
    ASSERT_EQ(rows.size(), 16u);
    // Compares pointers, not contents: the same objects must come back, not copies of them.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i], start[i]) << "start records are the caller's own";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rows[4 + i]->Id, 101 + i);
    EXPECT_EQ(rows[14], nullptr);
    EXPECT_EQ(rows[15], nullptr);
}

TEST_F(TableParserTest, TooLittleTextGivesNothing) {
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        {"", "数据为空"},
        {"d\nId", "表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：d\nId"},
        {"\n\n\r\n", "表格文件行数错误，【1】属性名称【2】变量名称【3-...】值："},
    };
    for (const Case& c : cases) {
        log.Clear();
        // Asks for three extra slots on purpose. A Missing result stays empty and does not return
        // three nulls.
        auto result = TableParser::ParseValue<Row>(c.text, 3);
        EXPECT_EQ(result.Status(), TableStatus::Missing);
        EXPECT_TRUE(result.Value().empty());
        EXPECT_TRUE(log.Contains(c.logged)) << c.text;
    }
    // A header with no value line is an empty table, not a missing one.
    auto empty = TableParser::ParseValue<Row>("d\nId\n\t", 0);
    ASSERT_TRUE(empty.IsOk());
    // A line holding only a tab is not blank, so it is kept as a value line and gives one entry.
    EXPECT_EQ(empty.Value().size(), 1u);
}

TEST_F(TableParserTest, BlankDescriptionLineMakesTheNamesRowUnread) {
    // The blank first line is dropped, so "Id" becomes the description and "7" the names row.
    const TableRecords<Row> rows = Values("\nId\n7\n8");
    ASSERT_EQ(rows.size(), 1u);
    // The names row is "7", which matches no member, so the 8 below it is ignored and Id keeps its
    // default.
    EXPECT_EQ(rows[0]->Id, 0);
}

// Swaps the roles of point and comma and groups digits by three, so number reading that followed
// the global locale would not take "1234.75" as 1234.75.
class CommaDecimal : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST_F(TableParserTest, NumbersIgnoreTheProcessLocale) {
    // The new locale owns the facet and deletes it with its last reference, so there is no delete
    // here.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Copied into a string because a later setlocale call may overwrite the buffer this one
    // returns.
    const std::string cBefore = std::setlocale(LC_ALL, nullptr);
    // Where the German locale is installed the C library is switched too; the comma-decimal C++ locale
    // above is always in force.
    std::setlocale(LC_ALL, "de_DE.UTF-8");

    const TableRecords<Row> rows = Values("d\nRatio\tPrecise\tId\n0.5\t1234.75\t7.0");

    // Both locales are put back before the assertions. A failing ASSERT leaves the function at
    // once and would otherwise hand the changed locale to the tests that follow.
    std::setlocale(LC_ALL, cBefore.c_str());
    std::locale::global(before);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FLOAT_EQ(rows[0]->Ratio, 0.5f);
    EXPECT_DOUBLE_EQ(rows[0]->Precise, 1234.75);
    EXPECT_EQ(rows[0]->Id, 7);
}

// The fixed seed makes the 2000 texts repeat from run to run, so a failing round can be
// reproduced. The alphabet leans on separators, quotes and number characters to reach the
// splitting and conversion code, and the slot count cycles through 0, 1 and 2.
TEST_F(TableParserTest, NoInputMakesItThrowOrCrash) {
    std::mt19937 random(1234);
    const char alphabet[] = "\t\n\r\"|,.-+e0123456789 aZ";
    for (int round = 0; round < 2000; ++round) {
        std::string text = "desc\nId\tSmall\tRatio\tPrecise\tLabel\tFeel\tFallback\n";
        const size_t length = random() % 120;
        // The length is 0 to 119 characters. The minus one in the index range leaves out the
        // terminating zero of the alphabet.
        for (size_t i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof(alphabet) - 1)];
        EXPECT_NO_THROW({
            auto result = TableParser::ParseValue<Row>(text, round % 3);
            if (result.IsOk()) {
                for (const auto& row : result.Value())
                    (void)row;
            }
        });
    }
}

// Cells are addressed as column, then row, with the names line as row 0. The grid is one larger
// than its content both ways: three header names give 4 columns, and five kept lines after the
// description give 6 rows. Empty cells are dropped here, so in the "gap" row the word after the
// empty cell moves into column 1.
TEST_F(TableParserTest, GridKeepsCellsAsTextDroppingEmptyOnes) {
    texts["Tables/Lang"] = "free text\nKey\tEnglish\tArabic\nlanguage\tEnglish\tعربي\n"
                           "say\t\"\"hi\"\"\t\"x\"\r\nshort\tonly\n\ngap\t\tshifted";
    auto result = TableParser::ParseTable("Lang");
    ASSERT_TRUE(result.IsOk());
    const TableGrid& grid = result.Value();
    EXPECT_EQ(grid.Columns(), 4u);
    EXPECT_EQ(grid.Rows(), 6u);
    EXPECT_EQ(grid.Cell(0, 0), "Key");
    EXPECT_EQ(grid.Cell(2, 1), "عربي");
    EXPECT_EQ(grid.Cell(1, 2), "\"hi\"") << "doubled quotes collapse";
    EXPECT_EQ(grid.Cell(2, 2), "\"x\"") << "outer quotes stay in a grid";
    EXPECT_EQ(grid.Cell(1, 3), "only");
    EXPECT_EQ(grid.Cell(2, 3), "");
    EXPECT_EQ(grid.Cell(1, 4), "shifted");
    EXPECT_EQ(grid.Cell(3, 0), "") << "one spare column";
    for (size_t c = 0; c < grid.Columns(); ++c)
        EXPECT_EQ(grid.Cell(c, 5), "") << "last row stays empty";
}

// "Wide" has a row of four cells under two names, more than even the spare column can take. "Two"
// stops after the names line and so counts as Missing, not Failed.
TEST_F(TableParserTest, GridFailuresAreLogged) {
    texts["Tables/Wide"] = "d\nKey\tEnglish\na\tb\tc\td";
    texts["Tables/Two"] = "d\nKey";
    auto wide = TableParser::ParseTable("Wide");
    EXPECT_EQ(wide.Status(), TableStatus::Failed);
    EXPECT_TRUE(log.Contains("表格文件行数错误：Wide"));
    auto two = TableParser::ParseTable("Two");
    EXPECT_EQ(two.Status(), TableStatus::Missing);
    EXPECT_TRUE(log.Contains("表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：Two"));
    auto none = TableParser::ParseTable("None");
    EXPECT_EQ(none.Status(), TableStatus::Missing);
    EXPECT_TRUE(log.Contains("无法加载表格文件：None"));
}

// The first text splits into five pieces, three of them empty, and only "a" and "b" remain.
// Positions are therefore lost, unlike in record parsing, where an empty cell holds its column.
TEST(TableParserLines, ParseLineDropsEmptyCells) {
    const auto cells = TableParser::ParseLine("\ta\t\tb\t");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0], "a");
    EXPECT_EQ(cells[1], "b");
    EXPECT_TRUE(TableParser::ParseLine("").empty());
    EXPECT_TRUE(TableParser::ParseLine("\t\t").empty());
}

} // namespace
