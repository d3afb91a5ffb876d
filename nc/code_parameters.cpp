// Lookup order of a frame's provider.
#include "nc/code_parameters.h"

#include "nc/post_links.h"

namespace zarvento {

namespace {
constexpr std::string_view kUnitsName = "_INCH";
}  // namespace

const double* CODE_PARAMETERS::GetParameter(std::string_view name) {
    if (units_.kept && name == kUnitsName) {
        if (!units_.asked) {
            units_.value = FindParameter(name);
            units_.asked = true;
        }
        return units_.value;
    }
    return FindParameter(name);
}

bool CODE_PARAMETERS::KnownAnswer(std::string_view name, const double*& answer) {
    // GetParameter's answer: the kept units (asked down the chain the first
    // time), or the frame's variable, which FindParameter asks first.
    if (units_.kept && name == kUnitsName) {
        answer = GetParameter(name);
        return true;
    }
    answer = GetVariable(name);
    return answer != nullptr;
}

const double* CODE_PARAMETERS::FindParameter(std::string_view name) {
    if (const double* own = GetVariable(name)) return own;
    if (const double* outer = ParentParameter(name)) return outer;
    // A template may read what an address word printed last, e.g. X.
    PostLinks* links = GetPostLinks();
    return links ? links->AddressWordValue(name) : nullptr;
}

const std::string* CODE_PARAMETERS::GetStringParameter(std::string_view name) { return ParentStringParameter(name); }

const double* CODE_PARAMETERS::GetVariable(std::string_view) { return nullptr; }

}  // namespace zarvento
