// The texts of a list parameter's entries: an array of empty texts that takes
// room only as entries are written.
#include "nc/cycle_list_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "geometry/exception.h"
#include "nc/cycle_parameter.h"

namespace zarvento {
namespace {

TEST(CycleListTextsTest, ReadsAsAnArrayOfEmptyTextsAndKeepsWhatIsWritten) {
    CycleParameter p;
    EXPECT_EQ(p.listTexts.size(), static_cast<std::size_t>(CycleParameter::kMaxListEntries));
    for (std::size_t i = 0; i < p.listTexts.size(); ++i) EXPECT_EQ(p.listTexts[i], "") << i;
    p.listTexts[3] = "d";
    p.listTexts[19] = "last";
    const CycleParameter& read = p;
    EXPECT_EQ(read.listTexts[0], "");
    EXPECT_EQ(read.listTexts[3], "d");
    EXPECT_EQ(read.listTexts[4], "");
    EXPECT_EQ(read.listTexts[19], "last");

    // A copy is the copied texts' own.
    CycleParameter copy = p;
    copy.listTexts[3] = "changed";
    EXPECT_EQ(p.listTexts[3], "d");
    EXPECT_EQ(copy.listTexts[19], "last");
    p = CycleParameter();
    EXPECT_EQ(p.listTexts[19], "");
    EXPECT_EQ(copy.listTexts[19], "last");

    // fill sets every entry, written or not.
    copy.listTexts.fill("x");
    for (std::size_t i = 0; i < copy.listTexts.size(); ++i) EXPECT_EQ(copy.listTexts[i], "x") << i;
    copy.listTexts.fill(std::string());
    for (std::size_t i = 0; i < copy.listTexts.size(); ++i) EXPECT_EQ(copy.listTexts[i], "") << i;
}

// An entry past the list's limit is a broken invariant: a user's build ends
// the operation by its Exception and the texts stay as they were.
TEST(CycleListTextsTest, AnEntryPastTheLimitThrowsInAUsersBuild) {
    const detail::UserBuildInvariants userBuild;
    CycleListTexts texts;
    texts[0] = "a";
    const CycleListTexts& read = texts;
    EXPECT_THROW(texts[CycleListTexts::kEntries] = "b", Exception);
    EXPECT_THROW(read[CycleListTexts::kEntries], Exception);
    EXPECT_EQ(read[0], "a");
    EXPECT_EQ(read[CycleListTexts::kEntries - 1], "");
}

}  // namespace
}  // namespace zarvento
