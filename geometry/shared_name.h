// SharedName: a text that copies share instead of duplicating, such as the
// name of the surface a unit sweeps. Contours hold units by the ten thousand
// and copy them whole, and nearly every unit carries one of a few names: a
// name is one pointer, a copy counts a holder, and the last holder frees the
// text (the unit kinds keep their names in statics, made once). Empty by
// default; the text a name holds never changes (assigning gives the holder
// another one).
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace zarvento {

class SharedName {
public:
    SharedName() noexcept = default;
    SharedName(std::string_view text);
    SharedName(const char* text) : SharedName(std::string_view(text)) {}
    SharedName(const std::string& text) : SharedName(std::string_view(text)) {}
    SharedName(const SharedName& other) noexcept : text_(other.text_) { Hold(); }
    SharedName(SharedName&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
    SharedName& operator=(const SharedName& other) noexcept {
        SharedName copy(other);
        std::swap(text_, copy.text_);
        return *this;
    }
    SharedName& operator=(SharedName&& other) noexcept {
        SharedName taken(std::move(other));
        std::swap(text_, taken.text_);
        return *this;
    }
    ~SharedName() { Release(); }

    const std::string& str() const noexcept;
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }
    bool empty() const noexcept { return !text_ || text_->text.empty(); }
    std::size_t size() const noexcept { return text_ ? text_->text.size() : 0; }
    void clear() noexcept { SharedName().Swap(*this); }
    void Swap(SharedName& other) noexcept { std::swap(text_, other.text_); }

    friend bool operator==(const SharedName& a, const SharedName& b) noexcept {
        return a.text_ == b.text_ || a.str() == b.str();
    }
    friend bool operator==(const SharedName& a, std::string_view b) noexcept { return a.str() == b; }
    friend bool operator==(const SharedName& a, const char* b) noexcept { return a.str() == b; }
    friend bool operator==(const SharedName& a, const std::string& b) noexcept { return a.str() == b; }
    friend std::string operator+(const std::string& a, const SharedName& b) { return a + b.str(); }
    friend std::string operator+(std::string&& a, const SharedName& b) { return std::move(a) + b.str(); }
    friend std::ostream& operator<<(std::ostream& out, const SharedName& name);

private:
    struct Text {
        std::atomic<std::int64_t> holders{1};
        std::string text;
    };

    void Hold() const noexcept {
        if (text_) text_->holders.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept;

    Text* text_ = nullptr;
};

}  // namespace zarvento
