// The post-processing answers to formulas and frames, and the address-word reset.
#include "post/post_processor_links.h"

#include <utility>
#include <vector>

#include "nc/address_table.h"
#include "nc/parameters.h"
#include "post/post_processor_table.h"

namespace zarvento {

PostProcessorLinks& PostProcessorLinks::Instance() {
    static PostProcessorLinks links;
    return links;
}

bool PostProcessorLinks::SelectFromTable(double& result, std::string_view arguments, bool reset, PARAMETERS& provider) {
    return zarvento::SelectFromTable(GlobalTableList(), result, arguments, reset, provider);
}

const double* PostProcessorLinks::AddressWordValue(std::string_view name) {
    return AddressTable::Global().LastValue(name);
}

int ResetAddressWords(int mode, PARAMETERS* planProvider) {
    AddressTable& table = AddressTable::Global();
    if (planProvider == nullptr) return table.Reset(mode);
    // Why each formula failed, in the evaluator's words (empty for a name it
    // does not know).
    std::vector<std::pair<std::string, std::string>> why;
    const int result = table.Reset(mode, [planProvider, &why](const std::string& formula, double& value) {
        value = 0.0;
        planProvider->errorText.clear();
        if (planProvider->CalcFormula(value, formula, true)) return true;
        why.emplace_back(formula, planProvider->errorText);
        return false;
    });
    for (AddressTable::FailedFormula& failed : table.FailedFormulas())
        for (const auto& [formula, text] : why)
            if (formula == failed.formula) failed.why = text;
    return result;
}

std::string FailedAddressFormulaText(const AddressTable::FailedFormula& failed) {
    std::string text = std::string(kAddressFormulaError) + "METRIC(" + failed.formula + ", " + failed.words + ")";
    if (!failed.why.empty()) text += ": " + failed.why;
    return text;
}

}  // namespace zarvento
