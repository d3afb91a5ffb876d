// PARAMETERS: the base of every variable provider and the one formula
// evaluator of the system, with the process-wide FormulaErrorText.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvento {

// The last cyclic-dependency error of any provider; machine cycles empty it
// before each parameter and the parameter dialog shows it.
extern std::string FormulaErrorText;

inline constexpr const char* kFormulaSyntaxError = "синтаксическая ошибка";
inline constexpr const char* kFormulaDivisionByZero = "деление на ноль";
inline constexpr const char* kFormulaSqrtNegative = "аргумент sqrt отрицательная величина";
inline constexpr const char* kFormulaCyclicDependency = "Циклическая зависимость ";
// Ours: nesting beyond kMaxFormulaDepth would only exhaust the stack.
inline constexpr const char* kFormulaTooDeep = "слишком глубокая вложенность формулы";

// The least value of a condition that holds.
inline constexpr double kConditionZero = 1e-6;

// Nested evaluations (parentheses, logical parts, variables that are formulas
// themselves) allowed at once, over all providers.
inline constexpr int kMaxFormulaDepth = 200;
// Parenthesised groups expanded on one level; a further group is left as text.
inline constexpr int kMaxFormulaGroups = 100;

struct ParsedOperand;

// A formula read once for evaluating many times: CalcFormula on it gives the
// value, the errors and the calls to providers that its text gives. A text
// that names select_from_table, or nests deeper than any evaluation may go,
// is evaluated as text.
class ParsedFormula {
public:
    ParsedFormula() = default;
    explicit ParsedFormula(std::string_view text);

    const std::string& Text() const { return text_; }
    // False when the text itself is evaluated.
    bool IsParsed() const { return root_ != nullptr; }

    struct Node;
    // The tree laid out as a list of steps run in one loop, for a formula
    // whose top is a condition (?:, && ||, a comparison); null otherwise.
    struct Program;

private:
    friend class PARAMETERS;
    std::string text_;
    std::shared_ptr<const Node> root_;
    std::shared_ptr<const Program> program_;  // its steps point into *root_
    // The variable of a formula that is one variable, signed as the root
    // says; null otherwise. It points into *root_.
    const ParsedOperand* loneVariable_ = nullptr;
    // The program when it is one && chain, as most of a template's
    // conditions are; null otherwise. It is *program_.
    const Program* andChain_ = nullptr;
};

class PARAMETERS;

// The answers a provider is sure of while a move's lines are written (its
// KnownAnswer), kept for that time so that each variable the templates'
// formulas read is looked up once. A parsed formula numbers the variables it
// reads: the same name has the same number in every formula.
class KnownAnswers {
public:
    // The provider's known answer for the variable of that number and name,
    // or that it knows none: looked up the first time.
    bool Find(PARAMETERS& provider, std::uint32_t number, const std::string& name, const double*& answer);
    // The known answer kept for the variable of that number, without
    // asking: false when none is kept yet (or the provider knows none).
    bool Kept(std::uint32_t number, const double*& answer) const {
        const std::size_t slot = number % kSlots;
        if (numbers_[slot] != number || !known_[slot]) return false;
        answer = answers_[slot];
        return true;
    }

private:
    // A move's templates read a handful of names: one whose place another
    // took is looked up again.
    static constexpr std::size_t kSlots = 16;
    // The number of the variable each slot keeps (0: none). A slot's
    // knowing and answer are read only while it keeps a number, so a
    // frame's table starts with the numbers alone cleared.
    std::array<std::uint32_t, kSlots> numbers_{};
    std::array<bool, kSlots> known_;
    std::array<const double*, kSlots> answers_;
};

class PARAMETERS {
public:
    virtual ~PARAMETERS() = default;

    // The named numeric variable, or null. The pointer refers to storage of the
    // answering object and stays valid while that object lives unchanged.
    virtual const double* GetParameter(std::string_view name);
    virtual const std::string* GetStringParameter(std::string_view name);

