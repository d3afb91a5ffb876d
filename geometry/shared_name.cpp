#include "geometry/shared_name.h"

#include <ostream>

namespace zarvento {

SharedName::SharedName(std::string_view text) {
    if (text.empty()) return;
    text_ = new Text;
    text_->text = text;
}

const std::string& SharedName::str() const noexcept {
    static const std::string none;
    return text_ ? text_->text : none;
}

void SharedName::Release() noexcept {
    if (!text_) return;
    if (text_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete text_;
    text_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const SharedName& name) { return out << name.str(); }

}  // namespace zarvento
