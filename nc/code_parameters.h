// CODE_PARAMETERS: the variable provider of one NC frame, first in the chain
// of a frame template's formulas.
#pragma once

#include "nc/parameters.h"
#include "platform/core/scope_guard.h"

namespace zarvento {

class CODE_PARAMETERS : public PARAMETERS {
public:
    explicit CODE_PARAMETERS(PARAMETERS* parentProvider = nullptr) : PARAMETERS(parentProvider) {}

    // The frame's own variables, then the parent, then the last output value
    // of the NC address word of that name.
    const double* GetParameter(std::string_view name) override;
    // A frame has no string variables of its own.
    const std::string* GetStringParameter(std::string_view name) override;
    // The frame's own variables, and the units while they are kept.
    bool KnownAnswer(std::string_view name, const double*& answer) override;

    // The plan's units ("_INCH"), which the formats of nearly every template
    // line ask for, cannot change while one frame's lines are written: for
    // the scope of the guard returned the name goes down the chain once and
    // its first answer stands for the rest. The guards of one provider nest.
    [[nodiscard]] auto KeepUnits() { return SetForScope(units_, UnitsAnswer{.kept = true}); }

protected:
    // The frame's own variables; the frame classes answer here.
    virtual const double* GetVariable(std::string_view name);

private:
    const double* FindParameter(std::string_view name);

    struct UnitsAnswer {
        const double* value = nullptr;
        bool kept = false;   // answers are kept for the scope of a guard
        bool asked = false;  // `value` is the chain's answer
    };
    UnitsAnswer units_;
};

}  // namespace zarvento
