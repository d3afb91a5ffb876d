// The plan's NC program made, judged as it will be saved, and saved: the one
// place of its order, load → corrections off → frames → text → script →
// judge → save.
#include "operations/checked_program.h"

#include <set>
#include <string>
#include <utility>

#include "catalogs/param_tool.h"
#include "operations/path_clearance.h"
#include "operations/turn.h"
#include "operations/written_program_check.h"
#include "plan/plan.h"
#include "platform/core/check.h"

namespace zarvento {

namespace {

ProgramFault TextFault(ProgramFaultKind kind, std::string text = {}) {
    ProgramFault fault;
    fault.kind = kind;
    fault.text = std::move(text);
    return fault;
}

// An operation's message as a fault: typed where it is the check's own
// (the message still the one the check gave it), else the message itself.
ProgramFault OperationFault(const PlanTurn& planned, int index) {
    ProgramFault fault;
    fault.kind = ProgramFaultKind::OperationMessage;
    fault.op = dynamic_cast<const CTurn*>(&planned);
    fault.index = index;
    fault.name = planned.GetNameTurn();
    const std::string& message = planned.messageText;
    if (fault.op && fault.op->intrusion && message == CTurn::ErrorMessage(fault.op->intrusion->Describe())) {
        fault.kind = ProgramFaultKind::Intrusion;
        fault.intrusion = fault.op->intrusion;
    } else if (message == CTurn::ErrorMessage(kNoWrittenMoves)) {
        fault.kind = ProgramFaultKind::MissingMoves;
    } else {
        fault.text = message;
    }
    return fault;
}

// The operations of the plan that are not excluded and carry a message: the
// program has their headings and marks but none of their moves.
void AddOperationFaults(ProgramVerdict& verdict) {
    const CPLAN* plan = ExistingPLAN();
    if (plan == nullptr) return;
    for (int i = 0; i < plan->GetTurnCount(); ++i) {
        const PlanTurn* op = plan->GetTurn(i);
        if (op->isExclude || !op->HasMessage()) continue;
        verdict.faults.push_back(OperationFault(*op, i));
    }
}

// A tool whose model file is gone is judged by its nose alone: its insert's
// edges and holder cannot be checked, so the program says the file is
// missing (once a tool), as the simulation does.
void ReportMissingToolModels(const CPLAN& plan) {
    std::set<std::string> said;
    for (int i = 0; i < plan.GetTurnCount(); ++i) {
        const auto* op = dynamic_cast<const CTurn*>(plan.GetTurn(i));
        if (op == nullptr || op->isExclude) continue;
        const std::string model = op->MissingToolModel();
        if (!model.empty() && said.insert(model).second) ParamTool::ReportMissingModel(model);
    }
}

}  // namespace

std::string ProgramFault::Text() const {
    switch (kind) {
        case ProgramFaultKind::EmptyPlan: return "the plan has no operations";
        case ProgramFaultKind::Intrusion:
            return intrusion ? CTurn::ErrorMessage(intrusion->Describe()) : CTurn::ErrorMessage(text);
        case ProgramFaultKind::MissingMoves: return CTurn::ErrorMessage(kNoWrittenMoves);
        case ProgramFaultKind::RefusedWord: {
            std::string said = CPROGRAM::kRefusedWord;
            for (const std::string& w : words) said += "\n" + w;
            return said;
        }
        case ProgramFaultKind::NoText: return "the program has no text";
        case ProgramFaultKind::OperationMessage:
        case ProgramFaultKind::UnreadableBlock:
        case ProgramFaultKind::DescriptionError:
        case ProgramFaultKind::ScriptFailure:
        case ProgramFaultKind::Internal: break;
    }
    return text;
}

const ProgramFault* ProgramVerdict::Find(ProgramFaultKind kind) const {
    for (const ProgramFault& f : faults)
        if (f.kind == kind) return &f;
    return nullptr;
}

std::string ProgramVerdict::Text() const {
    std::string text = CheckedProgram::kNotSaved;
    for (const ProgramFault& f : faults) {
        text += "\n";
        if (f.OfOperation()) text += "Обработка " + std::to_string(f.index + 1) + " \"" + f.name + "\": ";
        text += f.Text();
    }
    return text;
}

ProgramVerdict JudgeProgram(const CPROGRAM& program, const std::vector<std::string>& frameText,
                            const std::vector<std::string>* scriptText) {
    ProgramVerdict verdict;
    std::vector<ProgramFault> textFaults;
    // A text with a word no control reads, or that the description could not
    // write as it says, is read no further: its moves are not those of the
    // operations.
    if (!program.RefusedWords().empty()) {
        ProgramFault& refused = textFaults.emplace_back(TextFault(ProgramFaultKind::RefusedWord));
        refused.words = program.RefusedWords();
    } else if (!program.DescriptionErrors().empty()) {
        textFaults.push_back(TextFault(ProgramFaultKind::DescriptionError, program.DescriptionErrorText()));
    } else {
        std::vector<std::string> faults;
        CheckWrittenProgram(program, SavedText{&frameText, scriptText}, faults);
        for (std::string& fault : faults)
            textFaults.push_back(TextFault(ProgramFaultKind::UnreadableBlock, std::move(fault)));
    }
    // The operations the text failed have their messages now, beside those
    // that had one before.
    AddOperationFaults(verdict);
    for (ProgramFault& fault : textFaults) verdict.faults.push_back(std::move(fault));
    const std::vector<std::string>& saved = scriptText ? *scriptText : frameText;
    if (saved.empty()) verdict.faults.push_back(TextFault(ProgramFaultKind::NoText));
    return verdict;
}

CheckedProgram::CheckedProgram() { program_.Load(); }

CheckedProgram::~CheckedProgram() {
    // The paths the machine compensates are made again with their
    // corrections; the program's own frames go with it.
    correctionOff_.reset();
}

bool CheckedProgram::MakeFrames() {
    if (framed_) return true;
    // A plan without operations has no program to write.
    const CPLAN* plan = ExistingPLAN();
    if (plan == nullptr || plan->GetTurnCount() == 0) {
        verdict_.faults.push_back(TextFault(ProgramFaultKind::EmptyPlan));
        return false;
    }
    ReportMissingToolModels(*plan);
    // The paths the machine compensates are judged as calculated, then made
    // without the nose's offset, as the machine is to be given them.
    correctionOff_.emplace(program_);
    program_.CreateProgram();
    framed_ = true;
    return true;
}

void CheckedProgram::RefuseScript() {
    AddOperationFaults(verdict_);
    verdict_.faults.push_back(TextFault(ProgramFaultKind::ScriptFailure, program_.ScriptError().empty()
                                                                             ? std::string(CPROGRAM::kScriptFailed)
                                                                             : program_.ScriptError()));
}

bool CheckedProgram::Make() {
    lines_.clear();
    frameText_.clear();
    console_.clear();
    verdict_ = {};
    frameVerdict_.reset();
    scripted_ = false;
    judged_ = true;
    if (!MakeFrames()) return false;
    const bool sound = program_.WriteSoundText(lines_);
    // The check finds each line's frame by the line's index.
    if (ZARVENTO_NEVER(program_.LineFrames().size() != lines_.size())) {
        lines_.clear();
        verdict_.faults.push_back(TextFault(ProgramFaultKind::Internal, BrokenInvariantText("Программа ЧПУ")));
        return false;
    }
    scripted_ = CPROGRAM::UsesScript();
    // A refused word or a failed formula refuses the text as written: it is
    // judged (the verdict names them) and goes through no script. A script
    // that gives no program leaves none. The frames' text stays to be shown.
    if (!sound || !program_.PassThroughScript(lines_, &console_, &frameText_)) {
        if (scripted_) frameText_ = std::exchange(lines_, {});
        if (sound)
            RefuseScript();
        else
            verdict_ = JudgeProgram(program_, FrameText(), nullptr);
        return false;
    }
    verdict_ = JudgeProgram(program_, FrameText(), scripted_ ? &lines_ : nullptr);
    return verdict_.Right();
}

const ProgramVerdict& CheckedProgram::Verdict(Text text) {
    if (text == Text::Program || !scripted_) return verdict_;
    // The frames' own text, judged as the program it would be when saved as
    // it stands.
    if (frameVerdict_) return *frameVerdict_;
    // Its lines are read by the frames that wrote them: those must be there.
    if (ZARVENTO_NEVER(!framed_)) {
        frameVerdict_.emplace().faults.push_back(
            TextFault(ProgramFaultKind::Internal, BrokenInvariantText("Программа ЧПУ")));
        return *frameVerdict_;
    }
    frameVerdict_ = JudgeProgram(program_, frameText_, nullptr);
    return *frameVerdict_;
}

void CheckedProgram::Release() {
    correctionOff_.reset();
    program_.ClearFrames();
    program_.ReleaseFrames();
    // A Make after this makes the frames again.
    framed_ = false;
}

bool CheckedProgram::Save(const std::string& path, Text text) {
    if (!judged_ || !Verdict(text).Right()) return false;
    const std::vector<std::string>& saved = text == Text::Program ? lines_ : FrameText();
    // A verdict is right only on a text.
    if (ZARVENTO_NEVER(saved.empty())) return false;
    return program_.SaveProgramFile(path, saved);
}

}  // namespace zarvento
