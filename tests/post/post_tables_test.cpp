// Post-processor tables and address words: nearest look-ups, select_from_table
// on its own and inside formulas, the word that ends a line, METRIC factors
// with _INCH, and the links the formulas reach them by.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nc/address_table.h"
#include "nc/frame_templates.h"
#include "nc/parameters.h"
#include "nc/post_links.h"
#include "post/cycle_definition_parser.h"
#include "post/post_processor.h"
#include "post/post_processor_links.h"
#include "post/post_processor_settings.h"
#include "post/post_processor_table.h"
#include "test_support.h"

namespace zarvento {
namespace {

// The plan's variables as a program run sees them; _INCH stands in for the
// program settings' units until the program record sets them.
class PlanStandIn : public PARAMETERS {
public:
    // Records every name it is asked for, in order and with repeats, then answers from values. An
    // unknown name gives null, which is how the formulas below are made to fail. The pointer is
    // into a std::map node, so it stays valid while that key is kept.
    const double* GetParameter(std::string_view name) override {
        asked.emplace_back(name);
        auto v = values.find(std::string(name));
        return v == values.end() ? nullptr : &v->second;
    }
    // Variables the formulas may read, matched by exact name; each test sets its own _INCH or _D.
    std::map<std::string, double> values;
    std::vector<std::string> asked;
};

// Builds a table whose first row is the header and finishes it before returning, so every table in
// these tests already has its keys and padded rows.
std::shared_ptr<PostProcessorTable> Table(std::string name, std::vector<std::vector<double>> rows) {
    auto t = std::make_shared<PostProcessorTable>();
    t->name = std::move(name);
    t->rows = std::move(rows);
    t->Finish();
    return t;
}

using TablesTest = test::CleanStateTest;

// Width is the longest row, 4 here. The header's first value is dropped and the rest is padded
// with zeros to width-1 keys, so {0, 10} gives {10, 0, 0}. Data rows are padded to the full width,
// so {6} becomes {6, 0, 0, 0}. With no rows at all the width is 0 and HasData is false.
TEST_F(TablesTest, FinishingBuildsKeysAndPaddedRows) {
    const auto t = Table("T", {{0, 10}, {5, 1, 2, 3}, {6}});
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->columnKeys, (std::vector<double>{10, 0, 0}));
    EXPECT_EQ(t->dataRows, (std::vector<std::vector<double>>{{5, 1, 2, 3}, {6, 0, 0, 0}}));
    EXPECT_EQ(t->lookupMode, PostProcessorTable::kNearest);
    const auto empty = Table("E", {});
    EXPECT_EQ(empty->width, 0);
    EXPECT_FALSE(empty->HasData());
}

// One nearest look-up: rows begins with the header; x is matched against the data rows' first
// values and y against the column keys.
struct LookupCase {
    const char* name;
    std::vector<std::vector<double>> rows;
    double x, y;
    double expected;
};

class LookupTest : public TablesTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupTest, TakesTheNearestRowAndColumn) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(Table("T", c.rows)->Lookup(c.x, c.y), c.expected);
}

// In NearestBoth, x=4 picks row key 5 and y=16 picks column 20, giving 2. At a tie, x=3 between
// rows 2 and 4, or y=15 between 10 and 20, the earlier key wins. Keys outside the range take the
// closest end: row 2 and column 10 give 5. With falling keys 30, 20, 10, y=12 picks 10 and x=6
// picks row 5, giving 6. With no value column or no data row the answer is 0.
INSTANTIATE_TEST_SUITE_P(
    Tables, LookupTest,
    ::testing::Values(LookupCase{"NearestBoth", {{0, 10, 20}, {5, 1, 2}}, 4, 16, 2},
                      LookupCase{"EarlierRowOnATie", {{0, 10}, {2, 7}, {4, 9}}, 3, 0, 7},
                      LookupCase{"EarlierColumnOnATie", {{0, 10, 20}, {1, 3, 4}}, 1, 15, 3},
                      LookupCase{"OutsideTheKeys", {{0, 10, 20}, {1, 3, 4}, {2, 5, 6}}, 99, -99, 5},
                      LookupCase{"TwoWideUsesColumnZero", {{0, 100}, {1, 5}, {3, 7}}, 2.9, 1e6, 7},
                      LookupCase{"FallingKeys", {{0, 30, 20, 10}, {9, 1, 2, 3}, {5, 4, 5, 6}}, 6, 12, 6},
                      LookupCase{"OneWideHasNoValues", {{0}, {1}}, 1, 0, 0},
                      LookupCase{"NoDataRow", {{0, 10, 20}}, 0, 10, 0}),
    [](const ::testing::TestParamInfo<LookupCase>& row) { return std::string(row.param.name); });

