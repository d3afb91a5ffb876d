// The NC program's text: the pass over its frames, the script's input file,
// the saved program file and the program's settings record.
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "nc/address_table.h"
#include "nc/cadre_iso.h"
#include "nc/code_parameters.h"
#include "nc/modal_state.h"
#include "platform/core/messages.h"
#include "platform/core/text_file.h"
#include "platform/core/variant.h"
#include "platform/documents/document_file.h"
#include "platform/documents/storage_record.h"
#include "post/post_processor_links.h"
#include "post/post_processor_settings.h"
#include "post/program.h"
#include "post/program_plan_links.h"
#include "post/python_run.h"

namespace zarvento {

namespace {

// A line without its leading spaces.
std::string_view WithoutLeadingBlanks(const std::string& line) {
    std::size_t first = 0;
    while (first < line.size() && line[first] == ' ') ++first;
    return std::string_view(line).substr(first);
}

// The lines without their leading spaces, each ended by CR LF: the text of
// a written program, taken whole into one string.
std::string ProgramFileText(const std::vector<std::string>& lines) {
    constexpr std::string_view kEnd = "\r\n";
    std::size_t most = 0;  // the lines with their blanks: room enough
    for (const std::string& line : lines) most += line.size() + kEnd.size();
    // Copied straight into the room, then cut to what was written.
    std::string text(most, '\0');
    char* out = text.data();
    for (const std::string& line : lines) {
        const std::string_view kept = WithoutLeadingBlanks(line);
        if (!kept.empty()) std::memcpy(out, kept.data(), kept.size());
        out += kept.size();
        std::memcpy(out, kEnd.data(), kEnd.size());
        out += kEnd.size();
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

// A line or an arc: its text reads providers and changes none.
bool IsPlainMove(const CCadreISO& frame) { return frame.kindLetter == 'L' || frame.kindLetter == 'A'; }

// The provider that answers above a plain move's own variables, when it is
// a frame's provider; null for any other frame.
CODE_PARAMETERS* MoveParent(const CCadreISO& frame) {
    return IsPlainMove(frame) ? dynamic_cast<CODE_PARAMETERS*>(frame.CodeParameters()->parent) : nullptr;
}

}  // namespace

void CPROGRAM::WriteProgramText(std::vector<std::string>& lines) {
    // The export sets its flag around this pass, and the reset must not undo it.
    const std::uint8_t exportRun = ModalState.exportRun;
    ResetModalState();
    ModalState.exportRun = exportRun;
    // Whether the script must run is decided by this text alone, not by
    // whatever was written since the description was read.
    ModalState.builtInTextWritten = 0;

    std::vector<std::pair<std::size_t, CCadreISO*>> rewritten;
    ModalState.refusedWords.clear();
    refusedWords_.clear();
    descriptionErrors_.clear();
    toldErrors_.clear();
    lineFrames_.clear();
    // The scaling formulas that failed at the last reset: every number of
    // their words is written unscaled. The list goes out with the text's own.
    for (const AddressTable::FailedFormula& failed : AddressTable::Global().FailedFormulas()) {
        std::string text = FailedAddressFormulaText(failed);
        ModalState.errorTexts.push_back(text);
        descriptionErrors_.push_back(std::move(text));
    }
    int number = 1;
    const auto write = [&](std::uint32_t i) {
        const std::size_t errors = ModalState.errorTexts.size();
        CCadreISO* frame = frames[i];
        frame->templateLineCount = 0;
        // Block numbers are those of this pass: a frame written before, in
        // a preview with other operations in front of it, would keep the
        // number it printed there.
        frame->frameNumber = -1;
        number = frame->WriteText(lines, number);
        // Nearly always a line or two more: appended one by one, without a
        // call to fill them in.
        if (lineFrames_.size() > lines.size()) lineFrames_.resize(lines.size());
        while (lineFrames_.size() < lines.size()) lineFrames_.push_back(i);
        if (frame->kindLetter == 'P' && !lines.empty()) rewritten.emplace_back(lines.size() - 1, frame);
        if (!ModalState.refusedWords.empty()) NoteRefusedWords(i);
        if (ModalState.errorTexts.size() > errors) NoteDescriptionErrors(i, errors);
    };
    for (std::uint32_t i = 0; i < frames.Count();) {
        CODE_PARAMETERS* parent = MoveParent(*frames[i]);
        if (parent == nullptr) {
            write(i++);
            continue;
        }
        // Writing a plain move changes no provider: over a run of them under
        // one provider, the plan's units, which nearly every line of a move's
        // template asks for, go down that provider's chain once.
        const auto units = parent->KeepUnits();
        do write(i++);
        while (i < frames.Count() && IsPlainMove(*frames[i]) && frames[i]->CodeParameters()->parent == parent);
    }
    NameCycleMoves(lines);
    std::int32_t position = 0;
    for (std::uint32_t i = 0; i < frames.Count(); ++i) {
        frames[i]->programPosition = position;
        position += frames[i]->GetPositionCount();
    }
    // These frames print program positions, known only now; they keep the
    // block number of the first pass.
    for (const auto& [line, frame] : rewritten) {
        if (lines[line].empty()) continue;
        std::vector<std::string> again;
        frame->WriteText(again, frame->frameNumber - 1);
        if (!again.empty()) lines[line] = again.front();
    }
}

namespace {

// The block number a line starts with, or -1.
std::int32_t BlockNumberOf(const std::string& line) {
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || (line[at] != 'N' && line[at] != 'n')) return -1;
    std::int64_t number = 0;
    std::size_t digits = 0;
    for (++at; at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) && digits < 9; ++at, ++digits)
        number = number * 10 + (line[at] - '0');
    return digits > 0 ? static_cast<std::int32_t>(number) : -1;
}

}  // namespace

void CPROGRAM::NameCycleMoves(const std::vector<std::string>& lines) {
    std::size_t first = 0;
    for (std::uint32_t i = 0; i < frames.Count(); ++i) {
        std::size_t end = first;
        while (end < lineFrames_.size() && end < lines.size() && lineFrames_[end] == i) ++end;
        for (CCadreISO* move : frames[i]->SubFrames()) {
            if (move->cycleLine < 0) continue;
            const std::size_t at = first + static_cast<std::size_t>(move->cycleLine);
            move->frameNumber = at < end ? BlockNumberOf(lines[at]) : -1;
        }
        first = end;
    }
}

void CPROGRAM::NoteRefusedWords(std::uint32_t frame) {
    const int owner = frame < frameOperations_.size() ? frameOperations_[frame] : -1;
    for (const std::string& word : ModalState.refusedWords) {
        std::string text = word;
        if (owner >= 0 && static_cast<std::size_t>(owner) < operationNames_.size())
            text += " (обработка " + operationNames_[static_cast<std::size_t>(owner)] + ")";
        refusedWords_.push_back(std::move(text));
    }
    ModalState.refusedWords.clear();
}

void CPROGRAM::NoteDescriptionErrors(std::uint32_t frame, std::size_t first) {
    const int owner = frame < frameOperations_.size() ? frameOperations_[frame] : -1;
    // A template's fault repeats in every frame of its kind: it is told once,
    // with the first operation that met it.
    for (std::size_t k = first; k < ModalState.errorTexts.size(); ++k) {
        const std::string& error = ModalState.errorTexts[k];
        if (!toldErrors_.insert(error).second) continue;
        std::string text = error;
        if (owner >= 0 && static_cast<std::size_t>(owner) < operationNames_.size())
            text += "\n(обработка " + operationNames_[static_cast<std::size_t>(owner)] + ")";
        descriptionErrors_.push_back(std::move(text));
    }
}

std::string CPROGRAM::DescriptionErrorText() const {
    if (descriptionErrors_.empty()) return {};
    constexpr std::size_t kShown = 5;
    std::string text = kDescriptionError;
    for (std::size_t k = 0; k < descriptionErrors_.size() && k < kShown; ++k) text += "\n" + descriptionErrors_[k];
    if (descriptionErrors_.size() > kShown) text += "\n... (" + std::to_string(descriptionErrors_.size()) + ")";
    return text;
}

bool CPROGRAM::UsesScript() {
    const PostProcessorSettings& settings = PostProcessorSettings::Current();
    return !(settings.Version == "18" && !settings.UsePython && ModalState.builtInTextWritten == 0);
}

bool CPROGRAM::SaveInputFile(const std::vector<std::string>& lines) {
    if (!UsesScript()) return true;
    const ProgramPlanLinks* links = GetProgramPlanLinks();
    const std::filesystem::path folder = links != nullptr ? links->TemporaryDirectory() : std::filesystem::path();
    const FileWriteResult written =
        folder.empty() ? FileWriteResult{}
                       : WriteEncodedText(folder / kInputFileName, ProgramFileText(lines), TextEncoding::Cp1251);
    if (!written.ok) ShowHostMessage(kInputSaveFailed);
    return written.ok;
}

bool CPROGRAM::SaveProgramFile(const std::string& path, const std::vector<std::string>& lines) {
    // The reader has already decided what CODING_CHAR means: only these two
    // spellings make a UTF-8 program.
    const std::string& coding = PostProcessorSettings::Current().CodingChar;
    const bool utf8 = (coding == "UTF8" || coding == "utf8");
    FileWriteResult written;
    // NC text in place of a part document would lose the part and its plan.
    if (DocumentFile::IsDocumentFile(path))
        written.error = "\"" + path + "\" is a Zarvento document and is left as it is";
    else
        written = WriteEncodedText(path, ProgramFileText(lines), utf8 ? TextEncoding::Utf8 : TextEncoding::Cp1251);
    saveError_ = written.ok ? std::string() : written.error;
    // The writer's reason goes with the message: a missing folder, a folder
    // of that name, a protected file or a full disk each want another remedy.
    if (!written.ok) ShowHostMessage(std::string(kSaveFailed) + ":\n" + written.error);
    return written.ok;
}

bool CPROGRAM::Save() const {
    StorageRecord record;
    if (!record.OpenWrite(kRecordName)) return false;
    record.AddNamedValue("nINCH", Variant::I4(nINCH));
    record.AddNamedValue("Transparency", Variant::R8(Transparency));
    record.AddNamedValue("Accuracy", Variant::R8(Accuracy));
    record.AddNamedValue("KoffVelosity", Variant::R8(KoffVelosity));
    record.AddNamedValue("isToolHide", Variant::Bool(isToolHide));
    record.AddNamedValue("isPathHide", Variant::Bool(isPathHide));
    record.AddNamedValue("indCODE", Variant::I4(indCODE));
    return record.Flush();
}

bool CPROGRAM::Load() {
    StorageRecord record;
    if (!record.OpenRead(kRecordName)) return false;
    // A value missing from an older record keeps its default.
    auto read = [&record](const char* key, VarType type, auto apply) {
        record.ReadNamedValue(key);
        const Variant& stored = record.ReadBuffer();
        if (!stored.IsEmpty()) apply(stored.ChangeType(type));
    };
    read("nINCH", VarType::I4, [this](const Variant& v) { nINCH = v.AsI4(); });
    read("Transparency", VarType::R8, [this](const Variant& v) { Transparency = v.AsR8(); });
    read("Accuracy", VarType::R8, [this](const Variant& v) { Accuracy = v.AsR8(); });
    read("KoffVelosity", VarType::R8, [this](const Variant& v) { KoffVelosity = v.AsR8(); });
    read("isToolHide", VarType::Bool, [this](const Variant& v) { isToolHide = v.AsBool(); });
    read("isPathHide", VarType::Bool, [this](const Variant& v) { isPathHide = v.AsBool(); });
    read("indCODE", VarType::I4, [this](const Variant& v) { indCODE = v.AsI4(); });
    ProgramUnits::Global().Set(nINCH);
    return true;
}

}  // namespace zarvento
