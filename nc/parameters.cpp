// The formula evaluator: table look-up and cycle check, then a logical layer
// (?:, && ||, comparisons within EPS) over an arithmetic layer (signs, groups,
// twelve functions, ^ then * / then + -).
#include "nc/parameters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <system_error>
#include <unordered_map>

#include "geometry/primitives.h"
#include "nc/post_links.h"
#include "platform/core/process_state.h"

namespace zarvento {

std::string FormulaErrorText;

namespace {

// Nesting of EvaluateFormula over all providers: formulas nest through
// variables from one provider into another, so one counter guards them all.
int g_formulaDepth = 0;

ZARVENTO_STATE_RESET {
    FormulaErrorText.clear();
    g_formulaDepth = 0;
}

class DepthGuard {
public:
    DepthGuard() { ++g_formulaDepth; }
    ~DepthGuard() { --g_formulaDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    // Whether the nesting has gone too deep to go on; the error then says so.
    bool Refuses(std::string& errorText) const {
        if (g_formulaDepth <= kMaxFormulaDepth) return false;
        errorText = kFormulaTooDeep;
        return true;
    }
};

constexpr std::string_view kTableFunction = "select_from_table";

bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// True when the text's first "(" is closed by its last ")". Testing only the
// two end characters would strip (a+b)*(c+d) into a+b)*(c+d.
bool EnclosedInPair(std::string_view text) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            if (--depth == 0) return i == text.size() - 1;
        }
    }
    return false;
}

// Position of the first c outside parentheses, at or after from.
std::size_t FindAtTopLevel(std::string_view text, char c, std::size_t from = 0) {
    int depth = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            --depth;
        } else if (depth == 0 && ch == c) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Position of the first "&&" or "||" outside parentheses.
std::size_t FindLogicalOperator(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            --depth;
        } else if (depth == 0 && (ch == '&' || ch == '|') && text[i + 1] == ch) {
            return i;
        }
    }
    return std::string_view::npos;
}

enum class Comparison { None, Equal, NotEqual, Greater, GreaterEqual, Less, LessEqual };

// The first comparison outside parentheses; a lone "=" or "!" starts none.
Comparison FindComparison(std::string_view text, std::size_t& pos, std::size_t& length) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const bool nextIsEqual = i + 1 < text.size() && text[i + 1] == '=';
        if (ch == '(') {
            ++depth;
            continue;
        }
        if (ch == ')') {
            --depth;
            continue;
        }
        if (depth != 0) continue;
        pos = i;
        length = nextIsEqual ? 2 : 1;
        if (ch == '=' && nextIsEqual) return Comparison::Equal;
        if (ch == '!' && nextIsEqual) return Comparison::NotEqual;
        if (ch == '>') return nextIsEqual ? Comparison::GreaterEqual : Comparison::Greater;
        if (ch == '<') return nextIsEqual ? Comparison::LessEqual : Comparison::Less;
    }
    return Comparison::None;
}

inline bool ComparisonHolds(Comparison op, double a, double b) {
    switch (op) {
        case Comparison::Equal: return std::fabs(a - b) < EPS;
        case Comparison::NotEqual: return std::fabs(a - b) > EPS;
        case Comparison::Greater: return a > b + EPS;
        case Comparison::GreaterEqual: return a > b - EPS;
        case Comparison::Less: return a < b - EPS;
        case Comparison::LessEqual: return a < b + EPS;
        case Comparison::None: break;
    }
    return false;
}

// A number operand that passed IsNumber: "", "." and "5." read as usual.
// A value beyond the range of a double is no number we can compute with.
bool ReadNumber(std::string_view text, double& value) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (!ReadNumber(text.substr(1), value)) return false;
        if (text.front() == '-') value = -value;
        return true;
    }
    if (text.empty() || text == ".") {
        value = 0.0;
        return true;
    }
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow has a non-zero digit before the point.
        const std::string_view whole = text.substr(0, text.find('.'));
        if (whole.find_first_not_of('0') != std::string_view::npos) return false;
        value = 0.0;
        return true;
    }
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = v;
    return true;
}

bool ApplyFunction(std::string_view name, double x, double& value, std::string& errorText) {
    if (name.size() == 3) {
        if (name == "cos") return value = std::cos(x), true;
        if (name == "sin") return value = std::sin(x), true;
        if (name == "tan") return value = std::tan(x), true;
        if (name == "log") return value = std::log(x), true;
        if (name == "exp") return value = std::exp(x), true;
        if (name == "abs") return value = std::fabs(x), true;
        if (name == "inv") return value = (x == 0.0 ? 1.0 : 0.0), true;
    } else if (name.size() == 4) {
        if (name == "asin") return value = std::asin(x), true;
        if (name == "atan") return value = std::atan(x), true;
        if (name == "ceil") return value = std::ceil(x), true;
        if (name == "sqrt") {
            // Rounding leaves zero a hair below 0; only a true negative is an error.
            if (x < -EPS) {
                errorText = kFormulaSqrtNegative;
                return false;
            }
            value = x > 0.0 ? std::sqrt(x) : 0.0;
            return true;
        }
    } else if (name.size() == 5) {
        if (name == "floor") return value = std::floor(x), true;
    }
    return false;
}

void AppendIndex(std::string& text, int index) {
    char buf[16];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, index);
    text += '$';
    text.append(buf, end);
}

// A table value as it replaces the select_from_table call: seven decimals; a
// negative value in parentheses, so that 2*select_from_table(...) stays valid.
std::string FormatTableValue(double value) {
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 7);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("nan");
    if (value < 0.0) text = "(" + text + ")";
    return text;
}

// Operands in text order, folded as they come: a run joined by ^ (left to
// right), then * and / over those runs, then + and -. A division by zero is
// remembered rather than reported, so that every operand is evaluated first
// and its own error comes first.
class ArithmeticFold {
public:
    explicit ArithmeticFold(bool negative) : negative_(negative) {}

    // The next operand and the operator before it (0 for the first).
    void Add(char op, double value) {
        if (op == 0) {
            power_ = negative_ ? -value : value;
        } else if (op == '^') {
            power_ = std::pow(power_, value);
        } else {
            ClosePower();
            if (op == '+' || op == '-') {
                CloseProduct();
                sumOp_ = op;
                productOp_ = 0;
            } else {
                productOp_ = op;
            }
            power_ = value;
        }
    }
    // The value, into `result`; false (and `result` untouched) after a
    // division by zero.
    bool Finish(double& result) {
        ClosePower();
        CloseProduct();
        if (divisionByZero_) return false;
        result = sum_;
        return true;
    }

private:
    void ClosePower() {
        if (productOp_ == 0) {
            product_ = power_;
        } else if (productOp_ == '*') {
            product_ *= power_;
        } else if (std::fabs(power_) < EPS) {
            divisionByZero_ = true;
        } else {
            product_ /= power_;
        }
    }
    void CloseProduct() {
        if (sumOp_ == 0)
            sum_ = product_;
        else if (sumOp_ == '+')
            sum_ += product_;
        else
            sum_ -= product_;
    }