// The argument is table;x;y, each part trimmed and evaluated against the plan, so _D*0 gives 0 and
// the quotes around 'Feeds' and '10' are dropped. The first table of that name answers: x=4 picks
// row 5 and y=16 picks column 20, giving 2, never the later Feeds' 99. Two or four parts, a name
// in another case, a table with only a header, or an empty argument each fail and leave r at -1.
TEST_F(TablesTest, SelectFromTableNeedsThreePartsAndANamedTableWithData) {
    PlanStandIn plan;
    plan.values = {{"_D", 4.0}};
    const std::vector<PostProcessorTablePtr> tables = {
        Table("Empty", {{0, 10}}), Table("Feeds", {{0, 10, 20}, {5, 1, 2}}), Table("Feeds", {{0, 10}, {1, 99}})};
    double r = -1.0;
    EXPECT_TRUE(SelectFromTable(tables, r, " Feeds ; _D; 16", true, plan));
    EXPECT_EQ(r, 2.0);
    EXPECT_TRUE(SelectFromTable(tables, r, "'Feeds';_D*0;'10'", true, plan));
    EXPECT_EQ(r, 1.0);
    r = -1.0;
    for (const char* bad : {" Feeds ; _D", "Feeds;1;2;3", "feeds;1;2", "Empty;0;10", ""}) {
        EXPECT_FALSE(SelectFromTable(tables, r, bad, true, plan)) << bad;
        EXPECT_EQ(r, -1.0) << bad;
    }
}

// Two tables share the name T, and a failure on one moves on to the next. With _D=1 the first
// answers 5, so the second, which would give 6, is never reached.
TEST_F(TablesTest, AFailingFormulaGoesOnWithTheNextTableOfThatName) {
    PlanStandIn plan;
    plan.values = {{"_D", 1.0}};
    const std::vector<PostProcessorTablePtr> tables = {Table("T", {{0, 10}, {1, 5}}), Table("T", {{0, 10}, {1, 6}})};
    double r = 0.0;
    // The unknown variable fails on every table; nothing answers.
    EXPECT_FALSE(SelectFromTable(tables, r, "T;_UNKNOWN;1", true, plan));
    EXPECT_TRUE(SelectFromTable(tables, r, "T;_D;1", true, plan));
    EXPECT_EQ(r, 5.0);
}

class ParsedTablesTest : public TablesTest {
protected:
    // Bodies are given without the BEGIN_MACHINE_CYCLES header; each parse prepends it after
    // setting the settings' Version.
    void Parse(const std::string& body) {
        PostProcessorSettings::Current().Version = "18";
        ParseCycleDefinition(post, "BEGIN_MACHINE_CYCLES\n" + body);
    }
    // The first field formula of the G01 template.
    static std::string FrameTemplatesFormula() { return FrameTemplates::Find("G01")->code.at(0).arguments.at(0); }
    // The description under test, named P with an empty path, which Parse fills.
    CPostProcessor post{"P", ""};
};

