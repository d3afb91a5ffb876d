// Loading and unloading modules with the dynamic loader.
#include "platform/processes/loaded_module.h"

#include <utility>

namespace zarvento {

std::unique_ptr<LoadedModule> LoadedModule::Load(const std::filesystem::path& file, std::string* error) {
    std::string why;
    SharedLibrary library = SharedLibrary::Open(file.c_str(), &why);
    if (!library.IsOpen()) {
        if (error) *error = why.empty() ? "cannot load " + file.string() : why;
        return nullptr;
    }
    std::unique_ptr<LoadedModule> module(new LoadedModule(std::move(library), file));
    DllMainFunction start = nullptr;
    if (module->library_.Take("DllMain", start) && start(kDllProcessAttach) == 0) {
        // It did not start, so it is not told to end either.
        module->library_.Close();
        if (error) *error = file.string() + " refused to start";
        return nullptr;
    }
    return module;
}

LoadedModule::~LoadedModule() {
    DllMainFunction end = nullptr;
    if (library_.Take("DllMain", end)) end(kDllProcessDetach);
}

}  // namespace zarvento
