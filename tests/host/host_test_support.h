// A fixture for the host binding's suites: clean process state, the host's
// folders in a scratch directory, the program's folder as the host's (where
// the host module lies), the library in the host's list with its entry, and a
// part document made active.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_entry.h"
#include "host/library_binding.h"
#include "host/zarvento_module.h"
#include "platform/core/host_folder.h"
#include "platform/core/host_version.h"
#include "platform/documents/host_application.h"
#include "platform/host/redozu_object.h"
#include "platform/processes/host_libraries.h"
#include "platform/processes/host_procedures.h"
#include "platform/processes/module.h"
#include "test_support.h"
#include "verb_run.h"

namespace zarvento::test {

inline const std::filesystem::path kProgramDir = ZARVENTO_PROGRAM_DIR;

// The "== section" lines a run printed, each figure after one of the
// `letters` to 1e-6 (so that a zero 1e-13 off it reads as zero).
inline std::string RoundedSection(const std::string& out, std::string_view letters = "ZDR") {
    const std::size_t from = out.find("== section\n"), to = out.find("== plan\n");
    if (from == std::string::npos || to == std::string::npos) return {};
    const std::string text = out.substr(from, to - from);
    std::string rounded;
    for (std::size_t k = 0; k < text.size();) {
        const char c = text[k++];
        rounded.push_back(c);
        if (letters.find(c) == std::string_view::npos) continue;
        char* end = nullptr;
        const double v = std::strtod(text.c_str() + k, &end);
        if (end == text.c_str() + k) continue;
        char value[64];
        const double r = std::round(v * 1e6) / 1e6;
        std::snprintf(value, sizeof value, "%.6f", r == 0 ? 0.0 : r);
        rounded += value;
        k = static_cast<std::size_t>(end - text.c_str());
    }
    return rounded;
}

// A command of the program run in process, with `programFolder` (the
// current folder unless named) as the program's own (its catalog,
// descriptions and tools lie there) and the plan tree's control registered:
// every command ends by resetting the process state, the registration among
// it.
inline int RunCommand(std::vector<std::string> args, int (*command)(int, char**),
                      const std::filesystem::path& programFolder = std::filesystem::current_path()) {
    RegisterTreeControl(ZARVENTO_TREE_CONTROL_MODULE);
    SetModuleDirectory(programFolder);
    return RunVerb(std::move(args), command);
}

// What a command printed on its standard output and error, and its exit code.
struct CommandRun {
    int exit = -1;
    std::string out, err;
};

// RunCommand, what the command printed kept. An exception that crosses the
// command's entry takes the streams back before it goes on.
inline CommandRun RunCapturedCommand(std::vector<std::string> args, int (*command)(int, char**),
                                     const std::filesystem::path& programFolder = std::filesystem::current_path()) {
    CommandRun run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        run.exit = RunCommand(std::move(args), command, programFolder);
    } catch (...) {
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        throw;
    }
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

class HostBindingTest : public CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        SetHostFolder(folder.Path());
        SetHostExecutablePath(kProgramDir / "zarvento");
        HostLibraries::Instance().Add(HostLibraryEntry{LibraryTitle(), "entry text", &LIBRARYENTRY});
    }

    // The host's first call after loading, and an active part.
    void Connect() {
        LibInterfaceNotifyEntry();
        part = ConnectHostApplication().Documents().Add(DocumentType::Part);
    }

    TempDir folder;
    HostDocumentPtr part;
};

// A command wrapper that records the triples it is given instead of running them.
class RecordedCommands {
public:
    struct Triple {
        std::int32_t type, action, index;
        friend bool operator==(const Triple&, const Triple&) = default;
    };

    RecordedCommands() : previous_(SetCommandWrapper(&Record)) { Log().clear(); }
    ~RecordedCommands() { SetCommandWrapper(previous_); }
    RecordedCommands(const RecordedCommands&) = delete;
    RecordedCommands& operator=(const RecordedCommands&) = delete;

    // The triples since the last Take.
    std::vector<Triple> Take() { return std::exchange(Log(), {}); }

private:
    static std::vector<Triple>& Log() {
        static std::vector<Triple> log;
        return log;
    }
    static std::int32_t Record(std::int32_t type, std::int32_t action, std::int32_t index) {
        Log().push_back(Triple{type, action, index});
        return 1;
    }

    CommandWrapper previous_;
};

inline void PrintTo(const RecordedCommands::Triple& t, std::ostream* os) {
    *os << "(" << t.type << ", " << t.action << ", " << t.index << ")";
}

}  // namespace zarvento::test