// Parsing rewrites the call's commas to semicolons and its quotes to blanks, the form
// SelectFromTable reads. With _D=4, row 5 and column 20 give 2, so 2*2+1 = 5. With _D=9, row 8
// gives -4, so 2*(-4)+1 = -7.
TEST_F(ParsedTablesTest, FormulasLookUpTheTablesOfTheDescriptionReadLast) {
    // The plan's formulas reach select_from_table through the global links, so this test needs
    // them to be the PostProcessorLinks instance.
    ASSERT_EQ(GetPostLinks(), &PostProcessorLinks::Instance());
    Parse(
        "TABLE(Feeds, 0);ROW(0, 10, 20);ROW(5, 1, 2);ROW(8, -3, -4);"
        "CODE(G01);PRINT(F%f, 2*select_from_table('Feeds', _D, 16)+1);");
    const std::string formula = FrameTemplatesFormula();
    EXPECT_EQ(formula, "2*select_from_table( Feeds ; _D; 16)+1");
    PlanStandIn plan;
    plan.values = {{"_D", 4.0}};
    double v = 0.0;
    ASSERT_TRUE(plan.CalcFormula(v, formula, true));
    EXPECT_EQ(v, 5.0);
    plan.values["_D"] = 9.0;  // a negative value stays one operand
    ASSERT_TRUE(plan.CalcFormula(v, formula, true));
    EXPECT_EQ(v, -7.0);

    // The tables go with the next description.
    CPostProcessor other("Q", "");
    ParseCycleDefinition(other, "BEGIN_MACHINE_CYCLES");
    EXPECT_FALSE(plan.CalcFormula(v, formula, true));
}

// Speeds has only its header row and Late has no row at all. Each gets one message in the log, and
// Speeds, though its keys were read, never answers a look-up.
TEST_F(ParsedTablesTest, ATableIsLookedUpOnlyOnceItHasADataRow) {
    Parse("TABLE(Speeds, 0);ROW(0, 10, 20);TABLE(Late, 0);");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Ошибка постпроцессора.\nТаблица Speeds не содержит строк данных",
                                                    "Ошибка постпроцессора.\nТаблица Late не содержит строк данных"}));
    PlanStandIn plan;
    double v = 0.0;
    EXPECT_FALSE(PostProcessorLinks::Instance().SelectFromTable(v, "Speeds;0;10", true, plan));
}

// Every row of a table is padded to its widest: one row of 200,000 values
// and 200,000 short rows, half a megabyte of description, once asked for
// 40 billion values. A table over the bound is not read and says why; one
// at it is.
TEST_F(ParsedTablesTest, ATableOfMoreValuesThanItsBoundIsNotRead) {
    // One row of 1000 values: key 0, then columns 1 to 999.
    std::string wide = "ROW(0";
    for (int column = 1; column < 1000; ++column) wide += ", " + std::to_string(column);
    wide += ");";
    std::string rows;
    // 99 one-value rows with keys 1 to 99, each padded to 1000 values when the table is finished.
    for (int row = 1; row < 100; ++row) rows += "ROW(" + std::to_string(row) + ");";
    // Fits has the header and 99 rows, 100 × 1000 = 100000 values, exactly the bound, so it is
    // read. Big has one row more, 101 × 1000 = 101000, so only Big is reported, quoting its TABLE
    // statement as written.
    Parse("TABLE(Fits, 0);" + wide + rows + "TABLE(Big, x);" + wide + rows + "ROW(100);");
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Ошибка постпроцессора.\nТаблица TABLE(Big, x) не читается: 101 строк по 1000 "
                                       "значений, больше 100000"});
    PlanStandIn plan;
    double v = 0.0;
    // Row 1 was padded with zeros, so column 999 gives 0 and the look-up still succeeds. Big, the
    // second table, kept no data rows and fails.
    EXPECT_TRUE(PostProcessorLinks::Instance().SelectFromTable(v, "Fits;1;999", true, plan));
    EXPECT_FALSE(PostProcessorLinks::Instance().SelectFromTable(v, "Big;1;999", true, plan));
    EXPECT_TRUE(post.GetTables()[1]->dataRows.empty());
}

// --- address words ---

struct FindWordCase {
    const char* name;
    std::vector<const char*> words;
    const char* line;
    // -1 lets a word begin anywhere. Otherwise a word must begin after this index, so 4 in G00 UZ
    // rules out UZ at 4 but keeps Z at 5.
    int start;
    // With 'm' the written value becomes the word's last one; with 'f' the last value is left at
    // 100000.
    char suffix;
    const char* found;  // null: none
    // Index where the found word begins, written back into start.
    int startAfter;
};

