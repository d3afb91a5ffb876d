// CPanelPROGRAM: the NC program panel of the plan command "Программа ЧПУ". It
// shows the checked program of the whole plan as intermediate code (the
// frames' own text) and in the codes of the chosen NC system, with the
// post-processor's messages; the units and the internal coding make both
// texts again; two buttons save them, each when its verdict is right. OK
// keeps the panel's settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "operations/checked_program.h"
#include "panels/base_panel_3d.h"

namespace zarvento {

class CPostProcessor;

class CPanelPROGRAM : public CBasePanel3D {
public:
    static constexpr const char* kScriptName = "program";
    static constexpr int kHelpTopic = 81000;
    static constexpr const char* kTabCaption = "Генерация управляющей программы ЧПУ";
    static constexpr const char* kNoPostProcessor = "(не задана)";
    static constexpr const char* kIntermediateKind = "Промежуточный код";
    static constexpr const char* kSaveCaption = "Сохранить в файл";

    // The panel changes the program's settings; Cancel leaves the
    // process-wide units as they were.
    explicit CPanelPROGRAM(CheckedProgram& program);
    ~CPanelPROGRAM() override;

    void OnInitPanel() override;
    bool OnChangeControlValue(PropertyControl& control) override;
    bool OnControlCommand(PropertyControl& control, int id) override;
    bool OnButtonClick(int buttonId) override;
    void OnClosePanel() override;

private:
    // The program's texts and messages into the lists (the messages of the
    // text pass too, the first time).
    void ShowProgram(bool initial);
    // Whether the text is one the plan may be machined by; the verdict is
    // shown when it is not.
    bool JudgedRight(CheckedProgram::Text text);
    void SaveText(CheckedProgram::Text text, const std::string& defaultExtension, const std::string& filter);
    // The units chosen: the program is written again in them.
    void OnUnitsChosen();
    std::string DefaultFileName() const;
    static const CPostProcessor* PlanPostProcessor();

    CheckedProgram& program_;
    const std::int32_t unitsBefore_;
    PropertyControl* unitsList = nullptr;
    PropertyControl* kindList = nullptr;
    PropertyControl* intermediateList = nullptr;
    PropertyControl* ncList = nullptr;
    PropertyControl* messagesList = nullptr;
    PropertyControl* codingList = nullptr;
    PropertyControl* saveIntermediateButton = nullptr;
    PropertyControl* saveNCButton = nullptr;
};

// Runs the panel on the program; 1 for OK, 2 for Cancel.
int ShowPanelPROGRAM(CheckedProgram& program);
// The program command's panel: the plan's program made and checked, shown
// in the panel; 1 for OK, when the program's settings record has the
// panel's settings.
int RunProgramPanel();

}  // namespace zarvento
