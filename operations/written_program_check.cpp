// The program as written, read back per operation and checked against the
// part, the stock and each operation's tool.
#include "operations/written_program_check.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "nc/address_table.h"
#include "nc/cadre_comment.h"
#include "nc/cadre_iso.h"
#include "nc/cycle_auto.h"
#include "nc/frame_templates.h"
#include "nc/frame_text_format.h"
#include "operations/kind_support.h"
#include "operations/path_clearance.h"
#include "operations/roughing_reach.h"
#include "operations/turn.h"
#include "operations/work_left.h"
#include "plan/spid.h"
#include "platform/documents/settings_record.h"
#include "post/post_processor.h"
#include "post/program.h"
#include "post/python_run.h"

namespace zarvento {

namespace {

std::string Trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

// The written move as the clearance check takes it, set into a move just
// made (in place, in the operation's list of moves): its piece, a line as
// made, wants only its ends.
void SetClearanceMove(const WrittenMove& m, ClearanceMove& c) {
    const Point2D a{m.z1, m.x1}, b{m.z2, m.x2};
    if (m.Arc() && m.r > 0.0) c.piece = Curve2D::Arc({m.cz, m.cx}, m.r, std::atan2(m.x1 - m.cx, m.z1 - m.cz), m.sweep);
    c.piece.a = a;
    c.piece.b = b;
    c.rapid = m.Rapid();
    c.cycleProfile = m.inCycle;
    c.thread = m.g == 32;
    c.beforeFinishingData = false;
}

}  // namespace

namespace {

// The code of a line's first G word, when the line writes it as a number
// (G33, G4); -1 for none.
int FirstGCode(const CodeLine& line) {
    std::size_t at = 0;
    while (at < line.text.size()) {
        const std::size_t end = std::min(line.text.find(' ', at), line.text.size());
        const std::string_view word(line.text.data() + at, end - at);
        if (word.size() > 1 && (word[0] == 'G' || word[0] == 'g')) {
            double code = 0.0;
            if (ReadPlainDecimal(word.substr(1), code) && code >= 0.0 && code < 100.0 &&
                code == static_cast<double>(static_cast<int>(code)))
                return static_cast<int>(code);
            return -1;
        }
        at = end + 1;
    }
    return -1;
}

// The letter of the word whose field the line fills with the formula `name`
// (`K%f` with `_F`); 0 for none.
char LetterOf(const CodeLine& line, std::string_view name) {
    std::size_t field = 0;
    for (std::size_t at = line.text.find('%'); at != std::string::npos; at = line.text.find('%', at + 1)) {
        if (at + 1 < line.text.size() && line.text[at + 1] == '%') {
            ++at;
            continue;
        }
        if (field < line.arguments.size()) {
            std::string_view argument = line.arguments[field];
            while (!argument.empty() && argument.front() == ' ') argument.remove_prefix(1);
            while (!argument.empty() && argument.back() == ' ') argument.remove_suffix(1);
            if (argument == name && at > 0) return line.text[at - 1];
        }
        ++field;
    }
    return 0;
}

// The thread pass's and the dwell's words as the description's templates
// write them: a feed move's template whose line writes another motion than
// G01 writes the thread passes (its lead the word of `_F`), and the dwell's
// template its G word.
void TakeTemplateWords(WrittenProgramFormat& format) {
    if (const CycleCodeLists* feed = FrameTemplates::Find("G01"))
        for (const CodeLine& line : feed->code) {
            const int code = FirstGCode(line);
            if (code < 4) continue;
            format.threadCode = code;
            if (const char lead = LetterOf(line, "_F"); lead == 'K' || lead == 'k') format.threadLead = 'K';
            break;
        }
    if (const CycleCodeLists* dwell = FrameTemplates::Find("G04"))
        for (const CodeLine& line : dwell->code)
            if (const int code = FirstGCode(line); code >= 0) {
                format.dwellCode = code;
                break;
            }
}

}  // namespace

WrittenProgramFormat ProgramTextFormat() {
    WrittenProgramFormat format;
    TakeTemplateWords(format);
    format.xMode = SettingsRecord::Global().xOutputMode;
    // Templates write the words scaled to the program's units; the built-in
    // texts write millimetres.
    if (FrameTemplates::Find("G01") != nullptr)
        for (const AddressTable::Word& w : AddressTable::Global().Words())
            if (w.name == "X" && std::fabs(w.factor) > 1e-12) format.scale = 1.0 / w.factor;
    const CSPID& spid = *GetSPID();
    format.z0 = spid.Z0tool;
    format.x0 = -spid.X0tool;
    return format;
}

WrittenProgramFormat ScriptTextFormat(const CPROGRAM& program) {
    WrittenProgramFormat format = ProgramTextFormat();
    // The script is handed the frames' built-in text, in millimetres, and
    // the units factor to write its program in.
    format.scale = UnitsFactor(program.nINCH);
    const CPostProcessor* post = GetSPID()->GetPostProcessor();
    const std::vector<std::string>* codes = post ? &post->GetCncCodes() : nullptr;
    if (codes && program.indCODE >= 0 && static_cast<std::size_t>(program.indCODE) < codes->size()) {
        std::string name = (*codes)[static_cast<std::size_t>(program.indCODE)];
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name.find("RADIUS") != std::string::npos || name.find("РАДИУС") != std::string::npos ||
            name.find("радиус") != std::string::npos)
            format.xMode = 2;
    }
    return format;
}