class FindWordTest : public TablesTest, public ::testing::WithParamInterface<FindWordCase> {};

// A found word returns its previous last value in value, 1e10 for a word just added. scaled gets
// the given 7 times the word's factor, which is 1 here. When nothing is found, start and value are
// left as they were.
TEST_P(FindWordTest, TakesTheLongestWordThatEndsTheLine) {
    const FindWordCase& c = GetParam();
    AddressTable& table = AddressTable::Global();
    for (const char* w : c.words) table.AddWord(w);
    int start = c.start;
    double value = 7.0;
    double scaled = -1.0;
    const std::string* name = table.FindWord(c.line, start, value, c.suffix, scaled);
    if (c.found == nullptr) {
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(value, 7.0);
        return;
    }
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, c.found);
    EXPECT_EQ(start, c.startAfter);
    EXPECT_EQ(value, 1e10);  // a new word's last value
    EXPECT_EQ(scaled, 7.0);
    EXPECT_EQ(*table.LastValue(c.found), c.suffix == 'f' ? 100000.0 : 7.0);
}

// Trailing blanks are skipped. In XY the line ends in Y, which begins at 5. Of Z and UZ the longer
// wins, whichever was added first. A digit after the word, as in X1, means no word ends the line.
INSTANTIATE_TEST_SUITE_P(Lines, FindWordTest,
                         ::testing::Values(FindWordCase{"EndsWithX", {"X", "Y"}, "G01 X", -1, 'm', "X", 4},
                                           FindWordCase{"TrailingBlanks", {"X", "Y"}, "G01 X   ", -1, 'm', "X", 4},
                                           FindWordCase{"XYEndsWithY", {"X", "Y"}, "G01 XY", -1, 'm', "Y", 5},
                                           FindWordCase{"LongerWordWins", {"Z", "UZ"}, "G00 UZ", -1, 'm', "UZ", 4},
                                           FindWordCase{
                                               "LongerWordWinsInEitherOrder", {"UZ", "Z"}, "G00 UZ", -1, 'm', "UZ", 4},
                                           FindWordCase{"MustBeginAfterStart", {"Z", "UZ"}, "G00 UZ", 4, 'm', "Z", 5},
                                           FindWordCase{"NothingAfterStart", {"X"}, "G01 X", 4, 'm', nullptr, 0},
                                           FindWordCase{"NoWordAtTheEnd", {"X"}, "G01 X1", -1, 'm', nullptr, 0},
                                           FindWordCase{"EmptyLine", {"X"}, "", -1, 'm', nullptr, 0},
                                           FindWordCase{"SuffixFForgets", {"F"}, "G01 F", -1, 'f', "F", 4}),
                         [](const ::testing::TestParamInfo<FindWordCase>& row) { return std::string(row.param.name); });

// Each parameter pairs an _INCH value with the factor X and Z should take.
class MetricTest : public ParsedTablesTest, public ::testing::WithParamInterface<std::pair<int, double>> {};