    bool negative_;
    double sum_ = 0.0;
    char sumOp_ = 0;  // 0 until the first term is complete
    double product_ = 0.0;
    char productOp_ = 0;
    double power_ = 0.0;
    bool divisionByZero_ = false;
};

}  // namespace

// --- parsed formulas ---
//
// A parsed formula keeps what the evaluator above finds in the text: the
// pieces of each layer and where its errors stand. Every node is evaluated
// where the text evaluator makes a nested EvaluateFormula call, with the same
// depth count, so that values, error texts and the order in which variables
// are asked for stay those of the text.

struct ParsedOperand {
    enum class Kind : std::uint8_t { Fail, Number, Group, Function, Variable };
    Kind kind = Kind::Fail;
    int index = 0;       // the group of Group and Function
    double value = 0.0;  // Number
    std::string name;    // the function or the variable
    // Variable: the name's number, the same for the same name in every
    // formula (KnownAnswers keeps answers by it).
    std::uint32_t number = 0;
};

struct ParsedFormula::Node {
    enum class Kind : std::uint8_t { Ternary, Logical, Comparison, Arithmetic };
    Kind kind = Kind::Arithmetic;
    // Logical layer: enclosing pairs stripped before the node's own text.
    int pairs = 0;
    bool hasElse = false;
    char logicalOp = 0;
    Comparison comparison = Comparison::None;
    // Ternary: condition, then [, else]; Logical: both sides (logical);
    // Comparison: both sides (arithmetic).
    std::vector<Node> parts;
    // Arithmetic layer.
    bool syntaxError = false;
    std::vector<Node> groups;   // evaluated in order before the operands
    bool brokenGroups = false;  // unbalanced: fails after the groups above
    bool empty = false;         // no operand: the result stays
    bool lone = false;          // one operand and no group: its value, signed
    bool negative = false;
    std::vector<ParsedOperand> operands;
    std::string ops;  // ops[k] stands between operands k and k + 1
};

