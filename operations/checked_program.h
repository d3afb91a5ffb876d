// CheckedProgram: the plan's NC program on its way to a file. Every road that
// writes one (the program command, the program panel's save, the export)
// takes it through here: the text is made as it will be saved (through the
// post-processor's script when the description has one), read back as a
// control reads it, judged against the part and the stock with each
// operation's tool, and only a program judged right is saved.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "post/program.h"

namespace zarvento {

class CTurn;
struct PathIntrusion;

// What refuses a program.
enum class ProgramFaultKind {
    EmptyPlan,         // the plan has no operations
    OperationMessage,  // an operation's own error or warning: it has no moves in the program
    Intrusion,         // an operation's move cuts into the part or runs into the stock (`intrusion`)
    MissingMoves,      // an operation whose frames wrote not a single move
    UnreadableBlock,   // a block no control reads, or a script's text not told apart by operation (`text`)
    RefusedWord,       // words whose value no control reads (`words`)
    DescriptionError,  // the description could not be evaluated (`text`, its message)
    ScriptFailure,     // the post-processor's script gave no program (`text`, why)
    NoText,            // the program has no text
    Internal,          // the program broke an invariant of its own (`text`)
};

// One fault of a program: the operation's (with its plan index and name,
// where `op` may still be null for an operation of another kind) or the
// text's (index -1).
struct ProgramFault {
    ProgramFaultKind kind = ProgramFaultKind::NoText;
    const CTurn* op = nullptr;
    int index = -1;
    std::string name;
    std::string text;                                // OperationMessage: the message; else as the kind says
    std::shared_ptr<const PathIntrusion> intrusion;  // Intrusion: what, where and how deep
    std::vector<std::string> words;                  // RefusedWord, each with the operation that wrote it

    bool OfOperation() const { return index >= 0; }
    // The fault as the user reads it (after the operation's name, for an
    // operation's): the one printer of every road.
    std::string Text() const;
};

struct ProgramVerdict {
    std::vector<ProgramFault> faults;

    bool Right() const { return faults.empty(); }
    // The first fault of that kind, or null.
    const ProgramFault* Find(ProgramFaultKind kind) const;
    // The faults for the user, a paragraph each, under "Программа ЧПУ не
    // сохранена:".
    std::string Text() const;
};

// The verdict on a program whose text is made: no word was refused and the
// description did not fail in it, every operation of the plan that is not
// excluded has its moves in it (an operation with a message, a warning too,
// has none), the blocks are readable, and no move as written (`frameText`,
// or `scriptText` when the script made the program of it) cuts into the part
// or runs into the stock. The operations the text fails get their messages.
ProgramVerdict JudgeProgram(const CPROGRAM& program, const std::vector<std::string>& frameText,
                            const std::vector<std::string>* scriptText);

class CheckedProgram {
public:
    static constexpr const char* kNotSaved = "Программа ЧПУ не сохранена:";

    // Which text to judge and save: the program as the control gets it, or
    // the frames' own text (the intermediate code the program panel shows).
    enum class Text { Program, Frames };

    // The program with the settings of its record.
    CheckedProgram();
    // The radius corrections go back on, whatever way it is left.
    ~CheckedProgram();
    CheckedProgram(const CheckedProgram&) = delete;
    CheckedProgram& operator=(const CheckedProgram&) = delete;

    // The calculated plan's program as it will be saved, judged: its frames
    // made at the first call (the paths the machine compensates without the
    // nose's offset), then, at every call, the text written from them with
    // the program's settings as they are now (the program panel's units and
    // coding), through the script, and judged. False, with the verdict's
    // faults, when it is refused; the texts made and the script's console
    // lines are kept either way.
    bool Make();

    // The program's settings, which the program panel changes.
    CPROGRAM& Program() { return program_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    // The frames' own text: the program itself when no script made one.
    const std::vector<std::string>& FrameText() const { return scripted_ ? frameText_ : lines_; }
    // Whether the program is the script's.
    bool Scripted() const { return scripted_; }
    const std::vector<std::string>& Console() const { return console_; }
    // The verdict on the program; on the frames' own text when that was asked
    // for (judged as a program of its own when the script made the program).
    const ProgramVerdict& Verdict(Text text = Text::Program);
    // Puts the radius corrections back and lets the frames go; the text
    // stays to be saved (a verdict on the frames' text not asked for before
    // cannot be given now).
    void Release();
    // For a job that ends with this program (the program command): the
    // radius corrections stay off when it goes, and the operations the
    // program made without them are not calculated again for a plan that
    // nothing reads after it.
    void EndsTheJob() { program_.KeepRadiusCorrectionOff(); }
    // Saves a text judged right, replacing the file as a whole; false (with
    // the writer's reason shown and in SaveError) otherwise.
    bool Save(const std::string& path, Text text = Text::Program);
    const std::string& SaveError() const { return program_.SaveError(); }

private:
    // A plan without operations has no program; else the frames, once.
    bool MakeFrames();
    // The verdict when the script gave no program.
    void RefuseScript();

    CPROGRAM program_;
    std::optional<RadiusCorrectionOff> correctionOff_;
    bool framed_ = false;
    bool judged_ = false;
    bool scripted_ = false;
    std::vector<std::string> lines_;
    std::vector<std::string> frameText_;  // when scripted_
    std::vector<std::string> console_;
    ProgramVerdict verdict_;
    std::optional<ProgramVerdict> frameVerdict_;  // when scripted_, once asked for
};

}  // namespace zarvento