namespace {

// Who wrote a line of the saved text: the operation, and the frame where known.
struct LineOwner {
    CTurn* op = nullptr;
    const CCadreISO* frame = nullptr;
};

// The owner of a line of the frame text: the frame that wrote it, asked
// line by line rather than listed for the whole text.
LineOwner FrameTextOwner(const CPROGRAM& program, std::size_t line) {
    const std::vector<std::uint32_t>& frames = program.LineFrames();
    if (line >= frames.size() || frames[line] >= program.frames.Count()) return {};
    const CCadreISO* frame = program.frames[frames[line]];
    return frame ? LineOwner{frame->operation, frame} : LineOwner{};
}

// An operation's heading as the frame text has it: the lines its comment
// frames wrote before its first other frame, blank ones left out, compared
// in Latin letters.
struct Heading {
    CTurn* op = nullptr;
    std::string name;
    std::vector<std::string> lines;
};

std::vector<Heading> OperationHeadings(const CPROGRAM& program, const std::vector<std::string>& frameText) {
    std::vector<Heading> headings;
    std::vector<const ProgramOperation*> seen;
    const ProgramOperation* open = nullptr;
    const std::vector<std::uint32_t>& frames = program.LineFrames();
    for (std::size_t i = 0; i < frameText.size() && i < frames.size(); ++i) {
        ProgramOperation* owner = program.FrameOperation(frames[i]);
        const bool comment = frames[i] < program.frames.Count() &&
                             dynamic_cast<const CCadre_Comment*>(program.frames[frames[i]]) != nullptr;
        if (owner == nullptr || !comment) {
            open = nullptr;
            continue;
        }
        if (owner != open) {
            if (std::find(seen.begin(), seen.end(), owner) != seen.end()) {
                open = nullptr;
                continue;
            }
            seen.push_back(owner);
            open = owner;
            headings.push_back({dynamic_cast<CTurn*>(owner), owner->ProgramName(), {}});
        }
        // In Latin letters, as a script that writes only those passes it on.
        const std::string line = Transliterate(Trimmed(frameText[i]));
        if (!line.empty()) headings.back().lines.push_back(line);
    }
    return headings;
}

// The owners of a script's lines: each operation's from its heading on.
// False, with the fault, when an operation's heading is not found in order.
bool ScriptTextOwners(const CPROGRAM& program, const SavedText& text, std::vector<LineOwner>& owners,
                      std::vector<std::string>& faults) {
    const std::vector<std::string>& script = *text.scriptText;
    owners.assign(script.size(), LineOwner{});
    std::vector<std::size_t> filled;  // the script's lines that are not blank
    std::vector<std::string> trimmed;
    for (std::size_t j = 0; j < script.size(); ++j) {
        std::string line = Trimmed(script[j]);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (line.empty()) continue;
        filled.push_back(j);
        trimmed.push_back(Transliterate(line));
    }
    std::size_t cursor = 0;
    std::vector<std::pair<std::size_t, CTurn*>> starts;
    for (const Heading& h : OperationHeadings(program, *text.frameText)) {
        std::size_t found = trimmed.size();
        for (std::size_t k = cursor; !h.lines.empty() && k + h.lines.size() <= trimmed.size(); ++k) {
            if (std::equal(h.lines.begin(), h.lines.end(), trimmed.begin() + static_cast<std::ptrdiff_t>(k))) {
                found = k;
                break;
            }
        }
        if (found == trimmed.size()) {
            faults.push_back("the post-processor's script left out the heading of operation \"" + h.name +
                             "\": its program cannot be told apart by operation and is not checked");
            return false;
        }
        starts.emplace_back(filled[found], h.op);
        cursor = found + h.lines.size();
    }
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::size_t end = s + 1 < starts.size() ? starts[s + 1].first : script.size();
        for (std::size_t j = starts[s].first; j < end; ++j) owners[j].op = starts[s].second;
    }
    return true;
}

}  // namespace

