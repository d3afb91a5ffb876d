// The NC program panel.
#include "panels/panel_program.h"
#include "panels/control_events.h"

#include <filesystem>

#include "nc/frame_text_format.h"
#include "nc/modal_state.h"
#include "plan/plan.h"
#include "plan/spid.h"
#include "platform/core/busy_flag.h"
#include "platform/core/host_major_version.h"
#include "platform/core/messages.h"
#include "platform/dialogs/file_dialogs.h"
#include "platform/dialogs/modal_bracket.h"
#include "platform/documents/host_application.h"
#include "platform/processes/help_calls.h"
#include "post/post_processor.h"
#include "post/post_processor_links.h"
#include "post/program_plan_links.h"

namespace zarvento {

namespace {

// Turns lines into an array of string values, the form the text lists take.
Variant LinesValue(const std::vector<std::string>& lines) {
    std::vector<Variant> items;
    items.reserve(lines.size());
    for (const std::string& line : lines) items.push_back(Variant::BStr(line));
    return Variant::Array(std::move(items));
}

// Characters, not bytes: the widths of the host are in characters.
int CharacterCount(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The hint text serves as both the hint and the tip.
void Label(PropertyControl& control, const std::string& caption, const std::string& hint) {
    control.SetCaption(caption);
    control.SetHint(hint);
    control.SetTip(hint);
}

}  // namespace

// The units in force when the panel opens are kept, so a panel closed without OK can restore them.
CPanelPROGRAM::CPanelPROGRAM(CheckedProgram& program)
    : CBasePanel3D(kScriptName), program_(program), unitsBefore_(program.Program().nINCH) {}

CPanelPROGRAM::~CPanelPROGRAM() = default;

int ShowPanelPROGRAM(CheckedProgram& program) {
    auto panel = std::make_unique<CPanelPROGRAM>(program);
    return panel->ShowModal();
}

int RunProgramPanel() {
    // The program puts the corrections back when it goes, whatever way the
    // panel ends.
    CheckedProgram program;
    {
        // The program is made under a modal bracket. It is saved, under a bracket too, only when
        // the panel ends with 1, the OK result.
        ModalBracket bracket;
        program.Make();
    }
    const int result = ShowPanelPROGRAM(program);
    if (result == 1) {
        ModalBracket bracket;
        program.Program().Save();
    }
    return result;
}

const CPostProcessor* CPanelPROGRAM::PlanPostProcessor() {
    CSPID* spid = ExistingSPID();
    return spid ? spid->GetPostProcessor() : nullptr;
}

void CPanelPROGRAM::OnInitPanel() {
    // The layout depends on the host's major version. The newer layout has a kind list that
    // chooses which text shows, with both save buttons after it. The older layout shows both
    // lists, each followed by its save button.
    const bool newLayout = HostMajorVersion() >= 17;
    propertyManager->SetCaption(CPROGRAM::kCaption);
    propertyManager->Setup(3);
    propertyManager->DefaultTab().SetVisible(false);
    PropertyTab& tab = propertyManager->AddTab(kTabCaption);
    tab.SetImage(HostImage::Library(1009));

    unitsList = &tab.AddControl(PropertyControlKind::DropDownList);
    Label(*unitsList, "Ед. измерения", "Единицы измерения");
    for (const char* units : {"мм", "дюймы", "см"}) unitsList->AddItem(units);
    unitsList->SetWidth(7);
    unitsList->Setup(1);
    const CPROGRAM& settings = program_.Program();
    // A stored units index outside 0..2 selects no item.
    unitsList->SetCurrentItem(settings.nINCH >= 0 && settings.nINCH < 3 ? settings.nINCH : -1);

    const CPostProcessor* post = PlanPostProcessor();
    // Without a post-processor the caption uses kNoPostProcessor in place of the name.
    const std::string ncCaption =
        std::string("Программа в кодах системы ЧПУ ") + (post ? post->GetName() : kNoPostProcessor);

    auto addSaveButton = [&tab]() {
        PropertyControl& button = tab.AddControl(PropertyControlKind::Button);
        Label(button, kSaveCaption, kSaveCaption);
        return &button;
    };
    if (newLayout) {
        kindList = &tab.AddControl(PropertyControlKind::DropDownList);
        Label(*kindList, "Кодировка", "Кодировка программы ЧПУ");
        kindList->AddItem(kIntermediateKind);
        kindList->AddItem(ncCaption);
        kindList->Setup(1);
        kindList->SetValue(Variant::BStr(ncCaption));
        saveIntermediateButton = addSaveButton();
        saveNCButton = addSaveButton();
    }

    intermediateList = &tab.AddTextList();
    Label(*intermediateList, "Программа в кодах промежуточного языка",
          "Управляющая программа в кодах промежуточного языка");
    intermediateList->SetVisible(true);
    if (!newLayout) saveIntermediateButton = addSaveButton();

    ncList = &tab.AddTextList();
    Label(*ncList, ncCaption, ncCaption);
    ncList->SetVisible(true);

    // The coding list appears only when the post-processor has codes. Its width is the longest
    // code in characters plus 2, so a longest code of 8 gives 10.
    if (post && !post->GetCncCodes().empty()) {
        codingList = &tab.AddControl(PropertyControlKind::DropDownList);
        int longest = 0;
        for (const std::string& code : post->GetCncCodes()) {
            codingList->AddItem(code);
            longest = std::max(longest, CharacterCount(code));
        }
        codingList->SetWidth(longest + 2);
        const int count = static_cast<int>(post->GetCncCodes().size());
        // As with the units, a stored coding index out of range selects no item.
        codingList->SetCurrentItem(settings.indCODE >= 0 && settings.indCODE < count ? settings.indCODE : -1);
    }
    if (!newLayout) saveNCButton = addSaveButton();

    messagesList = &tab.AddTextList();
    Label(*messagesList, "Сообщения постпроцессора", "Сообщения постпроцессора");
    messagesList->SetVisible(true);

    ShowProgram(true);

    // Picks and second highlights are cleared, so the panel opens with nothing picked in the
    // document.
    if (CPLAN* plan = ExistingPLAN()) plan->RedrawPaths();
    HostDocument3D& document = CommandDocument3D();
    document.Picks().Clear();
    document.SecondHighlights().Clear();
    pickingProcess->SetName(kTabCaption);

    // The newer layout starts on the NC program, so the intermediate list and its save button are
    // hidden to match the kind list's value.
    if (newLayout) {
        intermediateList->SetCaption("Промежуточн. код");
        ncList->SetCaption(post ? post->GetName() : kNoPostProcessor);
        intermediateList->SetVisible(false);
        saveIntermediateButton->SetVisible(false);
        propertyManager->SetCaption("Управляющая программа");
        if (codingList) codingList->SetCaption("Внутренняя кодировка");
    }
    SetHelpTopic(kHelpTopic);
}

void CPanelPROGRAM::ShowProgram(bool initial) {
    // Without a script, the NC text comes from the program's lines and an " OK!" line stands for
    // no errors. With a script, its console output fills the messages.
    if (!program_.Scripted()) {
        ncList->SetValue(LinesValue(program_.Lines()));
        if (ModalState.errorTexts.empty()) messagesList->SetValue(LinesValue({" OK!"}));
    } else {
        // A run that left no program leaves the list as it was: that is no
        // program of these frames.
        if (!program_.Lines().empty()) ncList->SetValue(LinesValue(program_.Lines()));
        messagesList->SetValue(LinesValue(program_.Console()));
    }
    intermediateList->SetValue(LinesValue(program_.FrameText()));
    // Only the first showing adds the error texts, replacing a leading OK line; later redraws do
    // not repeat them.
    if (!initial || ModalState.errorTexts.empty()) return;
    ListControl& messages = messagesList->Lines();
    if (!messages.Lines().empty() && messages.Lines().front().find("OK!") != std::string::npos) messages.Clear();
    for (const std::string& text : ModalState.errorTexts) messages.AddLine(text);
}

bool CPanelPROGRAM::OnChangeControlValue(PropertyControl& control) {
    using Self = CPanelPROGRAM;
    static constexpr ControlEvents<Self> kRows[] = {
        {&Self::unitsList, [](Self& p, PropertyControl&) { p.OnUnitsChosen(); }},
        {&Self::kindList,
         [](Self& p, PropertyControl&) {
             // Switching the kind shows one text with its save button. The coding list goes with
             // the NC text.
             const bool intermediate = p.kindList->Value().ToBStr() == kIntermediateKind;
             p.intermediateList->SetVisible(intermediate);
             p.saveIntermediateButton->SetVisible(intermediate);
             p.ncList->SetVisible(!intermediate);
             p.saveNCButton->SetVisible(!intermediate);
             if (p.codingList) p.codingList->SetVisible(!intermediate);
         }},
        {&Self::codingList,
         [](Self& p, PropertyControl&) {
             const int coding = p.codingList->CurrentItem();
             // An unchanged coding does nothing.
             if (coding == p.program_.Program().indCODE) return;
             p.program_.Program().indCODE = coding;
             // Only a script reads the coding: a program its templates made
             // alone has no input file for a script to read.
             if (!p.program_.Scripted()) return;
             p.program_.Make();
             p.ShowProgram(false);
         }},
    };
    DispatchControlEvent(kRows, *this, control);
    return true;
}

void CPanelPROGRAM::OnUnitsChosen() {
    CPROGRAM& settings = program_.Program();
    const int units = unitsList->CurrentItem();
    // Choosing the units already in force does nothing.
    if (units == settings.nINCH) return;
    // The units are made global before the address words are reset. The settings keep what
    // ResetAddressWords returns, and the list then shows that value even if it differs from the
    // pick.
    ProgramUnits::Global().Set(units);
    const ProgramPlanLinks* links = GetProgramPlanLinks();
    settings.nINCH = ResetAddressWords(units, links ? links->PlanProvider() : nullptr);
    unitsList->SetCurrentItem(settings.nINCH);
    program_.Make();
    ShowProgram(false);
}

std::string CPanelPROGRAM::DefaultFileName() const {
    // The plan's model file name comes first, transliterated. Otherwise the active document's file
    // name without folder or extension is used, so a path ending in part.ext gives part. With
    // neither, the result is empty.
    if (CPLAN* plan = ExistingPLAN())
        if (const std::string* file = plan->GetStringParameter("MODEL.File")) return Transliterate(*file);
    // Without the model's own file name, the document's.
    HostApplication* app = HostApplicationObject();
    const HostDocumentPtr doc = app ? app->ActiveDocumentOrNull() : nullptr;
    if (!doc || doc->FilePath().empty()) return {};
    return Transliterate(std::filesystem::path(doc->FilePath()).stem().string());
}

bool CPanelPROGRAM::JudgedRight(CheckedProgram::Text text) {
    const ProgramVerdict& verdict = program_.Verdict(text);
    // A wrong verdict is shown to the user, and the action is refused with the same text.
    if (verdict.Right()) return true;
    ShowHostMessage(verdict.Text());
    RefuseAction(verdict.Text());
    return false;
}

void CPanelPROGRAM::SaveText(CheckedProgram::Text text, const std::string& defaultExtension,
                             const std::string& filter) {
    // A program that the plan's operations lack, or that as written cuts
    // into the part or runs into the stock, is shown but never saved.
    if (!JudgedRight(text)) return;
    // A cancelled dialog gives no path, and nothing is written.
    const std::optional<std::string> path = ShowSaveFileDialog(defaultExtension, filter, DefaultFileName(), true, true);
    // The writer has said why a file could not be written.
    if (path && !program_.Save(*path, text))
        RefuseAction(std::string(CPROGRAM::kSaveFailed) + ": " + program_.SaveError());
}

bool CPanelPROGRAM::OnControlCommand(PropertyControl& control, int id) {
    using Self = CPanelPROGRAM;
    static constexpr ControlEvents<Self, int> kRows[] = {
        {&Self::saveIntermediateButton,
         [](Self& p, PropertyControl&, int) { p.SaveText(CheckedProgram::Text::Frames, "*.txt", "*.txt|*.txt|"); }},
        {&Self::saveNCButton,
         [](Self& p, PropertyControl&, int) {
             // The panel runs under the busy flag; the dialog keeps it so.
             BusyFlagGuard busy;
             const CPostProcessor* post = PlanPostProcessor();
             // Without a post-processor the extension is empty.
             const std::string extension = post ? post->GetFileExtension() : std::string();
             p.SaveText(CheckedProgram::Text::Program, "*." + extension, "*." + extension + "|*." + extension + "|");
         }},
    };
    DispatchControlEvent(kRows, *this, control, id);
    return true;
}

bool CPanelPROGRAM::OnButtonClick(int buttonId) {
    // Once OK has been taken, further clicks are ignored.
    if (result == 1) return true;
    switch (buttonId) {
        case kPanelButtonOK:
            result = 1;
            EndHostProcess(1, 0);
            // OK makes the program's units global; Cancel leaves them for OnClosePanel to restore.
            ProgramUnits::Global().Set(program_.Program().nINCH);
            break;
        case kPanelButtonCancel:
            result = 2;
            EndHostProcess(1, 0);
            break;
        case kPanelButtonHelp: OpenHelp(1); break;
        default: break;
    }
    return true;
}

void CPanelPROGRAM::OnClosePanel() {
    HostDocument3D& document = CommandDocument3D();
    document.Picks().Clear();
    document.SecondHighlights().Clear();
    // A units choice that was not accepted does not outlive the panel.
    if (result != 1) ProgramUnits::Global().Set(unitsBefore_);
    program_.Release();
}

}  // namespace zarvento
