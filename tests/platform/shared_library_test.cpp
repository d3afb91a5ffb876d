// Shared libraries opened at run time: a library the loader refuses comes
// back unopened with the loader's reason, calls are taken by name with their
// types, and a library closes once, with whichever object holds it last.
#include "platform/core/shared_library.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/processes/loaded_module.h"

namespace zarvento {
namespace {

TEST(SharedLibraryTest, ARefusedLibraryIsUnopenedWithTheLoadersReason) {
    std::string why;
    const SharedLibrary missing = SharedLibrary::Open("/nonexistent/libzarvento-missing.so", &why);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_NE(why.find("libzarvento-missing.so"), std::string::npos) << why;
    double (*call)(double) = [](double x) { return x; };
    EXPECT_FALSE(missing.Take("cos", call));
    EXPECT_EQ(call, nullptr);

    EXPECT_FALSE(SharedLibrary::OpenLoaded("libzarvento-missing.so").IsOpen());

    // A module the loader refuses names it too.
    std::string error;
    EXPECT_EQ(LoadedModule::Load("/nonexistent/libzarvento-missing.so", &error), nullptr);
    EXPECT_NE(error.find("libzarvento-missing.so"), std::string::npos) << error;
}

TEST(SharedLibraryTest, CallsAreTakenByNameAndTheLibraryMovesWhole) {
    SharedLibrary math = SharedLibrary::Open("libm.so.6");
    ASSERT_TRUE(math.IsOpen());
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(math.Take("cos", cosine));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    double (*none)(double) = cosine;
    EXPECT_FALSE(math.Take("zarvento_no_such_call", none));
    EXPECT_EQ(none, nullptr);

    // A library the process holds is found without loading it again.
    EXPECT_TRUE(SharedLibrary::OpenLoaded("libm.so.6").IsOpen());

    SharedLibrary moved = std::move(math);
    EXPECT_FALSE(math.IsOpen());  // NOLINT(bugprone-use-after-move): moved from is unopened
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(math.Symbol("cos"), nullptr);
    EXPECT_NE(moved.Symbol("cos"), nullptr);
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(moved.Symbol("cos"), nullptr);
}

}  // namespace
}  // namespace zarvento
