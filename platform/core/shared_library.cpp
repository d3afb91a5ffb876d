// Opening and closing shared libraries with the dynamic loader.
#include "platform/core/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace zarvento {

SharedLibrary SharedLibrary::Open(const char* file, std::string* why) {
    SharedLibrary library;
    // RTLD_NOW binds every symbol at once, so a missing one fails the open; RTLD_LOCAL keeps its
    // symbols from other libraries.
    library.handle_ = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library.handle_ && why) {
        const char* error = ::dlerror();
        *why = error ? error : "";
    }
    return library;
}

SharedLibrary SharedLibrary::OpenLoaded(const char* file) {
    SharedLibrary library;
    // RTLD_NOLOAD loads nothing: it yields a handle only when the library is already loaded, else
    // null.
    library.handle_ = ::dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    return library;
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

void SharedLibrary::Close() {
    // Cleared first, so a later Close or the destructor does nothing.
    if (handle_) ::dlclose(std::exchange(handle_, nullptr));
}

}  // namespace zarvento