namespace {

using Node = ParsedFormula::Node;

// Parsing goes no deeper than an evaluation may: a text nested deeper is
// evaluated as text and fails there as it always did.
constexpr int kMaxParseDepth = kMaxFormulaDepth + 2;

// The number of a variable's name: given on the name's first parse, from 1.
std::uint32_t VariableNumber(std::string_view name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::uint32_t> numbers;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto [it, added] = numbers.try_emplace(std::string(name), static_cast<std::uint32_t>(numbers.size() + 1));
    return it->second;
}

ParsedOperand ParseOperand(std::string_view operand, int groupCount) {
    ParsedOperand out;
    const std::size_t dollar = operand.find('$');
    if (dollar != std::string_view::npos) {
        const std::string_view digits = operand.substr(dollar + 1);
        int index = -1;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (ec != std::errc() || end != digits.data() + digits.size() || index < 0 || index >= groupCount) return out;
        out.index = index;
        if (dollar == 0) {
            out.kind = ParsedOperand::Kind::Group;
        } else {
            out.kind = ParsedOperand::Kind::Function;
            out.name = operand.substr(0, dollar);
        }
        return out;
    }
    if (PARAMETERS::IsNumber(operand)) {
        if (ReadNumber(operand, out.value)) out.kind = ParsedOperand::Kind::Number;
        return out;
    }
    out.kind = ParsedOperand::Kind::Variable;
    out.name = operand;
    out.number = VariableNumber(operand);
    return out;
}

bool ParseArithmetic(std::string_view text, Node& node, int depth);

bool ParseLogical(std::string_view text, Node& node, int depth) {
    if (depth > kMaxParseDepth) return false;
    text = TrimBlanks(text);
    while (EnclosedInPair(text)) {
        if (++node.pairs > kMaxParseDepth) return false;
        text = TrimBlanks(text.substr(1, text.size() - 2));
    }
    if (const std::size_t question = FindAtTopLevel(text, '?'); question != std::string_view::npos) {
        const std::size_t colon = FindAtTopLevel(text, ':', question + 1);
        node.kind = Node::Kind::Ternary;
        node.hasElse = colon != std::string_view::npos;
        node.parts.resize(node.hasElse ? 3 : 2);
        const std::string_view thenPart =
            node.hasElse ? text.substr(question + 1, colon - question - 1) : text.substr(question + 1);
        return ParseLogical(text.substr(0, question), node.parts[0], depth + 1) &&
               ParseLogical(thenPart, node.parts[1], depth + 1) &&
               (!node.hasElse || ParseLogical(text.substr(colon + 1), node.parts[2], depth + 1));
    }
    if (const std::size_t op = FindLogicalOperator(text); op != std::string_view::npos) {
        node.kind = Node::Kind::Logical;
        node.logicalOp = text[op];
        node.parts.resize(2);
        return ParseLogical(text.substr(0, op), node.parts[0], depth + 1) &&
               ParseLogical(text.substr(op + 2), node.parts[1], depth + 1);
    }
    std::size_t pos = 0;
    std::size_t length = 0;
    if (const Comparison op = FindComparison(text, pos, length); op != Comparison::None) {
        node.kind = Node::Kind::Comparison;
        node.comparison = op;
        node.parts.resize(2);
        return ParseArithmetic(text.substr(0, pos), node.parts[0], depth + 1) &&
               ParseArithmetic(text.substr(pos + length), node.parts[1], depth + 1);
    }
    return ParseArithmetic(text, node, depth);
}

bool ParseArithmetic(std::string_view text, Node& node, int depth) {
    if (depth > kMaxParseDepth) return false;
    node.kind = Node::Kind::Arithmetic;
    std::string normalized;
    if (!PARAMETERS::NormalizeSigns(text, normalized)) {
        node.syntaxError = true;
        return true;
    }
    std::string substituted;
    std::string_view work = normalized;
    if (normalized.find_first_of("()") != std::string::npos) {
        substituted.reserve(normalized.size());
        int open = 0;
        std::size_t start = 0;
        std::size_t i = 0;
        for (; i < normalized.size() && static_cast<int>(node.groups.size()) < kMaxFormulaGroups; ++i) {
            const char c = normalized[i];
            if (c == '(') {
                if (open == 0) start = i;
                ++open;
            } else if (c == ')') {
                if (open == 0) {
                    node.brokenGroups = true;
                    return true;
                }
                if (--open == 0) {
                    node.groups.emplace_back();
                    const std::string_view inner = std::string_view(normalized).substr(start + 1, i - start - 1);
                    if (!ParseArithmetic(inner, node.groups.back(), depth + 1)) return false;
                    AppendIndex(substituted, static_cast<int>(node.groups.size()) - 1);
                }
            } else if (open == 0) {
                substituted += c;
            }
        }
        if (i < normalized.size()) {
            substituted.append(normalized, i, std::string::npos);
        } else if (open != 0) {
            node.brokenGroups = true;
            return true;
        }
        work = substituted;
    }
    if (work.empty()) {
        node.empty = true;
        return true;
    }
    std::size_t pos = 0;
    if (work.front() == '-' || work.front() == '+') {
        node.negative = work.front() == '-';
        pos = 1;
    }
    const int groupCount = static_cast<int>(node.groups.size());
    while (true) {
        std::size_t next = pos;
        while (next < work.size() && !IsOperator(work[next])) ++next;
        node.operands.push_back(ParseOperand(work.substr(pos, next - pos), groupCount));
        if (next >= work.size()) break;
        node.ops += work[next];
        pos = next + 1;
    }
    node.lone = node.groups.empty() && node.operands.size() == 1;
    return true;
}

bool EvaluateParsedLogical(PARAMETERS& p, const Node& node, double& result);
bool EvaluateParsedArithmetic(PARAMETERS& p, const Node& node, double& result);
bool EvaluateParsedOperand(PARAMETERS& p, const ParsedOperand& operand, const double* groups, double& value);

// A lone operand: what the fold would give back, with the sign.
bool EvaluateLone(PARAMETERS& p, const Node& node, double& result) {
    double value = 0.0;
    if (!EvaluateParsedOperand(p, node.operands.front(), nullptr, value)) return false;
    result = node.negative ? -value : value;
    return true;
}

// Stands where the text evaluator calls EvaluateFormula. A lone operand
// without enclosing pairs, on either layer, is its value at once.
bool EvaluateNode(PARAMETERS& p, const Node& node, double& result, bool logical) {
    DepthGuard depth;
    if (depth.Refuses(p.errorText)) return false;
    if (node.lone && node.pairs == 0) return EvaluateLone(p, node, result);
    return logical ? EvaluateParsedLogical(p, node, result) : EvaluateParsedArithmetic(p, node, result);
}

// EvaluateNode of a formula that is one operand, as most of a template's
// fields are: a number or a variable is read here, without the calls.
// A provider's known answer (KnownAnswers) stands for its GetParameter.
inline bool EvaluateLoneRoot(PARAMETERS& p, const Node& node, double& result, KnownAnswers* answers) {
    DepthGuard depth;
    if (depth.Refuses(p.errorText)) return false;
    const ParsedOperand& operand = node.operands.front();
    double value = 0.0;
    if (operand.kind == ParsedOperand::Kind::Variable) {
        const double* variable = nullptr;
        if (answers == nullptr || !answers->Find(p, operand.number, operand.name, variable))
            variable = p.GetParameter(operand.name);
        if (variable == nullptr) return false;
        value = *variable;
    } else if (operand.kind == ParsedOperand::Kind::Number) {
        value = operand.value;
    } else {
        return EvaluateLone(p, node, result);
    }
    result = node.negative ? -value : value;
    return true;
}

// EvaluateNode of a lone operand, with the same count of nesting; small
// enough to stand in its callers without a call of its own.
inline bool EvaluateLonePart(PARAMETERS& p, const Node& node, double& result) {
    DepthGuard depth;
    if (depth.Refuses(p.errorText)) return false;
    return EvaluateLone(p, node, result);
}

// EvaluateNode of an arithmetic part (a side of a comparison, a group): a
// lone operand, as most of a template's are, is evaluated here.
inline bool EvaluateArithmeticPart(PARAMETERS& p, const Node& node, double& result) {
    return node.lone ? EvaluateLonePart(p, node, result) : EvaluateNode(p, node, result, false);
}

bool EvaluateParsedLogical(PARAMETERS& p, const Node& node, double& result) {
    // The text evaluator checks the depth before stripping each pair.
    if (node.pairs > 0 && node.pairs - 1 + g_formulaDepth >= kMaxFormulaDepth) {
        p.errorText = kFormulaTooDeep;
        return false;
    }
    double a = 0.0;
    double b = 0.0;
    switch (node.kind) {
        case Node::Kind::Ternary: {
            double c = 0.0;
            const bool conditionOk = EvaluateNode(p, node.parts[0], c, true);
            const bool thenOk = EvaluateNode(p, node.parts[1], a, true);
            if (!node.hasElse) {
                if (!conditionOk || !thenOk || c == 0.0) return false;
                result = a;
                return true;
            }
            const bool elseOk = EvaluateNode(p, node.parts[2], b, true);
            if (!conditionOk || !thenOk || !elseOk) return false;
            result = c != 0.0 ? a : b;
            return true;
        }
        case Node::Kind::Logical: {
            const bool leftOk = EvaluateNode(p, node.parts[0], a, true);
            const bool rightOk = EvaluateNode(p, node.parts[1], b, true);
            if (!leftOk || !rightOk) return false;
            if (node.logicalOp == '&')
                result = (a != 0.0 && b != 0.0) ? 1.0 : 0.0;
            else
                result = (a != 0.0 || b != 0.0) ? 1.0 : 0.0;
            return true;
        }
        case Node::Kind::Comparison: {
            const bool leftOk = EvaluateArithmeticPart(p, node.parts[0], a);
            const bool rightOk = EvaluateArithmeticPart(p, node.parts[1], b);
            if (!leftOk || !rightOk) return false;
            if (ComparisonHolds(node.comparison, a, b)) result = 1.0;
            return true;
        }
        case Node::Kind::Arithmetic: break;
    }
    return EvaluateParsedArithmetic(p, node, result);
}

bool EvaluateParsedOperand(PARAMETERS& p, const ParsedOperand& operand, const double* groups, double& value) {
    switch (operand.kind) {
        case ParsedOperand::Kind::Fail: return false;
        case ParsedOperand::Kind::Number: value = operand.value; return true;
        case ParsedOperand::Kind::Group: value = groups[operand.index]; return true;
        case ParsedOperand::Kind::Function:
            return ApplyFunction(operand.name, groups[operand.index], value, p.errorText);
        case ParsedOperand::Kind::Variable: break;
    }
    const double* variable = p.GetParameter(operand.name);
    if (!variable) return false;
    value = *variable;
    return true;
}

bool EvaluateGroupedArithmetic(PARAMETERS& p, const Node& node, double& result);

bool EvaluateParsedArithmetic(PARAMETERS& p, const Node& node, double& result) {
    if (node.lone) return EvaluateLone(p, node, result);
    return EvaluateGroupedArithmetic(p, node, result);
}

bool EvaluateGroupedArithmetic(PARAMETERS& p, const Node& node, double& result) {
    if (node.syntaxError) {
        p.errorText = kFormulaSyntaxError;
        return false;
    }
    double groups[kMaxFormulaGroups];
    for (std::size_t k = 0; k < node.groups.size(); ++k) {
        double value = 0.0;
        if (!EvaluateArithmeticPart(p, node.groups[k], value)) return false;
        groups[k] = value;
    }
    if (node.brokenGroups) return false;
    if (node.empty) return true;

    ArithmeticFold fold(node.negative);
    for (std::size_t k = 0; k < node.operands.size(); ++k) {
        double value = 0.0;
        if (!EvaluateParsedOperand(p, node.operands[k], groups, value)) return false;
        fold.Add(k == 0 ? 0 : node.ops[k - 1], value);
    }
    if (!fold.Finish(result)) {
        p.errorText = kFormulaDivisionByZero;
        return false;
    }
    return true;
}

}  // namespace

