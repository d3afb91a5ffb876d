// Loading a module: when its calls to other modules are bound.
#include "platform/processes/loaded_module.h"

#include <gtest/gtest.h>

#include <string>

namespace zarvento {
namespace {

using AnswerFunction = int (*)();

// Bound at load, a call nothing answers refuses the module and is named; bound
// at first call, the same module loads and its other functions run.
TEST(LoadedModuleTest, ACallNothingAnswersRefusesTheLoadOnlyWhenBoundAtLoad) {
    std::string error;
    EXPECT_EQ(LoadedModule::Load(ZARVENTO_UNBOUND_CALL_MODULE, &error), nullptr);
    EXPECT_NE(error.find("ZarventoTestNowhere"), std::string::npos) << error;

    error.clear();
    const auto module = LoadedModule::Load(ZARVENTO_UNBOUND_CALL_MODULE, &error, ModuleBinding::AtFirstCall);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_TRUE(error.empty()) << error;
    const auto answer = reinterpret_cast<AnswerFunction>(module->Symbol("ZarventoTestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_NE(module->Symbol("ZarventoTestCallNowhere"), nullptr);
    EXPECT_EQ(module->Symbol("ZarventoTestNowhere"), nullptr);
}

}  // namespace
}  // namespace zarvento