TEST_P(MetricTest, ResetTakesTheFactorsOfTheUnits) {
    // _INCH=1 gives 1/25.4, 2 gives 0.1 and any other value 1, for X and Z. S is in no METRIC
    // statement and keeps factor 1.
    Parse("ALPHABET(X, Z, S);METRIC(_INCH==1 ? 1/25.4 : (_INCH==2 ? 0.1 : 1), X, Z);");
    PlanStandIn plan;
    plan.values = {{"_INCH", GetParam().first}};
    EXPECT_EQ(ResetAddressWords(3, &plan), 3);
    for (const char* word : {"X", "Z", "S"}) {
        int start = -1;
        double value = 1.0;
        double scaled = 0.0;
        // With 1 passed in as value, scaled is 1 times the factor, so it reads the factor
        // directly.
        ASSERT_NE(AddressTable::Global().FindWord(std::string("G01 ") + word, start, value, 'm', scaled), nullptr);
        EXPECT_EQ(value, 100000.0) << word;  // nothing written since the reset
        EXPECT_NEAR(scaled, std::string(word) == "S" ? 1.0 : GetParam().second, 1e-12) << word;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, MetricTest,
                         ::testing::Values(std::pair{0, 1.0}, std::pair{1, 1.0 / 25.4}, std::pair{2, 0.1}));

// A factor of 0.0000001 counts as zero and an unknown variable fails; both leave 1. -2 is kept, so
// a negative factor stands. A reset without a plan evaluates nothing and puts Y back to 1, and
// since words is a reference it sees that.
TEST_F(ParsedTablesTest, AFactorOfAboutZeroOrAFailingFormulaLeavesOne) {
    Parse("ALPHABET(X, Z, Y);METRIC(0.0000001, X);METRIC(_NONE, Z);METRIC(-2, Y);");
    PlanStandIn plan;
    ResetAddressWords(0, &plan);
    const auto& words = AddressTable::Global().Words();
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].factor, 1.0);
    EXPECT_EQ(words[1].factor, 1.0);
    EXPECT_EQ(words[2].factor, -2.0);
    ResetAddressWords(0, nullptr);
    EXPECT_EQ(words[2].factor, 1.0);
}

// A failing formula leaves its words at 1 (above), and is listed until the
// next reset, once per statement, with its words and the evaluator's reason:
// the program's text pass refuses a text written with it.
TEST_F(ParsedTablesTest, AFailingFormulaIsListedWithItsWordsAndWhy) {
    // Both branches divide by zero, so the first statement fails with the evaluator's reason,
    // while _NONE fails with no reason given. METRIC(2, F) succeeds and F takes factor 2.
    Parse("ALPHABET(X, Z, Y, F);METRIC(_INCH==1 ? 1/0 : 1/0, X, Z);METRIC(_NONE, Y);METRIC(2, F);");
    PlanStandIn plan;
    plan.values = {{"_INCH", 1.0}};
    ResetAddressWords(0, &plan);
    const auto& failed = AddressTable::Global().FailedFormulas();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(FailedAddressFormulaText(failed[0]),
              "Ошибка вычисления формулы METRIC(_INCH==1 ? 1/0 : 1/0, X, Z): деление на ноль");
    EXPECT_EQ(FailedAddressFormulaText(failed[1]), "Ошибка вычисления формулы METRIC(_NONE, Y)");
    EXPECT_EQ(AddressTable::Global().Words()[3].factor, 2.0);
    // A reset that evaluates nothing lists nothing, nor does a table read anew.
    ResetAddressWords(0, nullptr);
    EXPECT_TRUE(failed.empty());
    // Evaluating again lists the two failures anew rather than adding to them: 2, not 4.
    ResetAddressWords(0, &plan);
    EXPECT_EQ(failed.size(), 2u);
    AddressTable::Global().Clear();
    EXPECT_TRUE(failed.empty());
}

// With factor 2, writing 21 stores 42 as X's last value. AddressWordValue points at that stored
// value, so *x follows later writes, and the name is matched with its case.
TEST_F(ParsedTablesTest, FramesReadTheLastWrittenValueOfAWord) {
    Parse("ALPHABET(X);METRIC(2, X);");
    PlanStandIn plan;
    ResetAddressWords(0, &plan);
    int start = -1;
    double value = 21.0;
    double scaled = 0.0;
    AddressTable::Global().FindWord("G00 X", start, value, 'm', scaled);
    EXPECT_EQ(scaled, 42.0);
    const double* x = GetPostLinks()->AddressWordValue("X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(*x, 42.0);
    EXPECT_EQ(GetPostLinks()->AddressWordValue("x"), nullptr);

    // SaveValues keeps 42 aside. The write of 1 then shows as 2 through the same pointer, and
    // RestoreValues brings 42 back.
    AddressTable::Global().SaveValues();
    start = -1;
    value = 1.0;
    AddressTable::Global().FindWord("G00 X", start, value, 'm', scaled);
    EXPECT_EQ(*x, 2.0);
    AddressTable::Global().RestoreValues();
    EXPECT_EQ(*GetPostLinks()->AddressWordValue("X"), 42.0);
}

}  // namespace
}  // namespace zarvento
