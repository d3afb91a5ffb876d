// A shared library opened with the dynamic loader, and the calls taken from
// it by name: the one way the host opens a library at run time (a
// component's module, a library loaded only when first needed).
#pragma once

#include <string>

namespace zarvento {

// Closes its library when destroyed, unless kept for the process's life.
class SharedLibrary {
public:
    // Opens `file` (a path, or a soname the loader searches for) with its
    // symbols bound at once and kept to itself, as a host's modules are; an
    // unopened library when the loader refuses, with its reason (empty when
    // it gave none) in `why`.
    static SharedLibrary Open(const char* file, std::string* why = nullptr);
    // The library when the process has loaded it already (by that name),
    // without loading it; unopened otherwise.
    static SharedLibrary OpenLoaded(const char* file);

    SharedLibrary() = default;
    ~SharedLibrary() { Close(); }
    SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    // The address of an exported symbol; null when the library has none.
    void* Symbol(const char* name) const;
    // Takes one call (or variable) by name as `call`'s type; false when the
    // library lacks it.
    template <typename Call>
    bool Take(const char* name, Call& call) const {
        call = reinterpret_cast<Call>(Symbol(name));
        return call != nullptr;
    }
    // Leaves the library loaded for the rest of the process, for calls taken
    // from it that live as long.
    void Keep() { handle_ = nullptr; }
    void Close();

private:
    void* handle_ = nullptr;
};

}  // namespace zarvento
