// The plan's panels on the host, and their registration.
#include "panels/host_panels.h"

#include <memory>

#include "catalogs/property_material.h"
#include "operations/turn.h"
#include "panels/dialog_param.h"
#include "panels/dialog_post_processors_list.h"
#include "panels/panel_lsc.h"
#include "panels/panel_program.h"
#include "panels/panel_spid.h"
#include "panels/panel_visual.h"
#include "panels/property_post_processor.h"
#include "platform/dialogs/scripted_user.h"
#include "simulation/result_model_plan.h"

namespace zarvento {

namespace {
// The panels put in place by StartPanels, owned here until StopPanels.
std::unique_ptr<HostPanels> started;
// The panels registered before StartPanels; StopPanels puts them back.
PlanPanels* before = nullptr;
// The cycle dialog runner registered before StartPanels; StopPanels puts it back.
CycleDialogRunner cycleDialogBefore = nullptr;
}  // namespace

int HostPanels::ShowPanel_LSC(CSPID& spid) { return zarvento::ShowPanel_LSC(spid); }

int HostPanels::ShowPanelSPID(CSPID& spid) {
    if (ScriptedUser::Instance().Has(UserSession::Kind::Panel, CPanelSPID::kScriptName))
        return zarvento::ShowPanelSPID(spid);
    return rest_.ShowPanelSPID(spid);
}

int HostPanels::RunProgramPanel() { return zarvento::RunProgramPanel(); }

int HostPanels::ShowPanelVISUAL(CPROGRAM& program, bool checkMode) {
    if (checkMode || !ScriptedUser::Instance().Has(UserSession::Kind::Panel, CPanelVISUAL::kScriptName))
        return rest_.ShowPanelVISUAL(program, checkMode);
    return zarvento::ShowPanelVISUAL(program);
}

void HostPanels::SaveTurnResultModel(PlanTurn& op, const std::string& path) { zarvento::SaveTurnResultModel(op, path); }

void HostPanels::ShowPostProcessorsList() { ShowPostProcessorsDialog(); }

PlanPanels::HostShown HostPanels::ShownOnHost(std::string_view panel) const {
    // Panels the host always shows answer Panel. The plan-data and turn panels may be shown or
    // answered whole. The listed dialogs answer Dialog. Every other name is asked of the panels
    // below.
    if (panel == CPanel_LSC::kScriptName || panel == CPanelPROGRAM::kScriptName || panel == CPanelVISUAL::kScriptName)
        return HostShown::Panel;
    // The operation's panel runs on the host for the kinds that have one.
    if (panel == CPanelSPID::kScriptName || panel == PlanPanels::kTurn) return HostShown::PanelOrAnswer;
    if (panel == CDialogPostProcessorsList::kScriptName || panel == CPropertyPostProcessor::kScriptName ||
        panel == CDialogParam::kScriptName || panel == CPropertyMaterial::kScriptName)
        return HostShown::Dialog;
    return rest_.ShownOnHost(panel);
}

void StartPanels(PlanPanels& rest) {
    // Stopping first puts back the earlier registration. A second start therefore does not
    // register over itself, and StopPanels still restores what came before the first start.
    StopPanels();
    started = std::make_unique<HostPanels>(rest);
    before = RegisterPlanPanels(started.get());
    // Every cycle's EditParameters opens the cycle-parameter dialog.
    cycleDialogBefore = RegisterCycleDialogRunner(&RunCycleDialog);
}

void StopPanels() {
    // Without a start there is nothing to put back.
    if (!started) return;
    RegisterPlanPanels(before);
    before = nullptr;
    RegisterCycleDialogRunner(cycleDialogBefore);
    cycleDialogBefore = nullptr;
    // The panels are destroyed only after the registration no longer points at them.
    started.reset();
}

}  // namespace zarvento