// --- programs ---
//
// A condition's tree as steps in the order the walk above reaches its nodes:
// each step leaves its node's outcome on a stack and a node takes those of
// its parts. A lone operand, a comparison of two, and a logical pair of
// those are one step each. The walk evaluates every part of a condition node
// whatever the others gave, and a failed part fails every node above it, so
// the steps ask the providers for the same names in the same order and give
// the same answer. A part they do not lay out (arithmetic with groups or
// operators, pairs to strip) is walked as a tree from its step. Every call
// out of the loop sees the nesting count the walk would have; where the walk
// could stop on that count, the tree is walked instead.

struct ParsedFormula::Program {
    // A lone operand as EvaluateLone reads it.
    struct Leaf {
        enum class Kind : std::uint8_t { Fail, Number, Variable };
        Kind kind = Kind::Fail;
        bool negative = false;
        double value = 0.0;                 // Number
        const std::string* name = nullptr;  // Variable
        std::uint32_t number = 0;           // Variable: its name's number
    };
    // A lone operand, or a comparison of two, evaluated in place.
    struct Simple {
        Comparison comparison = Comparison::None;  // None: the first leaf alone
        int depth = 0;                             // the walk's nesting at the leaves
        // The shapes most of a template's conditions are made of: a lone
        // variable ("_THREAD") and a variable against a number ("_F>0.0005",
        // the number with its sign kept here), read without the leaves' kinds.
        enum class Shape : std::uint8_t { Other, Variable, VariableAgainstNumber };
        Shape shape = Shape::Other;
        double number = 0.0;
        Leaf leaves[2];
    };
    // Simple: one simple part; Chain: simple parts joined by one logical
    // operator (a && b, a || b || c); Tree: a node walked as a tree; the
    // rest take their parts' outcomes.
    enum class Op : std::uint8_t { Simple, Chain, Tree, CompareParts, Logical, Ternary };
    // The most simple parts one chain takes.
    static constexpr std::uint8_t kMaxChain = 4;
    struct Step {
        Op op = Op::Simple;
        bool logical = false;    // Tree: the layer the node is evaluated on
        bool hasElse = false;    // Ternary
        char logicalOp = 0;      // Chain, Logical
        std::uint8_t count = 0;  // Chain: the parts
        Comparison comparison = Comparison::None;
        int depth = 0;  // Tree: the walk's nesting at the node
        Simple parts[kMaxChain];
        const Node* node = nullptr;  // Tree
    };
    std::vector<Step> steps;
    // The deepest nesting at the start at which no laid-out node reaches the limit.
    int maxBase = kMaxFormulaDepth;
};

