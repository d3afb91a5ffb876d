// CODE_PARAMETERS: the variable provider of one NC frame, first in the chain
// of a frame template's formulas.
#pragma once

#include "nc/parameters.h"

namespace zarvento {

class CODE_PARAMETERS : public PARAMETERS {
public:
    explicit CODE_PARAMETERS(PARAMETERS* parentProvider = nullptr) : PARAMETERS(parentProvider) {}

    // The frame's own variables, then the parent, then the last output value
    // of the NC address word of that name.
    const double* GetParameter(std::string_view name) override;
    // A frame has no string variables of its own.
    const std::string* GetStringParameter(std::string_view name) override;

    // The plan's units ("_INCH"), which the formats of nearly every template
    // line ask for, cannot change while one frame's lines are written: for
    // the life of a keeper the name goes down the chain once and its first
    // answer stands for the rest. Keepers of one provider nest.
    class UnitsKeeper {
    public:
        explicit UnitsKeeper(CODE_PARAMETERS& provider);
        ~UnitsKeeper();
        UnitsKeeper(const UnitsKeeper&) = delete;
        UnitsKeeper& operator=(const UnitsKeeper&) = delete;

    private:
        CODE_PARAMETERS& provider_;
        const double* answer_;
        bool kept_;
        bool asked_;
    };

protected:
    // The frame's own variables; the frame classes answer here.
    virtual const double* GetVariable(std::string_view name);

private:
    const double* FindParameter(std::string_view name);

    const double* unitsAnswer_ = nullptr;
    bool unitsKept_ = false;
    bool unitsAsked_ = false;
};

}  // namespace zarvento