std::vector<OperationMoves> ReadOperationMoves(const CPROGRAM& program, const std::vector<std::string>& lines,
                                               std::vector<std::string>* faults) {
    return ReadOperationMoves(program, SavedText{&lines, nullptr}, faults);
}

namespace {

// Reads the saved text block by block and hands every move an operation
// wrote to `take(op, move, line, frame)`, in order, with the index of the
// line it was read from. False, with the faults, when a script's text
// cannot be told apart by operation; else the reader's faults.
template <class Take>
bool ReadEachMove(const CPROGRAM& program, const SavedText& text, std::vector<std::string>* faults, Take&& take) {
    const std::vector<std::string>& lines = text.Saved();
    std::vector<std::string> found;
    std::vector<LineOwner> owners;  // a script's; the frame text's are asked line by line
    if (text.scriptText && !ScriptTextOwners(program, text, owners, found)) {
        if (faults) *faults = std::move(found);
        return false;
    }
    const auto ownerOf = [&](std::size_t line) {
        return text.scriptText ? owners[line] : FrameTextOwner(program, line);
    };
    WrittenProgramFormat format = text.scriptText ? ScriptTextFormat(program) : ProgramTextFormat();
    format.controlCycles = true;
    WrittenProgramReader reader(format);
    std::size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size();
    reader.ExpectText(lines.size(), bytes);
    std::vector<WrittenMove> read;
    bool cycle = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineOwner own = ownerOf(i);
        const CCadreISO* frame = own.frame;
        // A cycle the control's canned cycles do not cover is read as its profile.
        const auto* machineCycle =
            frame != nullptr && frame->kindLetter == 'U' ? dynamic_cast<const CCycle_Auto*>(frame) : nullptr;
        const bool inCycle = machineCycle != nullptr && !machineCycle->RunsAsControlCycle();
        if (inCycle && !cycle) reader.BeginCycle();
        if (!inCycle && cycle) reader.EndCycle();
        cycle = inCycle;
        read.clear();
        reader.Read(lines[i], static_cast<int>(i), read);
        for (const WrittenMove& m : read) {
            // A canned cycle's moves belong to the block that runs it.
            const std::size_t at =
                m.line >= 0 && static_cast<std::size_t>(m.line) < lines.size() ? static_cast<std::size_t>(m.line) : i;
            if (const LineOwner owner = at == i ? own : ownerOf(at); owner.op) take(owner.op, m, at, owner.frame);
        }
    }
    reader.Finish();
    if (faults) *faults = reader.Faults();
    return true;
}

}  // namespace

std::vector<OperationMoves> ReadOperationMoves(const CPROGRAM& program, const SavedText& text,
                                               std::vector<std::string>* faults) {
    std::vector<OperationMoves> out;
    const std::vector<std::string>& lines = text.Saved();
    ReadEachMove(program, text, faults, [&](CTurn* op, const WrittenMove& m, std::size_t at, const CCadreISO* frame) {
        if (out.empty() || out.back().op != op) out.push_back(OperationMoves{op, {}, {}, {}});
        out.back().moves.push_back(m);
        out.back().blocks.push_back(Trimmed(lines[at]));
        out.back().frames.push_back(frame);
    });
    return out;
}

bool CheckWrittenProgram(const CPROGRAM& program, const std::vector<std::string>& lines,
                         std::vector<std::string>& faults) {
    return CheckWrittenProgram(program, SavedText{&lines, nullptr}, faults);
}