namespace {

using Program = ParsedFormula::Program;

// A longer program is walked as its tree; the outcomes' stack is this deep.
constexpr std::size_t kMaxProgramSteps = 64;

bool IsCondition(const Node& node) {
    return node.pairs == 0 && (node.kind == Node::Kind::Ternary || node.kind == Node::Kind::Logical ||
                               node.kind == Node::Kind::Comparison);
}

void AddTree(Program& program, const Node& node, bool logical, int depth) {
    Program::Step step;
    step.op = Program::Op::Tree;
    step.node = &node;
    step.logical = logical;
    step.depth = depth;
    program.steps.push_back(step);
}

// The lone operand of the node as a leaf; false for one that reads groups
// (none does: a lone node has no group).
bool MakeLeaf(const Node& node, Program::Leaf& leaf) {
    const ParsedOperand& operand = node.operands.front();
    leaf.negative = node.negative;
    switch (operand.kind) {
        case ParsedOperand::Kind::Fail: leaf.kind = Program::Leaf::Kind::Fail; return true;
        case ParsedOperand::Kind::Number:
            leaf.kind = Program::Leaf::Kind::Number;
            leaf.value = operand.value;
            return true;
        case ParsedOperand::Kind::Variable:
            leaf.kind = Program::Leaf::Kind::Variable;
            leaf.name = &operand.name;
            leaf.number = operand.number;
            return true;
        case ParsedOperand::Kind::Group:
        case ParsedOperand::Kind::Function: break;
    }
    return false;
}

void Limit(Program& program, int depth) { program.maxBase = std::min(program.maxBase, kMaxFormulaDepth - depth); }

// EvaluateLone of the node at `depth` as a simple part, when its operand is a leaf.
bool MakeLone(Program& program, const Node& node, int depth, Program::Simple& simple) {
    if (!MakeLeaf(node, simple.leaves[0])) return false;
    if (simple.leaves[0].kind == Program::Leaf::Kind::Variable) simple.shape = Program::Simple::Shape::Variable;
    simple.depth = depth;
    Limit(program, depth);
    return true;
}

// EvaluateNode(node, true) at `depth` as a simple part, when it is one: a
// lone operand, or a comparison of two (its sides one level deeper).
bool MakeSimple(Program& program, const Node& node, int depth, Program::Simple& simple) {
    if (node.lone && node.pairs == 0) return MakeLone(program, node, depth, simple);
    if (node.pairs != 0 || node.kind != Node::Kind::Comparison) return false;
    const Node& left = node.parts[0];
    const Node& right = node.parts[1];
    if (!left.lone || !right.lone || !MakeLeaf(left, simple.leaves[0]) || !MakeLeaf(right, simple.leaves[1]))
        return false;
    simple.comparison = node.comparison;
    simple.depth = depth + 1;  // EvaluateArithmeticPart of each side
    const Program::Leaf& number = simple.leaves[1];
    if (simple.leaves[0].kind == Program::Leaf::Kind::Variable && number.kind == Program::Leaf::Kind::Number) {
        simple.shape = Program::Simple::Shape::VariableAgainstNumber;
        simple.number = number.negative ? -number.value : number.value;
    }
    Limit(program, depth + 1);
    return true;
}

// The parts of a logical pair at `depth` and of the pairs of the same
// operator on its right (a && (b && c) as the walk reads a && b && c), when
// each is simple: in the walk's order, with the nesting each has there.
// And-ing (or or-ing) them from the left gives what the nested pairs give,
// and a failed part fails the chain as it fails the pairs.
bool MakeChain(Program& program, const Node& node, int depth, Program::Step& step) {
    const Node& right = node.parts[1];
    if (step.count == Program::kMaxChain || !MakeSimple(program, node.parts[0], depth + 1, step.parts[step.count]))
        return false;
    ++step.count;
    if (right.kind == Node::Kind::Logical && right.pairs == 0 && right.logicalOp == node.logicalOp) {
        Limit(program, depth + 1);  // the walk's EvaluateNode of the inner pair
        return MakeChain(program, right, depth + 1, step);
    }
    if (step.count == Program::kMaxChain || !MakeSimple(program, right, depth + 1, step.parts[step.count]))
        return false;
    ++step.count;
    return true;
}

// EvaluateLone of the node, made at `depth`.
void AddLone(Program& program, const Node& node, int depth) {
    Program::Step step;
    step.op = Program::Op::Simple;
    if (!MakeLone(program, node, depth, step.parts[0])) return AddTree(program, node, false, depth);
    program.steps.push_back(step);
}

// EvaluateNode(node, logical) as the walk makes it at `depth`.
void AddNode(Program& program, const Node& node, bool logical, int depth) {
    if (node.lone && node.pairs == 0) return AddLone(program, node, depth);
    if (!logical || !IsCondition(node)) return AddTree(program, node, logical, depth);
    Limit(program, depth);
    Program::Step step;
    step.depth = depth;
    step.comparison = node.comparison;
    step.logicalOp = node.logicalOp;
    step.hasElse = node.hasElse;
    if (node.kind == Node::Kind::Logical && MakeChain(program, node, depth, step)) {
        step.op = Program::Op::Chain;
        program.steps.push_back(step);
        return;
    }
    step.count = 0;
    for (Program::Simple& part : step.parts) part = Program::Simple();
    if (node.kind == Node::Kind::Comparison) {
        if (MakeSimple(program, node, depth, step.parts[0])) {
            step.op = Program::Op::Simple;
            program.steps.push_back(step);
            return;
        }
        // EvaluateArithmeticPart of each side.
        for (const Node& side : node.parts) {
            if (side.lone)
                AddLone(program, side, depth + 1);
            else
                AddTree(program, side, false, depth + 1);
        }
        step.op = Program::Op::CompareParts;
    } else {
        for (const Node& part : node.parts) AddNode(program, part, true, depth + 1);
        step.op = node.kind == Node::Kind::Ternary ? Program::Op::Ternary : Program::Op::Logical;
    }
    program.steps.push_back(step);
}

std::shared_ptr<const Program> MakeProgram(const Node& root) {
    if (!IsCondition(root)) return nullptr;
    auto program = std::make_shared<Program>();
    AddNode(*program, root, true, 1);  // CalcFormula's EvaluateNode
    if (program->steps.size() > kMaxProgramSteps) return nullptr;
    return program;
}

// Sets the nesting count for each call out of a program, and puts back
// the count at its start when the program ends, however it ends.
class ProgramDepth {
public:
    ProgramDepth() : base_(g_formulaDepth) {}
    ~ProgramDepth() { g_formulaDepth = base_; }
    ProgramDepth(const ProgramDepth&) = delete;
    ProgramDepth& operator=(const ProgramDepth&) = delete;
    void At(int depth) const { g_formulaDepth = base_ + depth; }
    void Back() const { g_formulaDepth = base_; }

private:
    int base_;
};

// Left without initialisers, so that the stack of them costs nothing to make.
struct Outcome {
    double value;
    bool ok;
};

// EvaluateLone of a variable's leaf at `depth`: false, the value untouched, when it has none.
[[gnu::always_inline]] inline bool VariableValue(PARAMETERS& p, const Program::Leaf& leaf, const ProgramDepth& depth,
                                                 int at, double& value) {
    depth.At(at);
    const double* variable = p.GetParameter(*leaf.name);
    depth.Back();
    if (variable == nullptr) return false;
    value = leaf.negative ? -*variable : *variable;
    return true;
}

// The same of any leaf.
inline bool LeafValue(PARAMETERS& p, const Program::Leaf& leaf, const ProgramDepth& depth, int at, double& value) {
    if (leaf.kind == Program::Leaf::Kind::Number) {
        value = leaf.negative ? -leaf.value : leaf.value;
        return true;
    }
    if (leaf.kind != Program::Leaf::Kind::Variable) return false;
    return VariableValue(p, leaf, depth, at, value);
}

[[gnu::always_inline]] inline Outcome SimpleValue(PARAMETERS& p, const Program::Simple& simple,
                                                  const ProgramDepth& depth) {
    Outcome out{0.0, true};
    if (simple.shape == Program::Simple::Shape::VariableAgainstNumber) {
        // What the leaves below give: the number is always there.
        double a = 0.0;
        out.ok = VariableValue(p, simple.leaves[0], depth, simple.depth, a);
        out.value = out.ok && ComparisonHolds(simple.comparison, a, simple.number) ? 1.0 : 0.0;
        return out;
    }
    if (simple.shape == Program::Simple::Shape::Variable) {
        out.ok = VariableValue(p, simple.leaves[0], depth, simple.depth, out.value);
        return out;
    }
    if (simple.comparison == Comparison::None) {
        out.ok = LeafValue(p, simple.leaves[0], depth, simple.depth, out.value);
        return out;
    }
    double a = 0.0;
    double b = 0.0;
    const bool leftOk = LeafValue(p, simple.leaves[0], depth, simple.depth, a);
    const bool rightOk = LeafValue(p, simple.leaves[1], depth, simple.depth, b);
    out.ok = leftOk && rightOk;
    out.value = out.ok && ComparisonHolds(simple.comparison, a, b) ? 1.0 : 0.0;
    return out;
}

inline Outcome LogicalValue(char op, const Outcome& a, const Outcome& b) {
    Outcome out{0.0, a.ok && b.ok};
    if (op == '&')
        out.value = (a.value != 0.0 && b.value != 0.0) ? 1.0 : 0.0;
    else
        out.value = (a.value != 0.0 || b.value != 0.0) ? 1.0 : 0.0;
    return out;
}

// What a condition node makes of its parts' outcomes, popped from `top`.
Outcome Combine(const Program::Step& step, const Outcome* stack, std::size_t& top) {
    if (step.op == Program::Op::CompareParts || step.op == Program::Op::Logical) {
        const Outcome& a = stack[top - 2];
        const Outcome& b = stack[top - 1];
        top -= 2;
        if (step.op == Program::Op::Logical) return LogicalValue(step.logicalOp, a, b);
        Outcome out{0.0, a.ok && b.ok};
        out.value = out.ok && ComparisonHolds(step.comparison, a.value, b.value) ? 1.0 : 0.0;
        return out;
    }
    // Ternary
    Outcome out{0.0, true};
    const std::size_t parts = step.hasElse ? 3 : 2;
    const Outcome& c = stack[top - parts];
    const Outcome& a = stack[top - parts + 1];
    top -= parts;
    if (!step.hasElse) {
        out.ok = c.ok && a.ok && c.value != 0.0;
        out.value = a.value;
        return out;
    }
    const Outcome& b = stack[top + 2];
    out.ok = c.ok && a.ok && b.ok;
    out.value = c.value != 0.0 ? a.value : b.value;
    return out;
}

// A chain of parts under one logical operator (two or more), left to right.
// Every part is asked, whatever the ones before gave, as the pairs it stands
// for ask theirs: the chain fails when any part fails, and holds when every
// part holds (&&) or any does (||).
[[gnu::always_inline]] inline Outcome ChainValue(PARAMETERS& p, const Program::Step& step, const ProgramDepth& depth) {
    bool ok = true;
    std::uint8_t holding = 0;
    for (const Program::Simple& part : std::span(step.parts, step.count)) {
        const Outcome out = SimpleValue(p, part, depth);
        ok = ok && out.ok;
        if (out.value != 0.0) ++holding;
    }
    const bool holds = step.logicalOp == '&' ? holding == step.count : holding != 0;
    return Outcome{holds ? 1.0 : 0.0, ok};
}

// What a part that reads one variable, alone or against a number, gives
// for the variable's known answer (null: the provider knows it has none).
[[gnu::always_inline]] inline Outcome AnsweredValue(const Program::Simple& simple, const double* answer) {
    if (answer == nullptr) return Outcome{0.0, false};
    const double value = simple.leaves[0].negative ? -*answer : *answer;
    if (simple.shape == Program::Simple::Shape::Variable) return Outcome{value, true};
    return Outcome{ComparisonHolds(simple.comparison, value, simple.number) ? 1.0 : 0.0, true};
}

// SimpleValue of a part that reads one variable, alone or against a
// number, when the provider knows the answer (asked where SimpleValue
// would ask, as the provider may ask down its chain the first time).
inline Outcome KnownSimpleValue(PARAMETERS& p, const Program::Simple& simple, const ProgramDepth& depth,
                                KnownAnswers& answers) {
    if (simple.shape == Program::Simple::Shape::Other) return SimpleValue(p, simple, depth);
    const Program::Leaf& leaf = simple.leaves[0];
    const double* answer = nullptr;
    depth.At(simple.depth);
    const bool known = answers.Find(p, leaf.number, *leaf.name, answer);
    depth.Back();
    if (!known) return SimpleValue(p, simple, depth);
    return AnsweredValue(simple, answer);
}

// A program that is one chain, as most of a template's conditions are: the
// walk below without its stack, the chain's value (never a comparison's,
// which could leave the result) the result.
bool RunChain(PARAMETERS& p, const Program::Step& step, double& result) {
    const ProgramDepth depth;
    const Outcome out = ChainValue(p, step, depth);
    if (!out.ok) return false;
    result = out.value;
    return true;
}

// Whether every part of an && chain from `from` on holds, asking no part
// after the first that fails or gives zero: the chain cannot hold once one
// does not.
bool AllPartsHold(PARAMETERS& p, const Program::Step& step, std::size_t from, KnownAnswers* answers) {
    const ProgramDepth depth;
    for (const Program::Simple& part : std::span(step.parts, step.count).subspan(from)) {
        const Outcome out =
            answers != nullptr ? KnownSimpleValue(p, part, depth, *answers) : SimpleValue(p, part, depth);
        if (!out.ok || out.value == 0.0) return false;
    }
    return true;
}

// The leading parts of an && chain that read one variable whose answer is
// kept already, alone or against a number: they ask nothing of a provider.
// Gives how many of them were read, stopping after one that fails or gives
// zero (`holds` false then).
std::size_t KeptPartsHold(const Program::Step& step, const KnownAnswers& answers, bool& holds) {
    holds = true;
    std::size_t read = 0;
    for (const Program::Simple& part : std::span(step.parts, step.count)) {
        const double* answer = nullptr;
        if (part.shape == Program::Simple::Shape::Other || !answers.Kept(part.leaves[0].number, answer)) break;
        ++read;
        const Outcome out = AnsweredValue(part, answer);
        if (!out.ok || out.value == 0.0) return holds = false, read;
    }
    return read;
}

bool RunProgram(PARAMETERS& p, const Program& program, double& result) {
    Outcome stack[kMaxProgramSteps];
    std::size_t top = 0;
    const ProgramDepth depth;
    for (const Program::Step& step : program.steps) {
        Outcome out;
        switch (step.op) {
            case Program::Op::Simple: out = SimpleValue(p, step.parts[0], depth); break;
            case Program::Op::Chain: out = ChainValue(p, step, depth); break;
            case Program::Op::Tree:
                depth.At(step.depth - 1);  // the node's EvaluateNode counts itself
                out.value = 0.0;
                out.ok = EvaluateNode(p, *step.node, out.value, step.logical);
                depth.Back();
                break;
            default: out = Combine(step, stack, top); break;
        }
        stack[top++] = out;
    }
    const Outcome& root = stack[0];
    if (!root.ok) return false;
    // A comparison that does not hold leaves the result as preset.
    const Program::Step& last = program.steps.back();
    const bool comparison = last.op == Program::Op::CompareParts ||
                            (last.op == Program::Op::Simple && last.parts[0].comparison != Comparison::None);
    if (!comparison || root.value != 0.0) result = root.value;
    return true;
}

}  // namespace

