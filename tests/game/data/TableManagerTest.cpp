/*
 * Exercises the UIConst manager from table text through to typed constants. Tests put text in the
 * fixture's table map before asking for Instance(), because the table is read once and a later
 * edit of the map shows only after Reload(). The full list and the lookup by key are checked side
 * by side, since a record may stand in one and not the other. Log texts are compared as well, as
 * they are how a failed read or a missing record is told apart from a real 0.
 */
#include <gtest/gtest.h>

#include "tests/game/data/DataTestEnv.h"

using TernGames::UIConstDataManger;

namespace {

class TableManagerTest : public DataTestEnv {};

const char* kHeader = "id\tdescription\tfade\tpopups\tvalue\nId\tdes\tUI_Fade_Time\tMaxPopWndCount\tvalue\n";

TEST_F(TableManagerTest, KeyZeroIsListedButNotIndexedAndLaterDuplicatesWin) {
    tables["UIConst"] = std::string(kHeader) + "1\tfade\t\t\t0.25\n\tno key\t\t\t7\n5\tfirst five\t\t\t1\n" +
                        "5\tsecond five\t\t\t2\n2\tpopups\t\t\t3.9\n";
    auto& m = UIConstDataManger::Instance();
    // The row without an Id keeps key 0 and still counts, as do both rows with key 5: 1, 0, 5, 5,
    // 2 makes five.
    ASSERT_EQ(m.GetAllCount(), 5);
    EXPECT_EQ(m.GetAllItem()[1]->des, "no key");
    EXPECT_EQ(m.GetItem(0), nullptr);
    EXPECT_FALSE(m.ContainsItem(0));
    ASSERT_NE(m.GetItem(5), nullptr);
    EXPECT_EQ(m.GetItem(5)->des, "second five");
    EXPECT_EQ(m.GetAllItem()[2]->des, "first five");
    EXPECT_FLOAT_EQ(m.UI_Fade_Time(), 0.25f);
    EXPECT_EQ(m.MaxPopWndCount(), 3) << "3.9 truncates toward zero";
}

TEST_F(TableManagerTest, UnreadableTablesLeaveAnEmptyManager) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        const char* readerLog;
    } cases[] = {
        {"missing", std::nullopt, "UIConst 表格文件为空"},
        {"two lines", std::string(kHeader),
         "表格文件行数错误，【1】属性名称【2】变量名称【3-...】值：UIConst"},
        {"bad cell", std::string(kHeader) + "1\tfade\t\t\t0.25\nx2\tpopups\t\t\t3\n",
         "ParseError: Row=4 Column=1 Name=Id Want=int32 Get=x2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Cleared for each case, so a message left by an earlier case cannot satisfy the Contains
        // checks.
        log.Clear();
        tables.erase("UIConst");
        if (c.text) tables["UIConst"] = *c.text;
        auto& m = UIConstDataManger::Instance();
        EXPECT_EQ(m.GetAllCount(), 0);
        EXPECT_TRUE(m.GetAllItem().empty());
        EXPECT_EQ(m.GetItem(1), nullptr);
        EXPECT_TRUE(log.Contains(c.readerLog));
        EXPECT_TRUE(log.Contains("Table paser err: UIConst is null."));
        // A missing constant reads as 0 and says so, rather than crashing its reader.
        EXPECT_EQ(m.MaxPopWndCount(), 0);
        EXPECT_FLOAT_EQ(m.UI_Fade_Time(), 0.0f);
        EXPECT_TRUE(log.Contains("UIConst has no record 2"));
        EXPECT_TRUE(log.Contains("UIConst has no record 1"));
    }
}

TEST_F(TableManagerTest, ReloadReplacesRecordsAndKeys) {
    tables["UIConst"] = std::string(kHeader) + "1\tfade\t\t\t0.25\n";
    auto& m = UIConstDataManger::Instance();
    const auto before = m.GetItem(1);
    ASSERT_NE(before, nullptr);
    // The new text has no key 1, so a reload that merged instead of replacing would still find the
    // old record.
    tables["UIConst"] = std::string(kHeader) + "2\tpopups\t\t\t4\n";
    m.Reload();
    EXPECT_EQ(m.GetItem(1), nullptr);
    EXPECT_EQ(m.MaxPopWndCount(), 4);
    EXPECT_FLOAT_EQ(before->value, 0.25f) << "a record held elsewhere outlives a reload";
}

TEST_F(TableManagerTest, TableIsReadOnFirstUseOnly) {
    tables["UIConst"] = std::string(kHeader) + "1\tfade\t\t\t0.5\n";
    auto& m = UIConstDataManger::Instance();
    EXPECT_FLOAT_EQ(m.UI_Fade_Time(), 0.5f);
    tables["UIConst"] = std::string(kHeader) + "1\tfade\t\t\t0.75\n";
    m.Init();
    EXPECT_FLOAT_EQ(m.UI_Fade_Time(), 0.5f);
    // Init() on a loaded manager must not read again: one log entry proves a single read.
    EXPECT_EQ(log.Count("UIConst Text Asset "), 1u);
}

} // namespace