namespace {

// Every operation the program holds frames of, in the order of their first
// frames, with the count of its frames.
std::vector<std::pair<CTurn*, std::size_t>> FramesByOperation(const CPROGRAM& program) {
    std::vector<std::pair<CTurn*, std::size_t>> operations;
    for (std::uint32_t i = 0; i < program.frames.Count(); ++i) {
        CTurn* op = program.frames[i]->operation;
        if (op == nullptr) continue;
        auto counted =
            std::find_if(operations.begin(), operations.end(), [op](const auto& o) { return o.first == op; });
        if (counted == operations.end()) counted = operations.insert(operations.end(), {op, 0});
        ++counted->second;
    }
    return operations;
}

std::size_t FrameCount(const std::vector<std::pair<CTurn*, std::size_t>>& operations, const CTurn* op) {
    const auto counted =
        std::find_if(operations.begin(), operations.end(), [op](const auto& o) { return o.first == op; });
    return counted != operations.end() ? counted->second : 0;
}

}  // namespace

bool CheckWrittenProgram(const CPROGRAM& program, const SavedText& text, std::vector<std::string>& faults) {
    // Each operation's moves are taken once as the check follows them; a
    // move names the line it was read from, its block copied only into a
    // message.
    const std::vector<std::string>& lines = text.Saved();
    // An operation's moves are about as many as its frames: room for them at
    // once spares the dense path's moves the copies of a growing array (at
    // 20,000 segments twice the memory the moves themselves take).
    const std::vector<std::pair<CTurn*, std::size_t>> operations = FramesByOperation(program);
    std::vector<std::pair<CTurn*, std::vector<ClearanceMove>>> read;
    // The list the last move went to: the next mostly goes there too.
    CTurn* lastOp = nullptr;
    std::vector<ClearanceMove>* last = nullptr;
    bool anyMove = false;
    const bool told = ReadEachMove(
        program, text, &faults, [&](CTurn* op, const WrittenMove& m, std::size_t at, const CCadreISO* frame) {
            anyMove = true;
            if (!m.fromKnownPoint || m.g == 4) return;
            if (op != lastOp || !last) {
                auto own = std::find_if(read.begin(), read.end(), [op](const auto& o) { return o.first == op; });
                if (own == read.end()) {
                    own = read.insert(read.end(), {op, {}});
                    own->second.reserve(FrameCount(operations, op));
                }
                lastOp = op;
                last = &own->second;
            }
            ClearanceMove& taken = last->emplace_back();
            SetClearanceMove(m, taken);
            taken.line = &lines[at];
            taken.source = frame;
        });
    // A script's text that cannot be told apart by operation is not judged.
    if (text.scriptText && (!told || !anyMove) && !faults.empty()) return false;
    bool ok = faults.empty();
    // The part's section, indexed once for every operation's checks.
    std::shared_ptr<const ClearanceOutline> section;
    const auto sectionIndex = [&section]() -> const ClearanceOutline* {
        const Contour* part = GetSPID()->GetDetailContour();
        if (!part) return nullptr;
        if (!section) section = SharedOutline(*part);
        return section.get();
    };
    // The check reports as the recalculation does: into the message, no box.
    const auto refuse = [&ok](CTurn& op, const char* why) {
        const bool silent = std::exchange(op.isSilent, true);
        op.ReportError(why);
        op.isSilent = silent;
        ok = false;
    };
    // Every operation the program holds frames of must have moved in it.
    for (const auto& counted : operations) {
        CTurn* op = counted.first;
        op->workLeftNotice.clear();
        if (!op->IsActive()) continue;
        // An operation the automatic choice found no tool for is calculated
        // for a tool of no size and would be written as tool 0: the panel's
        // warning becomes its error (a position chosen that holds no tool
        // was refused by the calculation).
        if (const char* noTool = NoToolText(*op)) {
            refuse(*op, noTool);
            continue;
        }
        std::vector<ClearanceMove> moves;
        for (auto& [owner, taken] : read)
            if (owner == op) moves = std::move(taken);
        if (moves.empty()) {
            refuse(*op, kNoWrittenMoves);
            continue;
        }
        // The machine puts the nose's offset in: what is written is no nose path.
        if (op->MachineCompensatesRadius()) continue;
        ClearanceLimits limits;
        limits.tolerance = kWrittenTolerance;
        if (!CheckMovesClearance(*op, moves, limits, sectionIndex())) {
            ok = false;
            continue;
        }
        // What the moves leave of the working contour is told, not held against it.
        op->workLeftNotice = WorkLeftNotice(*op, moves);
        // A roughing whose passes stop short of its working contour leaves
        // the next tool more than it can take. The moves are not wanted after.
        if (!CheckRoughingReach(*op, std::move(moves), sectionIndex())) ok = false;
    }
    return ok;
}

}  // namespace zarvento