ParsedFormula::ParsedFormula(std::string_view text) : text_(text) {
    if (text.find(kTableFunction) != std::string_view::npos) return;  // its value is looked up on every call
    auto root = std::make_shared<Node>();
    if (!ParseLogical(text_, *root, 1)) return;
    program_ = MakeProgram(*root);
    if (program_ && program_->steps.size() == 1 && program_->steps.front().op == Program::Op::Chain &&
        program_->steps.front().logicalOp == '&')
        andChain_ = program_.get();
    if (!program_ && root->lone && root->pairs == 0 && root->operands.front().kind == ParsedOperand::Kind::Variable)
        loneVariable_ = &root->operands.front();
    root_ = std::move(root);
}

bool PARAMETERS::FormulaStack::Holds(std::string_view text) const {
    if (size_ == 0) return false;
    return outermost_ == text || std::find(inner_.begin(), inner_.end(), text) != inner_.end();
}

inline void PARAMETERS::FormulaStack::Push(std::string_view text) {
    if (size_ == 0)
        outermost_ = text;
    else
        inner_.push_back(text);
    ++size_;
}

inline void PARAMETERS::FormulaStack::Cut(std::size_t size) {
    if (size >= size_) return;
    size_ = size;
    // Nearly always the outermost entry alone goes, with none above it.
    if (!inner_.empty()) inner_.resize(size_ > 0 ? size_ - 1 : 0);
}

