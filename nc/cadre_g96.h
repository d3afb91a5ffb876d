// Constant cutting speed on (G96) with the spindle-speed limits.
#pragma once

#include "nc/cadre_iso.h"

namespace zarvento {

class CCadre_G96 : public CCadreISO {
public:
    CCadre_G96(double cuttingSpeed, double minSpeed, double maxSpeed);

    // Puts its cutting speed and limits in force, as the constructor does:
    // the frame keeps its own limits, and the moves after it take them.
    void SetModalState() override;

    const double* GetVariable(std::string_view name) override;
    int WriteText(std::vector<std::string>& lines, int number) override;

private:
    // The modal cutting speed, its limits and constant speed on.
    void PutInForce() const;
};

}  // namespace zarvento
