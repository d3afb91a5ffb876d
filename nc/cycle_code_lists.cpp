// Template expansion: conditions, repeats, fields, numbering and held lines.
#include "nc/cycle_code_lists.h"

#include <cmath>
#include <optional>

#include "geometry/contour.h"
#include "nc/address_table.h"
#include "nc/cadre_iso.h"
#include "nc/frame_text_format.h"
#include "nc/modal_state.h"
#include "nc/plan_contours.h"
#include "platform/core/variant.h"

namespace zarvento {

namespace {

// Sets ModalState.templateActive for one expansion; an expansion nested in a
// contour output leaves it set for the outer one.
class TemplateActiveGuard {
public:
    TemplateActiveGuard() : saved_(ModalState.templateActive) { ModalState.templateActive = 1; }
    ~TemplateActiveGuard() { ModalState.templateActive = saved_; }
    TemplateActiveGuard(const TemplateActiveGuard&) = delete;
    TemplateActiveGuard& operator=(const TemplateActiveGuard&) = delete;

private:
    std::uint8_t saved_;
};

const std::vector<CodeLine>* SelectList(const CycleCodeLists& t, char selector) {
    switch (selector) {
        case '0': return &t.code;
        case '1': return &t.printPnt;
        case '2': return &t.printEnd;
        default: return nullptr;
    }
}

// The parsed form of one of the line's formulas: slot 0 the condition, 1 the
// repeat, 2 + k argument k.
[[gnu::always_inline]] inline const ParsedFormula& Parsed(const CodeLine& rec, std::size_t slot,
                                                          const std::string& text) {
    std::vector<ParsedFormula>& parsed = rec.parsed;
    if (parsed.size() != rec.arguments.size() + 2) parsed.assign(rec.arguments.size() + 2, ParsedFormula());
    if (parsed[slot].Text() != text) parsed[slot] = ParsedFormula(text);
    return parsed[slot];
}

// What the frame's EvaluateFormula gives, without a call of its own on the
// way: a template's formulas are evaluated thousands of times a program.
inline bool Evaluate(CCadreISO& frame, const ParsedFormula& formula, double& value) {
    return frame.CodeParameters()->CalcFormula(value, formula, true);
}

// An argument's value as Evaluate gives it; a move reads its own variables
// from `answers` (see ConditionHolds).
[[gnu::always_inline]] inline bool EvaluateArgument(CCadreISO& frame, const ParsedFormula& formula,
                                                    KnownAnswers* answers, double& value) {
    return frame.CodeParameters()->CalcFormula(value, formula, true, answers);
}

void AppendError(std::string message, const CodeLine& rec) {
    ModalState.errorTexts.push_back(std::move(message) + "\n" + rec.text);
}

// A statement refused for what it would write: the cause, then the statement
// as the description wrote it.
void RefuseStatement(std::string cause, const CodeLine& rec) {
    ModalState.errorTexts.push_back(std::move(cause) + CycleCodeLists::kInStatement + "\n" +
                                    (rec.statement.empty() ? rec.text : rec.statement));
}

// A line or an arc: its text reads providers and changes none.
bool Moves(const CCadreISO& frame) { return frame.kindLetter == 'L' || frame.kindLetter == 'A'; }

// Whether the line is written. It stands in the expansion's loop without a
// call of its own: every line's condition is asked for every frame. A
// condition that cannot be evaluated writes nothing: a name some frames lack
// is how a description says "not here". A move's condition spares the parts
// of an && chain after one that does not hold (the alternatives of a move's
// lines, "_THREAD==0 && _F>0.0005 && _INCH!=1", are such chains): its
// providers change nothing when asked.
// A move's own variables (and the kept units) stand while its lines are
// written: `answers` keeps them, each looked up once for all the move's
// conditions and fields; null for a frame that is no move.
[[gnu::always_inline]] inline bool ConditionHolds(CCadreISO& frame, const CodeLine& rec, KnownAnswers* answers) {
    return frame.CodeParameters()->HoldsCondition(Parsed(rec, 0, rec.condition), answers != nullptr, answers);
}

// The repetition count: the repeat formula's value + 0.5, truncated. A value
// that is no count (not a number, negative) writes nothing, and so does a
// formula that cannot be evaluated. A count above kMaxRepeat is refused: no
// line, and the statement named.
std::int32_t EvaluatedRepeatCount(CCadreISO& frame, const CodeLine& rec) {
    double v = 0.0;
    if (!Evaluate(frame, Parsed(rec, 1, rec.repeat), v)) return 0;
    const double rounded = v + 0.5;
    if (rounded >= CycleCodeLists::kMaxRepeat + 1.0) {
        // In digits while they are few enough to read ("1000000000", not "1e+09").
        const std::string count =
            rounded < 1e15 ? std::to_string(static_cast<std::int64_t>(rounded)) : FormatDouble(std::floor(rounded));
        RefuseStatement(CycleCodeLists::kRepeatCount + count + CycleCodeLists::kAboveMaxRepeat, rec);
        return 0;
    }
    std::int32_t count = 0;
    if (!TruncateToInt32(rounded, count) || count < 0) return 0;
    return count;
}

// Nearly every line is written once: that is told without a call.
[[gnu::always_inline]] inline std::int32_t RepeatCount(CCadreISO& frame, const CodeLine& rec) {
    if (rec.repeat.empty() || (rec.repeat.size() == 1 && rec.repeat[0] == '1')) return 1;
    return EvaluatedRepeatCount(frame, rec);
}

// Keeps ModalState.lastLineNumbered for the unit frames of a contour output
// and restores it on every exit.
class LastLineNumberedGuard {
public:
    explicit LastLineNumberedGuard(std::uint8_t numbered) : saved_(ModalState.lastLineNumbered) {
        ModalState.lastLineNumbered = numbered;
    }
    ~LastLineNumberedGuard() { ModalState.lastLineNumbered = saved_; }
    LastLineNumberedGuard(const LastLineNumberedGuard&) = delete;
    LastLineNumberedGuard& operator=(const LastLineNumberedGuard&) = delete;

private:
    std::uint8_t saved_;
};

const Contour* NamedPlanContour(const std::string& name) {
    const PlanContours* plan = GetPlanContours();
    if (plan == nullptr) return nullptr;
    if (name == "DETAIL") return plan->DetailContour();
    if (name == "STOCK") return plan->StockContour();
    return nullptr;
}

// Writes the part or stock contour unit by unit, after a rapid lead-in. The
// lead-in goes onto a copy: the plan's own contour is never touched.
void WriteContour(CCadreISO& frame, const CodeLine& rec, std::vector<std::string>& lines, std::int32_t& number) {
    const Contour* source = NamedPlanContour(rec.text);
    if (source == nullptr || source->Empty()) return;
    Contour output(*source);
    output.PrependLine(1000.0, output.GetFirstUnit()->GetStartAngle() * 0.25, true);
    LastLineNumberedGuard numbering(rec.numbered);
    AddressTable::Global().SaveValues();
    for (int i = 0; i < output.Count(); ++i) {
        CadrePtr unitFrame = output.GetUnit(i)->CreateCadre();
        if (!unitFrame) continue;
        unitFrame->CodeParameters()->parent = frame.CodeParameters()->parent;
        unitFrame->inheritNumbering = 1;
        unitFrame->SetOutputCoordinates();
        unitFrame->outF = 100000.0;
        unitFrame->WriteText(lines, number);
        if (number != -1) ++number;  // whatever the frame returned; -1 keeps numbering off
    }
}

// The room a line is built in: kept from line to line, so that building one
// takes no memory of its own, and the line the program keeps is then made
// at its own size. No line is being built while a contour's frames write
// theirs (WriteContour), so the expansions nested there may use it too.
std::string& LineBuffer() {
    static std::string buffer;
    return buffer;
}

bool IsFieldEnd(char c) { return c == 'm' || c == 'n' || c == 'f' || c == 's' || c == 't' || c == 'T'; }

// Whether a number field's word is a feed: its address is the letter F
// just before the field ("F%m"). A move's block needs a word of where it
// goes; its feed alone moves nothing.
bool IsFeedWord(std::string_view prefix) {
    while (!prefix.empty() && prefix.back() == ' ') prefix.remove_suffix(1);
    return !prefix.empty() && prefix.back() == 'F' && (prefix.size() == 1 || prefix[prefix.size() - 2] == ' ');
}

// A field's prefix: the text from `start` up to its '%'.
struct FieldPrefix {
    std::string_view text;
    bool blank = false;  // it began with a blank
    bool feed = false;   // its address is a feed's (IsFeedWord)
};

// The prefix as a line is built with it: leading blanks and returns are
// dropped, except in an export, which keeps its markup's layout.
FieldPrefix PrefixOf(std::string_view text, std::size_t start, std::size_t percent, bool exportRun) {
    FieldPrefix out;
    std::string_view prefix = text.substr(start, percent - start);
    out.blank = !prefix.empty() && prefix.front() == ' ';
    if (!exportRun)
        while (!prefix.empty() && (prefix.front() == ' ' || prefix.front() == '\r')) prefix.remove_prefix(1);
    out.text = prefix;
    out.feed = IsFeedWord(prefix);
    return out;
}

// The prefix of the span's field when the one before it was written.
void PlanPrefix(std::string_view text, std::size_t start, CodeLine::FieldSpan& span) {
    const FieldPrefix trimmed = PrefixOf(text, start, span.percent, false);
    const FieldPrefix untrimmed = PrefixOf(text, start, span.percent, true);
    span.prefixStart = start;
    span.trimmedStart = static_cast<std::size_t>(trimmed.text.data() - text.data());
    span.prefixBlank = trimmed.blank;
    span.trimmedFeed = trimmed.feed;
    span.untrimmedFeed = untrimmed.feed;
}

// The prefix of the span's field for a line whose next field's prefix
// begins at `start`: as planned when it begins where the plan says.
FieldPrefix SpanPrefix(std::string_view text, std::size_t start, const CodeLine::FieldSpan& span, bool exportRun) {
    if (start != span.prefixStart) return PrefixOf(text, start, span.percent, exportRun);
    FieldPrefix out;
    const std::size_t begin = exportRun ? start : span.trimmedStart;
    out.text = text.substr(begin, span.percent - begin);
    out.blank = span.prefixBlank;
    out.feed = exportRun ? span.untrimmedFeed : span.trimmedFeed;
    return out;
}

// The fields of the line's text: each '%' followed, before any blank, by a
// field's letter. A '%' without one stays text, and the search goes on just
// after it. Found once per text: a template's lines are written thousands of
// times a program.
const std::vector<CodeLine::FieldSpan>& FieldSpans(const CodeLine& rec) {
    const std::string& text = rec.text;
    if (rec.fieldsText == text) return rec.fields;  // an empty text has none
    rec.fields.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t pct = text.find('%', pos);
        if (pct == std::string::npos) break;
        std::size_t j = pct + 1;
        while (j < text.size() && text[j] != ' ' && !IsFieldEnd(text[j])) ++j;
        if (j >= text.size() || text[j] == ' ') {
            pos = pct + 1;
            continue;
        }
        CodeLine::FieldSpan span;
        span.percent = pct;
        span.end = j;
        PlanPrefix(text, rec.fields.empty() ? 0 : rec.fields.back().end + 1, span);
        rec.fields.push_back(span);
        pos = j + 1;
    }
    rec.fieldsText = text;
    return rec.fields;
}

// Fills the fields of one template line from the record's arguments into
// `out`, emptied first. `unchanged` tells whether the line had fields other
// than feeds and every one of them was a modal word left out: as a move it
// goes nowhere. A call of its own: the expansion's loop around it, run for
// every line's condition, stays small.
[[gnu::noinline]] void BuildLine(CCadreISO& frame, const CodeLine& rec, KnownAnswers* answers, std::string& out,
                                 bool& unchanged) {
    const std::string& text = rec.text;
    out.clear();
    int fields = 0, leftOut = 0;
    std::size_t argIndex = 0;
    std::size_t segStart = 0;  // where the prefix of the next field begins
    for (const CodeLine::FieldSpan& span : FieldSpans(rec)) {
        if (argIndex >= rec.arguments.size()) break;
        const std::size_t pct = span.percent;
        const std::size_t j = span.end;
        const std::size_t pos = j + 1;
        const char kind = text[j];
        std::string_view pattern = std::string_view(text).substr(pct, j - pct + 1);
        const FieldPrefix fieldPrefix = SpanPrefix(text, segStart, span, ModalState.exportRun != 0);
        const std::string_view prefix = fieldPrefix.text;
        const bool prefixBlank = fieldPrefix.blank;

        if (pattern.size() == 2 && (kind == 'm' || kind == 'n' || kind == 'f')) {
            const std::string& format = kind == 'm' ? rec.formatM : kind == 'n' ? rec.formatN : rec.formatF;
            if (format.empty()) {
                AppendError(CycleCodeLists::kBadSpecifier, rec);
                continue;
            }
            pattern = format;
        }
        const std::string& argument = rec.arguments[argIndex];
        // A number field's text goes straight onto the line, after a blank
        // where its prefix began with one that the line does not end in.
        const bool blank = prefixBlank && !out.empty() && out.back() != ' ';
        if (kind == 'm' || kind == 'n' || kind == 'f') {
            double value = 0.0;
            if (!EvaluateArgument(frame, Parsed(rec, 2 + argIndex, argument), answers, value)) {
                value = 0.0;
                AppendError(CycleCodeLists::kUnknownVariable + argument + CycleCodeLists::kInLine, rec);
            }
            bool left = false;
            // A malformed field stays as text and its argument serves the next one.
            if (!AppendTemplateNumber(out, prefix, pattern, value, &left, blank, &span.number)) continue;
            const bool feed = fieldPrefix.feed;
            if (kind == 'm' && left && !feed) ++leftOut;
            ++argIndex;
            if (!feed) ++fields;
            segStart = pos;
            continue;
        }
        std::optional<std::string> field;
        {
            const std::string* variable = frame.FindTextVariable(argument);
            std::string value = variable != nullptr ? *variable : argument;
            if (kind == 't') value = Transliterate(value);
            if (kind == 'T') value = TransliterateUpper(value);
            // Names come from users and file names: inside a comment they
            // must not close it, nowhere may they break the block.
            const std::string before = out + std::string(prefix);
            value = MarkupSafeText(BlockSafeText(value, IsInsideComment(before)), before);
            field = FormatTemplateText(prefix, pattern, value);
        }
        if (!field) continue;  // the field stays as text and its argument serves the next one
        ++argIndex;
        ++fields;
        if (!field->empty()) {
            if (blank) out += ' ';
            out += *field;
        }
        segStart = pos;
    }
    out.append(text, segStart, std::string::npos);
    unchanged = fields > 0 && leftOut == fields;
}

}  // namespace