// Keeps one formula on its provider's stack for the time of one CalcFormula.
// A reset starts a new stack. A formula already on the stack depends on
// itself: it is not put on again, and the entry is not open.
class FormulaStackEntry {
public:
    [[gnu::always_inline]] FormulaStackEntry(PARAMETERS& provider, std::string_view text, bool reset)
        : stack_(provider.formulaStack) {
        if (reset) stack_.Cut(0);
        index_ = stack_.Size();
        if (!reset && Cyclic(text)) return;
        stack_.Push(text);
        open_ = true;
    }
    bool Open() const { return open_; }
    ~FormulaStackEntry() { stack_.Cut(index_); }
    FormulaStackEntry(const FormulaStackEntry&) = delete;
    FormulaStackEntry& operator=(const FormulaStackEntry&) = delete;

private:
    // Whether the text is under evaluation already: a cycle, told in FormulaErrorText.
    bool Cyclic(std::string_view text) const {
        if (!stack_.Holds(text)) return false;
        FormulaErrorText = kFormulaCyclicDependency;
        return true;
    }

    PARAMETERS::FormulaStack& stack_;
    std::size_t index_ = 0;
    bool open_ = false;
};

const double* PARAMETERS::GetParameter(std::string_view) { return nullptr; }

const std::string* PARAMETERS::GetStringParameter(std::string_view) { return nullptr; }

bool PARAMETERS::CalcFormula(double& result, std::string_view formula, bool reset) {
    std::string substituted;
    std::string_view text = formula;
    const std::size_t name = formula.find(kTableFunction);
    if (name != std::string_view::npos) {
        const std::size_t open = formula.find('(', name + kTableFunction.size());
        const std::size_t close = formula.find(')', name + kTableFunction.size());
        PostLinks* links = GetPostLinks();
        double value = 0.0;
        if (links && open != std::string_view::npos && close != std::string_view::npos && close > open + 1 &&
            links->SelectFromTable(value, formula.substr(open + 1, close - open - 1), reset, *this)) {
            substituted.reserve(formula.size() + 16);
            substituted.append(formula.substr(0, name));
            substituted += FormatTableValue(value);
            substituted.append(formula.substr(close + 1));
            text = substituted;
        }
    }

    const FormulaStackEntry entry(*this, text, reset);
    if (!entry.Open()) return false;
    return EvaluateFormula(result, text, true);
}

bool PARAMETERS::CalcFormula(double& result, const ParsedFormula& formula, bool reset, KnownAnswers* answers) {
    if (answers != nullptr && reset && formula.loneVariable_ != nullptr && g_formulaDepth < kMaxFormulaDepth) {
        // EvaluateLoneRoot below, on a known answer: asked one level deeper,
        // and the stack left as a reset leaves it, empty.
        const ParsedOperand& variable = *formula.loneVariable_;
        const double* answer = nullptr;
        bool known = false;
        {
            const DepthGuard depth;
            known = answers->Find(*this, variable.number, variable.name, answer);
        }
        if (known) {
            formulaStack.Cut(0);
            if (answer == nullptr) return false;
            result = formula.root_->negative ? -*answer : *answer;
            return true;
        }
    }
    if (!formula.root_) return CalcFormula(result, std::string_view(formula.text_), reset);
    const std::string_view text = formula.text_;
    const FormulaStackEntry entry(*this, text, reset);
    if (!entry.Open()) return false;
    if (formula.program_ && g_formulaDepth <= formula.program_->maxBase) {
        // A program that is one chain, as most of a template's conditions
        // are, runs here: RunProgram's stack of outcomes is not needed.
        const Program& program = *formula.program_;
        if (program.steps.size() == 1 && program.steps.front().op == Program::Op::Chain)
            return RunChain(*this, program.steps.front(), result);
        return RunProgram(*this, program, result);
    }
    const Node& root = *formula.root_;
    if (root.lone && root.pairs == 0) return EvaluateLoneRoot(*this, root, result, answers);
    return EvaluateNode(*this, root, result, true);
}

bool PARAMETERS::HoldsCondition(const ParsedFormula& formula, bool sparing, KnownAnswers* answers) {
    std::size_t read = 0;
    if (answers != nullptr && sparing && formula.andChain_ && g_formulaDepth <= formula.andChain_->maxBase) {
        // The parts read from kept answers call no provider, so the formula
        // need not stand on the stack for them; a reset leaves it empty,
        // whatever the chain gives.
        formulaStack.Cut(0);
        const Program::Step& step = formula.andChain_->steps.front();
        bool holds = true;
        read = KeptPartsHold(step, *answers, holds);
        if (!holds || read == step.count) return holds;
    }
    return HoldsConditionFrom(formula, sparing, answers, read);
}

bool PARAMETERS::HoldsConditionFrom(const ParsedFormula& formula, bool sparing, KnownAnswers* answers,
                                    std::size_t read) {
    if (sparing && formula.andChain_ && g_formulaDepth <= formula.andChain_->maxBase) {
        const FormulaStackEntry entry(*this, formula.text_, true);
        return entry.Open() && AllPartsHold(*this, formula.andChain_->steps.front(), read, answers);
    }
    double value = 0.0;
    return CalcFormula(value, formula, true) && std::fabs(value) >= kConditionZero;
}

bool PARAMETERS::KnownAnswer(std::string_view, const double*&) { return false; }

bool PARAMETERS::EvaluateFormula(double& result, std::string_view text, bool logical) {
    DepthGuard depth;
    if (depth.Refuses(errorText)) return false;
    return logical ? EvaluateLogical(result, text) : EvaluateArithmetic(result, text);
}

