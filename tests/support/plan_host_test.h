// A fixture for the suites whose plans run on the headless host as the
// program's do: a fresh folder as the host's (and, once post-processors are
// installed in it, as the library's), the turning operations' factory, a
// connected host, and the headless panels registered for the plan. For the
// suites of the operations and the layers above them.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>

#include "operations/headless_turn_panels.h"
#include "operations/turn.h"
#include "plan/plan_panels.h"
#include "platform/core/host_folder.h"
#include "platform/documents/host_application.h"
#include "platform/processes/module.h"
#include "test_support.h"

namespace zarvento::test {

class PlanHostTest : public CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        StartPlanHost();
    }
    void TearDown() override {
        RegisterPlanPanels(previousPanels);
        SetModuleDirectory(std::nullopt);
        CleanStateTest::TearDown();
    }

    // The host set up again, as after a reset of the process state; the
    // panels registered before the first start are the ones put back.
    void StartPlanHost() {
        SetHostFolder(folder.Path());
        RegisterTurnFactory();
        app = &ConnectHostApplication();
        PlanPanels* before = RegisterPlanPanels(&panels);
        if (before != &panels) previousPanels = before;
    }

    // Copies the installed post-processors named (paths under the
    // repository's POSTPROCESSORS/) into the folder, which becomes the
    // library's.
    void InstallPostProcessors(std::initializer_list<const char*> names) {
        const std::filesystem::path installed = std::filesystem::path(FixturePath("")) / ".." / ".." / "POSTPROCESSORS";
        for (const char* name : names) {
            const std::filesystem::path copy = folder.Path() / "POSTPROCESSORS" / name;
            std::filesystem::create_directories(copy.parent_path());
            std::filesystem::copy_file(installed / name, copy);
        }
        SetModuleDirectory(folder.Path());
    }

    TempDir folder;
    HostApplication* app = nullptr;
    HeadlessTurnPanels panels;
    PlanPanels* previousPanels = nullptr;
};

}  // namespace zarvento::test