void CycleCodeLists::WriteLines(const CycleCodeLists* templ, CCadreISO* frame, std::vector<std::string>& lines,
                                std::int32_t& number, char selector) {
    if (!ModalState.templatesEnabled || frame == nullptr || templ == nullptr) return;
    const std::vector<CodeLine>* list = SelectList(*templ, selector);
    TemplateActiveGuard active;
    const auto units = frame->CodeParameters()->KeepUnits();
    const std::size_t before = lines.size();
    const bool moves = Moves(*frame);
    KnownAnswers moveAnswers;
    KnownAnswers* const answers = moves ? &moveAnswers : nullptr;
    if (list != nullptr) {
        for (const CodeLine& rec : *list) {
            if (rec.special) {
                if (ConditionHolds(*frame, rec, answers)) WriteContour(*frame, rec, lines, number);
                continue;
            }
            const std::int32_t count = RepeatCount(*frame, rec);
            for (std::int32_t i = 1; i <= count; ++i) {
                ModalState.loopIndex = i;
                if (!ConditionHolds(*frame, rec, answers)) continue;
                // A move whose every word is unchanged moves nowhere as
                // written: its block would be an empty "G01".
                bool unchanged = false;
                // A move left unwritten leaves the words as they stood: its
                // new feed is written by the next move that goes somewhere.
                std::optional<AddressTable::ValueMark> words;
                if (moves) words.emplace(AddressTable::Global());
                std::string& built = LineBuffer();
                BuildLine(*frame, rec, answers, built, unchanged);
                if (unchanged && moves) {
                    words->Restore();
                    continue;
                }
                if (built.empty()) continue;
                // A held line printed into itself (PRINT_MEM(%s%s, _sMEMSTR,
                // _sMEMSTR)) would double at every frame.
                if (built.size() > kMaxLineBytes) {
                    RefuseStatement(kLineTooLong, rec);
                    break;
                }
                // A backslash and n, as the description writes it, is an empty line.
                const std::string_view text = built == "\\n" ? std::string_view() : std::string_view(built);
                const bool numbered =
                    !rec.hold && (frame->inheritNumbering ? ModalState.lastLineNumbered != 0 : rec.numbered != 0);
                std::string head = ModalState.exportRun ? "" : " ";
                if (numbered && number != -1) {
                    // A record without a usable number format is written unnumbered.
                    if (AppendNumberWord(head, rec.numberFormat, number, &rec.numberWord)) {
                        head += ' ';
                        ++number;
                        if (frame->frameNumber == -1) frame->frameNumber = number;
                    }
                }
                std::string line;
                line.reserve(head.size() + text.size());
                line += head;
                line += text;
                if (rec.hold) {
                    ModalState.heldLine = std::move(line);
                } else if (!ModalState.exportRun && !CCadreISO::TextHasRoomFor(line.size())) {
                    // The rest of the program is left out: the first statement
                    // that found no room is the one named.
                    if (!ModalState.textFull) RefuseStatement(CCadreISO::kProgramTooLong, rec);
                    ModalState.textFull = 1;
                    break;
                } else {
                    CCadreISO::AddTextLine(lines, std::move(line));
                    ModalState.lastLineNumbered = rec.numbered;
                }
            }
            ModalState.loopIndex = 0;
            if (ModalState.textFull) break;
        }
    }
    frame->usedTemplate = templ;
    frame->templateLineCount = static_cast<std::int32_t>(lines.size() - before);
}

}  // namespace zarvento