bool PARAMETERS::EvaluateLogical(double& result, std::string_view text) {
    text = TrimBlanks(text);
    // Every enclosing pair goes, so ((a>1)) is a comparison like (a>1). Each
    // pair is one level of nesting and costs a scan of the text.
    for (int pairs = 0; EnclosedInPair(text); ++pairs) {
        if (pairs + g_formulaDepth >= kMaxFormulaDepth) {
            errorText = kFormulaTooDeep;
            return false;
        }
        text = TrimBlanks(text.substr(1, text.size() - 2));
    }

    if (const std::size_t question = FindAtTopLevel(text, '?'); question != std::string_view::npos) {
        // The parts are trimmed by their own evaluation, so "1?5:7" reads 5 and
        // 7 like "1 ? 5 : 7" does.
        const std::size_t colon = FindAtTopLevel(text, ':', question + 1);
        const std::string_view condition = text.substr(0, question);
        const std::string_view thenPart = colon == std::string_view::npos
                                              ? text.substr(question + 1)
                                              : text.substr(question + 1, colon - question - 1);
        double c = 0.0;
        double a = 0.0;
        double b = 0.0;
        // Every part is evaluated, so an error in either branch always shows.
        const bool conditionOk = EvaluateFormula(c, condition, true);
        const bool thenOk = EvaluateFormula(a, thenPart, true);
        if (colon == std::string_view::npos) {
            if (!conditionOk || !thenOk || c == 0.0) return false;
            result = a;
            return true;
        }
        const bool elseOk = EvaluateFormula(b, text.substr(colon + 1), true);
        if (!conditionOk || !thenOk || !elseOk) return false;
        result = c != 0.0 ? a : b;
        return true;
    }

    if (const std::size_t op = FindLogicalOperator(text); op != std::string_view::npos) {
        double a = 0.0;
        double b = 0.0;
        // Both sides always: a side's error must not depend on the other's value.
        const bool leftOk = EvaluateFormula(a, text.substr(0, op), true);
        const bool rightOk = EvaluateFormula(b, text.substr(op + 2), true);
        if (!leftOk || !rightOk) return false;
        if (text[op] == '&')
            result = (a != 0.0 && b != 0.0) ? 1.0 : 0.0;
        else
            result = (a != 0.0 || b != 0.0) ? 1.0 : 0.0;
        return true;
    }

    std::size_t pos = 0;
    std::size_t length = 0;
    if (const Comparison op = FindComparison(text, pos, length); op != Comparison::None) {
        double a = 0.0;
        double b = 0.0;
        const bool leftOk = EvaluateFormula(a, text.substr(0, pos), false);
        const bool rightOk = EvaluateFormula(b, text.substr(pos + length), false);
        if (!leftOk || !rightOk) return false;
        if (ComparisonHolds(op, a, b)) result = 1.0;
        return true;
    }

    return EvaluateArithmetic(result, text);
}

bool PARAMETERS::EvaluateArithmetic(double& result, std::string_view text) {
    std::string normalized;
    if (!NormalizeSigns(text, normalized)) {
        errorText = kFormulaSyntaxError;
        return false;
    }

    // Groups: each top-level (...) is evaluated and stands as "$index" in work.
    double groups[kMaxFormulaGroups];
    int groupCount = 0;
    std::string substituted;
    std::string_view work = normalized;
    if (normalized.find_first_of("()") != std::string::npos) {
        substituted.reserve(normalized.size());
        int depth = 0;
        std::size_t open = 0;
        std::size_t i = 0;
        for (; i < normalized.size() && groupCount < kMaxFormulaGroups; ++i) {
            const char c = normalized[i];
            if (c == '(') {
                if (depth == 0) open = i;
                ++depth;
            } else if (c == ')') {
                if (depth == 0) return false;
                if (--depth == 0) {
                    double value = 0.0;
                    if (!EvaluateFormula(value, std::string_view(normalized).substr(open + 1, i - open - 1), false))
                        return false;
                    groups[groupCount] = value;
                    AppendIndex(substituted, groupCount);
                    ++groupCount;
                }
            } else if (depth == 0) {
                substituted += c;
            }
        }
        if (i < normalized.size()) {
            // The group limit was reached: the rest stays as it stands.
            substituted.append(normalized, i, std::string::npos);
        } else if (depth != 0) {
            return false;
        }
        work = substituted;
    }
    if (work.empty()) return true;

    bool negative = false;
    std::size_t pos = 0;
    if (work.front() == '-' || work.front() == '+') {
        negative = work.front() == '-';
        pos = 1;
    }
    ArithmeticFold fold(negative);
    char op = 0;
    // Each turn consumes at least the operator after the operand.
    while (true) {
        std::size_t next = pos;
        while (next < work.size() && !IsOperator(work[next])) ++next;
        double value = 0.0;
        if (!EvaluateOperand(work.substr(pos, next - pos), groups, groupCount, value)) return false;
        fold.Add(op, value);
        if (next >= work.size()) break;
        op = work[next];
        pos = next + 1;
    }
    if (!fold.Finish(result)) {
        errorText = kFormulaDivisionByZero;
        return false;
    }
    return true;
}

bool PARAMETERS::EvaluateOperand(std::string_view operand, const double* groups, int groupCount, double& value) {
    const std::size_t dollar = operand.find('$');
    if (dollar != std::string_view::npos) {
        const std::string_view digits = operand.substr(dollar + 1);
        int index = -1;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (ec != std::errc() || end != digits.data() + digits.size() || index < 0 || index >= groupCount) return false;
        if (dollar == 0) {
            value = groups[index];
            return true;
        }
        return ApplyFunction(operand.substr(0, dollar), groups[index], value, errorText);
    }
    if (IsNumber(operand)) return ReadNumber(operand, value);
    const double* variable = GetParameter(operand);
    if (!variable) return false;
    value = *variable;
    return true;
}

bool PARAMETERS::NormalizeSigns(std::string_view text, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r')) ++i;
    out.reserve(text.size() - i);
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        if (c == '$') return false;
        if (c == '+' || c == '-') {
            // A run of signs (blanks between them dropped) folds into one.
            bool minus = false;
            while (i < text.size() && (text[i] == '+' || text[i] == '-' || text[i] == ' ')) {
                if (text[i] == '-') minus = !minus;
                ++i;
            }
            if (!out.empty() && (out.back() == '*' || out.back() == '/' || out.back() == '^')) return false;
            out += minus ? '-' : '+';
            continue;
        }
        if ((c == '*' || c == '/' || c == '^') && !out.empty() && IsOperator(out.back())) return false;
        out += c;
        ++i;
    }
    return out.empty() || !IsOperator(out.back());
}

bool PARAMETERS::IsNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '.') {
            if (point) return false;
            point = true;
        } else if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace zarvento
