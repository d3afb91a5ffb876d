// The host's list control as a model: its lines in order.
#pragma once

#include <string>
#include <vector>

#include "platform/core/window_controls.h"

namespace zarvento {

class ListControl {
public:
    ListControl() { NoteWindowControlMade(WindowControlKind::List); }
    ListControl(const ListControl& other) : lines_(other.lines_) { NoteWindowControlMade(WindowControlKind::List); }
    ListControl& operator=(const ListControl&) = default;
    void Clear() { lines_.clear(); }
    void AddLine(std::string text) { lines_.push_back(std::move(text)); }
    // All items at once, in place of those there were (one host call).
    void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace zarvento