    // Evaluates a formula on this provider. The caller presets result; an empty
    // formula and a false comparison leave it. Top-level callers pass reset
    // true; a provider evaluating a variable's own formula passes false, so a
    // formula met again while it is still being evaluated is a cycle.
    bool CalcFormula(double& result, std::string_view formula, bool reset);
    // With `answers`, a formula that is one variable reads the provider's
    // known answer (KnownAnswer) for it, looked up once for them all.
    bool CalcFormula(double& result, const ParsedFormula& formula, bool reset, KnownAnswers* answers = nullptr);
    // Whether a condition holds: its top-level CalcFormula succeeds with a
    // value of at least kConditionZero. Sparing, an && chain of simple parts
    // stops at the first part that fails or gives zero, where the whole
    // chain would only go on to ask the rest; for a caller whose providers'
    // answers change nothing, so that the parts not asked are not missed.
    // With `answers` too, the parts of such a chain that read one variable
    // (alone or against a number) read the provider's known answer for it.
    bool HoldsCondition(const ParsedFormula& formula, bool sparing, KnownAnswers* answers = nullptr);
    // The answer GetParameter gives for the name, when it stands while a
    // move's lines are written (the move's own variables); false, with no
    // call made, otherwise. Asked where GetParameter would be asked: it may
    // ask down the chain. Here none is known.
    virtual bool KnownAnswer(std::string_view name, const double*& answer);
    // The recursive evaluator; logical true runs the ?:, &&, || and comparison
    // layer before the arithmetic.
    bool EvaluateFormula(double& result, std::string_view text, bool logical);

    // Drops blanks and folds sign runs into out; false on a syntax error.
    static bool NormalizeSigns(std::string_view text, std::string& out);
    static bool IsNumber(std::string_view text);

    // The next provider outward; not owned, null at the end of the chain.
    PARAMETERS* parent = nullptr;
    // The evaluator's last error message on this provider; only ever assigned.
    std::string errorText;

protected:
    explicit PARAMETERS(PARAMETERS* parentProvider = nullptr) : parent(parentProvider) {}
    // A copy links to the same parent and starts with nothing under evaluation.
    PARAMETERS(const PARAMETERS& other) : parent(other.parent), errorText(other.errorText) {}
    PARAMETERS& operator=(const PARAMETERS& other) {
        parent = other.parent;
        errorText = other.errorText;
        return *this;
    }

    // The parent's answer, null at the end of the chain.
    const double* ParentParameter(std::string_view name) const { return parent ? parent->GetParameter(name) : nullptr; }
    const std::string* ParentStringParameter(std::string_view name) const {
        return parent ? parent->GetStringParameter(name) : nullptr;
    }

private:
    friend class FormulaStackEntry;

    // HoldsCondition once the first `read` parts of a sparing && chain are
    // known to hold: what may call a provider, in a call of its own, so that
    // a move's condition read wholly from kept answers takes no more frame
    // than it needs.
    bool HoldsConditionFrom(const ParsedFormula& formula, bool sparing, KnownAnswers* answers, std::size_t read);
    bool EvaluateLogical(double& result, std::string_view text);
    bool EvaluateArithmetic(double& result, std::string_view text);
    bool EvaluateOperand(std::string_view operand, const double* groups, int groupCount, double& value);

    // Formula texts under evaluation on this provider, innermost last. Each
    // entry views a text that lives in the frame of the CalcFormula that
    // pushed it, and is popped when that call returns. The outermost stands
    // in the provider itself: the thousands of frames of a dense path each
    // evaluate their template's formulas one at a time, nearly always with
    // nothing under them.
    class FormulaStack {
    public:
        std::size_t Size() const { return size_; }
        bool Holds(std::string_view text) const;
        void Push(std::string_view text);
        // Drops the entries above the first `size`.
        void Cut(std::size_t size);

    private:
        std::string_view outermost_;
        std::vector<std::string_view> inner_;  // the entries above the outermost
        std::size_t size_ = 0;
    };
    FormulaStack formulaStack;
};

inline bool KnownAnswers::Find(PARAMETERS& provider, std::uint32_t number, const std::string& name,
                               const double*& answer) {
    const std::size_t slot = number % kSlots;
    if (numbers_[slot] != number) {
        const double* found = nullptr;
        known_[slot] = provider.KnownAnswer(name, found);
        answers_[slot] = found;
        numbers_[slot] = number;
    }
    answer = answers_[slot];
    return known_[slot];
}

}  // namespace zarvento
