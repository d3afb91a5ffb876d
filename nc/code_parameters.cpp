// Lookup order of a frame's provider.
#include "nc/code_parameters.h"

#include "nc/post_links.h"

namespace zarvento {

namespace {
constexpr std::string_view kUnitsName = "_INCH";
}  // namespace

const double* CODE_PARAMETERS::GetParameter(std::string_view name) {
    if (unitsKept_ && name == kUnitsName) {
        if (!unitsAsked_) {
            unitsAnswer_ = FindParameter(name);
            unitsAsked_ = true;
        }
        return unitsAnswer_;
    }
    return FindParameter(name);
}

const double* CODE_PARAMETERS::FindParameter(std::string_view name) {
    if (const double* own = GetVariable(name)) return own;
    if (const double* outer = ParentParameter(name)) return outer;
    // A template may read what an address word printed last, e.g. X.
    PostLinks* links = GetPostLinks();
    return links ? links->AddressWordValue(name) : nullptr;
}

CODE_PARAMETERS::UnitsKeeper::UnitsKeeper(CODE_PARAMETERS& provider)
    : provider_(provider), answer_(provider.unitsAnswer_), kept_(provider.unitsKept_), asked_(provider.unitsAsked_) {
    provider.unitsKept_ = true;
    provider.unitsAsked_ = false;
    provider.unitsAnswer_ = nullptr;
}

CODE_PARAMETERS::UnitsKeeper::~UnitsKeeper() {
    provider_.unitsAnswer_ = answer_;
    provider_.unitsKept_ = kept_;
    provider_.unitsAsked_ = asked_;
}

const std::string* CODE_PARAMETERS::GetStringParameter(std::string_view name) { return ParentStringParameter(name); }

const double* CODE_PARAMETERS::GetVariable(std::string_view) { return nullptr; }

}  // namespace zarvento
