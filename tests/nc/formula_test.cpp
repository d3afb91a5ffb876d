// The formula evaluator: arithmetic, functions, the logical layer, error
// texts, table substitution, cycle detection and robustness on bad text.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "nc/parameters.h"
#include "nc_test_support.h"
#include "test_support.h"

namespace zarvento {
namespace {

using test::FakePostLinks;
using test::VariableTable;

class FormulaTest : public test::CleanStateTest {
protected:
    FormulaTest() { vars.values = {{"a", 2}, {"b", 3}, {"c", 4}, {"d", 5}, {"X", 1.5}}; }
    VariableTable vars;
};

constexpr double kPreset = 42.0;
constexpr const char* kNoMessage = "";

// What one evaluation shows: success, the result's bits (a NaN included),
// both error texts and the variables asked for, in order.
struct Outcome {
    bool ok = false;
    std::uint64_t bits = 0;
    std::string errorText;
    std::string globalErrorText;
    std::vector<std::string> asked;
    bool operator==(const Outcome&) const = default;
};

template <class Formula>
Outcome Evaluate(VariableTable& vars, const Formula& formula) {
    vars.errorText.clear();
    vars.asked.clear();
    FormulaErrorText.clear();
    double result = kPreset;
    Outcome o;
    o.ok = vars.CalcFormula(result, formula, true);
    o.bits = std::bit_cast<std::uint64_t>(result);
    o.errorText = vars.errorText;
    o.globalErrorText = FormulaErrorText;
    o.asked = vars.asked;
    return o;
}

// A formula parsed once answers exactly as its text does.
void ExpectParsedAsText(VariableTable& vars, const std::string& text) {
    const Outcome byText = Evaluate(vars, std::string_view(text));
    const ParsedFormula parsed(text);
    EXPECT_TRUE(Evaluate(vars, parsed) == byText) << text;
    EXPECT_TRUE(Evaluate(vars, parsed) == byText) << text << " (again)";
    FormulaErrorText.clear();
}

struct Case {
    const char* formula;
    bool ok;
    double value;  // kPreset: the result must be left as it was
    const char* error = kNoMessage;
};

class FormulaTableTest : public FormulaTest {
protected:
    template <std::size_t N>
    void ExpectCases(const Case (&cases)[N]) {
        for (const Case& c : cases) {
            vars.errorText.clear();
            double result = kPreset;
            EXPECT_EQ(vars.CalcFormula(result, c.formula, true), c.ok) << c.formula;
            EXPECT_NEAR(result, c.ok ? c.value : kPreset, 1e-12) << c.formula;
            EXPECT_EQ(vars.errorText, c.error) << c.formula;
            EXPECT_EQ(FormulaErrorText, "") << c.formula;
            ExpectParsedAsText(vars, c.formula);
        }
    }
};

TEST_F(FormulaTableTest, EvaluatesTheTable) {
    const Case cases[] = {
        // Precedence: ^ binds tightest and folds left; the leading sign binds before it.
        {"2+3*4", true, 14},
        {"(2+3)*4", true, 20},
        {"2^3^2", true, 64},
        {"-2^2", true, 4},
        {"10/4/5", true, 0.5},
        {"7-2-1", true, 4},
        {"2*3^2", true, 18},
        {"a*b+c/d", true, 6.8},
        // Signs.
        {"2*-3", false, kPreset, kFormulaSyntaxError},
        {"2*(-3)", true, -6},
        {"a--b", true, 5},
        {"a+-b", true, -1},
        {"a - - b", true, 5},
        {"2^-1", false, kPreset, kFormulaSyntaxError},
        {"2*/3", false, kPreset, kFormulaSyntaxError},
        {"2+", false, kPreset, kFormulaSyntaxError},
        {"$0", false, kPreset, kFormulaSyntaxError},
        {"  \r\n 3", true, 3},
        // Numbers: no exponent, "." and "5." read as usual.
        {".", true, 0},
        {"5.", true, 5},
        {".5", true, 0.5},
        {"1.2.3", false, kPreset},
        {"1e-5", false, kPreset},
        // Division and functions (radians).
        {"1/0.0000001", false, kPreset, kFormulaDivisionByZero},
        {"1/(a-2)", false, kPreset, kFormulaDivisionByZero},
        {"sqrt(4)", true, 2},
        {"-sqrt(4)", true, -2},
        {"sqrt(-1)", false, kPreset, kFormulaSqrtNegative},
        {"sin(90)", true, std::sin(90.0)},
        {"cos(0)", true, 1},
        {"tan(1)", true, std::tan(1.0)},
        {"asin(1)", true, std::asin(1.0)},
        {"atan(1)*4", true, std::atan(1.0) * 4},
        {"log(exp(2))", true, 2},
        {"abs(-3)", true, 3},
        {"floor(-1.5)", true, -2},
        {"ceil(1.2)", true, 2},
        {"inv(0)", true, 1},
        {"inv(a)", true, 0},
        {"sqrt(abs(-16))+1", true, 5},
        {"foo(1)", false, kPreset},
        {"sinx(1)", false, kPreset},
        {"2(3)", false, kPreset},
        {"SIN(1)", false, kPreset},
        // Parentheses.
        {"()", true, kPreset},
        {"1+()", true, 1},
        {"(1+2", false, kPreset},
        {"1+2)", false, kPreset},
        {")(", false, kPreset},
        // Conditional, logical and comparison layer.
        {"1 ? 5 : 7", true, 5},
        {"0 ? 5 : 7", true, 7},
        {"0 ? 5", false, kPreset},
        {"2 ? 5", true, 5},
        {"a>1 ? a : b", true, 2},
        {"0 ? 1 : 0 ? 2 : 3", true, 3},
        {"1==1.0000005", true, 1},
        {"1<1.0000005", true, kPreset},
        {"1!=1.0000005", true, kPreset},
        {"1!=1.000002", true, 1},
        {"1>=1.0000005", true, 1},
        {"1<=0.9999995", true, 1},
        {"2>1", true, 1},
        {"1>1.0000005", true, kPreset},
        {"a = b", false, kPreset},
        {"2 && 0", true, 0},
        {"0 || 3", true, 1},
        {"2 && 3", true, 1},
        {"0 || 0", true, 0},
        {"0 && 0 || 1", true, 0},  // split at the first operator: a && (b || c)
        // Both sides are evaluated even when the left one decides.
        {"0 && q", false, kPreset},
        {"1 || q", false, kPreset},
        // Nothing to evaluate.
        {"", true, kPreset},
        {"   ", true, kPreset},
    };
    ExpectCases(cases);
}

// Pins the traps of a naive reading: skipping the character after "?" and
// ":", stripping an outer "(" and ")" that are no pair, and refusing sqrt(0).
TEST_F(FormulaTableTest, ConditionalWithoutBlanksMatchedPairsAndSqrtOfZero) {
    const Case cases[] = {
        // The conditional's parts were cut one character after "?" and ":".
        {"1?5:7", true, 5},
        {"0?5:7", true, 7},
        {"1 ?", true, 0},
        {"1 ? 5 :", true, 5},
        {"?", false, kPreset},
        {":", false, kPreset},
        // Splits and the enclosing pair respect parentheses.
        {"(a+b)*(c+d)", true, 45},
        {"(a>1) && (b<2)", true, 0},
        {"(a>1) && (b>2)", true, 1},
        {"1 ? (0 ? 5 : 6) : 7", true, 6},
        {"((a>1))", true, 1},
        {"(a<1) || (a==2)", true, 1},
        // sqrt(0) is 0; rounding noise below zero reads as 0.
        {"sqrt(0)", true, 0},
        {"sqrt(0-0.0000001)", true, 0},
        {"sqrt(0.0001)", true, 0.01},
    };
    ExpectCases(cases);
}

TEST_F(FormulaTest, ExponentIsNotReadAndTheRestIsAVariable) {
    double result = 0;
    EXPECT_FALSE(vars.CalcFormula(result, "1e-5", true));
    EXPECT_EQ(vars.asked, (std::vector<std::string>{"1e"}));
}

TEST_F(FormulaTest, VariablesAreCaseSensitiveAndUnknownOnesFailSilently) {
    double result = 0;
    EXPECT_TRUE(vars.CalcFormula(result, "X*2", true));
    EXPECT_DOUBLE_EQ(result, 3);
    EXPECT_FALSE(vars.CalcFormula(result, "x*2", true));
    EXPECT_EQ(vars.errorText, "");
}

TEST_F(FormulaTest, TheHundredAndFirstGroupFails) {
    std::string hundred = "(1)";
    for (int i = 1; i < kMaxFormulaGroups; ++i) hundred += "+(1)";
    double result = 0;
    EXPECT_TRUE(vars.CalcFormula(result, hundred, true));
    EXPECT_DOUBLE_EQ(result, 100);
    result = 0;
    EXPECT_FALSE(vars.CalcFormula(result, hundred + "+(1)", true));
    EXPECT_EQ(result, 0);
}

TEST_F(FormulaTest, TableLookupIsSubstitutedOnceWithSevenDecimals) {
    FakePostLinks links;
    links.table = [](double& r, std::string_view args, bool, PARAMETERS&) {
        r = args == "'T'; 1; 2" ? 1.23456789 : -1.5;
        return true;
    };
    double result = 0;
    ASSERT_TRUE(vars.CalcFormula(result, "select_from_table('T'; 1; 2)*2", true));
    EXPECT_DOUBLE_EQ(result, 2 * 1.2345679);
    EXPECT_EQ(links.tableCalls, (std::vector<std::string>{"'T'; 1; 2"}));
    // Only the first call is replaced; the second is then no variable.
    EXPECT_FALSE(vars.CalcFormula(result, "select_from_table('T'; 1; 2)+select_from_table('T'; 1; 2)", true));
    EXPECT_EQ(links.tableCalls.size(), 2u);
    // A negative value keeps the formula valid after an operator.
    ASSERT_TRUE(vars.CalcFormula(result, "2*select_from_table('U';1;1)", true));
    EXPECT_DOUBLE_EQ(result, -3);
    // Empty arguments, a failed look-up or no post-processor: evaluated as it stands, and failing.
    EXPECT_FALSE(vars.CalcFormula(result, "select_from_table()", true));
    EXPECT_EQ(links.tableCalls.size(), 3u);
    links.table = nullptr;
    EXPECT_FALSE(vars.CalcFormula(result, "select_from_table('T'; 1; 2)", true));
}

TEST_F(FormulaTest, NoPostProcessorMeansNoTable) {
    double result = 0;
    EXPECT_FALSE(vars.CalcFormula(result, "select_from_table('T'; 1; 2)", true));
}

TEST_F(FormulaTest, TrueCycleIsRefusedWithTheGlobalText) {
    vars.formulas = {{"P1", "P2+1"}, {"P2", "P1+1"}};
    double result = 0;
    EXPECT_FALSE(vars.CalcFormula(result, "P1", true));
    EXPECT_EQ(FormulaErrorText, kFormulaCyclicDependency);
    EXPECT_EQ(FormulaErrorText, "Циклическая зависимость ");
    FormulaErrorText.clear();
    vars.formulas = {{"P1", "P1*2"}};
    EXPECT_FALSE(vars.CalcFormula(result, "P1*2", true));
    EXPECT_EQ(FormulaErrorText, kFormulaCyclicDependency);
}

// Variables nested past the few texts a provider keeps in place: a cycle is
// found at any depth, and a text popped from deep down is no cycle when it
// comes again.
TEST_F(FormulaTest, CyclesAreFoundAtEveryNestingDepth) {
    for (const int length : {1, 3, 4, 5, 6, 9}) {
        SCOPED_TRACE("chain of " + std::to_string(length));
        const auto name = [](int k) { return "V" + std::to_string(k); };
        vars.formulas.clear();
        for (int k = 0; k < length; ++k) vars.formulas[name(k)] = name(k + 1) + "+1";
        vars.formulas[name(length)] = "a";
        // The deepest formula's text once more, after the chain is done.
        vars.formulas["U"] = name(length) + "+1";
        double result = 0;
        FormulaErrorText.clear();
        ASSERT_TRUE(vars.CalcFormula(result, "V0+U", true));
        EXPECT_DOUBLE_EQ(result, 2 + length + 3);
        EXPECT_EQ(FormulaErrorText, "");
        vars.formulas[name(length)] = "V0+1";
        EXPECT_FALSE(vars.CalcFormula(result, "V0", true));
        EXPECT_EQ(FormulaErrorText, kFormulaCyclicDependency);
    }
}

// Two parameters with the same formula text are no cycle, nor is one
// variable read twice.
TEST_F(FormulaTest, EqualFormulaTextsInOneEvaluationAreNoCycle) {
    vars.formulas = {{"P1", "P3+P4"}, {"P3", "X*2"}, {"P4", "X*2"}, {"P5", "P3+P3"}};
    double result = 0;
    ASSERT_TRUE(vars.CalcFormula(result, "P1+P5", true));
    EXPECT_DOUBLE_EQ(result, 12);
    EXPECT_EQ(FormulaErrorText, "");

    FakePostLinks links;
    links.table = [](double& r, std::string_view, bool reset, PARAMETERS& p) {
        double a = 0, b = 0;
        if (!p.CalcFormula(a, "P3", reset) || !p.CalcFormula(b, "P3", reset)) return false;
        r = a + b;
        return true;
    };
    vars.formulas["Q"] = "select_from_table('T'; P3; P3)";
    ASSERT_TRUE(vars.CalcFormula(result, "Q+1", true));
    EXPECT_DOUBLE_EQ(result, 7);
}

TEST_F(FormulaTest, CallersTextIsLeftAsItWas) {
    FakePostLinks links;
    links.table = [](double& r, std::string_view, bool, PARAMETERS&) { return r = 2, true; };
    const std::string formula = " (select_from_table('T';1;1) + 1) ";
    const std::string copy = formula;
    double result = 0;
    ASSERT_TRUE(vars.CalcFormula(result, formula, true));
    EXPECT_DOUBLE_EQ(result, 3);
    EXPECT_EQ(formula, copy);
}

TEST_F(FormulaTest, DeepNestingIsAnErrorNotACrash) {
    double result = 0;
    std::string nested = "1";
    for (int i = 0; i < kMaxFormulaDepth / 2; ++i) nested = "1+(" + nested + ")";
    ASSERT_TRUE(vars.CalcFormula(result, nested, true));
    EXPECT_DOUBLE_EQ(result, kMaxFormulaDepth / 2 + 1);

    const std::string enclosed = std::string(kMaxFormulaDepth / 2, '(') + "1" + std::string(kMaxFormulaDepth / 2, ')');
    ASSERT_TRUE(vars.CalcFormula(result, enclosed, true));
    EXPECT_DOUBLE_EQ(result, 1);
    const std::string deep = std::string(20000, '(') + "1" + std::string(20000, ')');
    vars.errorText.clear();
    EXPECT_FALSE(vars.CalcFormula(result, deep, true));
    EXPECT_EQ(vars.errorText, kFormulaTooDeep);
    const std::string deepSum = [] {
        std::string s;
        for (int i = 0; i < 20000; ++i) s += "1+(";
        return s + "1" + std::string(20000, ')');
    }();
    result = 0;
    EXPECT_FALSE(vars.CalcFormula(result, deepSum, true));
    EXPECT_EQ(vars.errorText, kFormulaTooDeep);

    std::string chain = "1";
    for (int i = 0; i < 20000; ++i) chain += " && 1";
    EXPECT_FALSE(vars.CalcFormula(result, chain, true));
    std::string ternary;
    for (int i = 0; i < 20000; ++i) ternary += "0 ? 1 : ";
    ternary += "1";
    EXPECT_FALSE(vars.CalcFormula(result, ternary, true));

    // A long flat formula is no nesting at all.
    std::string flat = "1";
    for (int i = 0; i < 20000; ++i) flat += "+1";
    ASSERT_TRUE(vars.CalcFormula(result, flat, true));
    EXPECT_DOUBLE_EQ(result, 20001);
}

// Parsing is for the formulas of templates; a table look-up and nesting no
// evaluation could finish stay text, and answer as the text does.
TEST_F(FormulaTest, ParsedFormulasAnswerAsTheirTexts) {
    EXPECT_TRUE(ParsedFormula("_THREAD==0 && _F>0.0005").IsParsed());
    EXPECT_TRUE(ParsedFormula("a>1 ? sqrt(a*b) : (c-d)/2").IsParsed());
    EXPECT_FALSE(ParsedFormula("select_from_table('T'; 1; 2)*2").IsParsed());
    const std::string deep = std::string(20000, '(') + "1" + std::string(20000, ')');
    EXPECT_FALSE(ParsedFormula(deep).IsParsed());

    vars.formulas = {{"P1", "P2+1"}, {"P2", "P1+1"}, {"P3", "X*2"}, {"Z", "1/0"}};
    std::string nested = "1";
    for (int i = 0; i < kMaxFormulaDepth / 2 - 1; ++i) nested = "a+(" + nested + ")";
    std::string hundred = "(1)";
    for (int i = 1; i <= kMaxFormulaGroups; ++i) hundred += "+(b)";
    const std::string texts[] = {
        "P1",           "P3*P3+Z", "0/0+b",  "Z+c", "sqrt(0-a)+d", "(c>1) ? P3 : b",     "log(0-a)", "1)+(2",
        "(1",           "abs$0",   "q(1)+a", deep,  nested,        "((" + nested + "))", hundred,    "2*-3",
        "(a<b)==(c<d)", "1 ? 2",   "",
    };
    for (const std::string& text : texts) ExpectParsedAsText(vars, text);
    // Enclosing pairs just at the depth limit, directly and through a variable's formula.
    const auto enclosed = [](int pairs) { return std::string(pairs, '(') + "a" + std::string(pairs, ')'); };
    vars.formulas["N"] = enclosed(kMaxFormulaDepth - 2);
    // A lone side of a comparison counts its level as any part does.
    vars.formulas["M"] = enclosed(kMaxFormulaDepth - 3);
    for (const std::string& text :
         {enclosed(kMaxFormulaDepth - 1), enclosed(kMaxFormulaDepth), std::string("N"), std::string("(N)"),
          std::string("1+(N)"), std::string("N>0"), std::string("0<M"), std::string("-M>=-1"), std::string("(M==1)")})
        ExpectParsedAsText(vars, text);
}

// A provider whose variables' formulas are parsed, as a frame template's
// are: a condition met inside another formula runs as parsed at that depth.
class ParsedVariableTable : public VariableTable {
public:
    const double* GetParameter(std::string_view name) override {
        const std::string key(name);
        const auto f = formulas.find(key);
        if (f == formulas.end()) return VariableTable::GetParameter(name);
        asked.emplace_back(name);
        const ParsedFormula& parsed = parsedFormulas.try_emplace(key, f->second).first->second;
        double v = 0.0;
        if (!CalcFormula(v, parsed, false)) return nullptr;
        return &(evaluated[key] = v);
    }

private:
    std::map<std::string, ParsedFormula> parsedFormulas;
};

// Conditions parsed answer as their texts at every depth up to the limit,
// where the parsed form must give up just where the text does: the same
// value, messages and names asked for, in the same order.
TEST_F(FormulaTest, ParsedConditionsAnswerAsTextsUpToTheDepthLimit) {
    ParsedVariableTable parsedVars;
    const std::map<std::string, std::string> formulas = {
        {"C", "a>1 && (b<2 || X==1.5) ? c : -d"},
        {"E", "q>1 || a<=2 && 1/0"},
        {"F", "(a>1) == b-1 ? a*b : 1"},
        {"G", "a != 2 ? 5"},
        {"H", "-X>=-1.5 && P"},
        {"P", "H"},
        {"K", "a>=2 && -b<0 || c"},
        {"L", "q || b == R"},
        {"R", "K ? 3 : L"},
        // Formulas of one operand: read at once, at the same depth.
        {"M", "-X"},
        {"N", "-2.5"},
        {"S", "nosuch"},
        {"T", "M"},
        {"U", "a$1"},
        // Runs of pairs of one operator, some longer than one step takes.
        {"V", "a>1 && b<2 && -c"},
        {"W", "a<1 || X==1.5 || b>=3 || c<0 || d"},
        {"Y", "a && b>1 && nosuch"},
        {"Z", "V && W && (a || b) && 2"},
        // A variable against a number: the number signed, the variable missing.
        {"D", "-a>=-2 && b!=-3"},
        {"O", "nosuch<1 || a>1"},
    };
    vars.formulas = formulas;
    parsedVars.values = vars.values;
    parsedVars.formulas = formulas;
    // Each group is one level of nesting.
    const auto nested = [](int levels, const std::string& name) {
        std::string text = name;
        for (int i = 0; i < levels; ++i) text = "0+(" + text + ")";
        return text;
    };
    for (const char* name :
         {"C", "E", "F", "G", "H", "K", "L", "R", "M", "N", "S", "T", "U", "V", "W", "Y", "Z", "D", "O"}) {
        for (int levels = 0; levels <= kMaxFormulaDepth;
             levels = levels < 4 || levels >= kMaxFormulaDepth - 12 ? levels + 1 : kMaxFormulaDepth - 12) {
            const std::string text = nested(levels, name);
            const Outcome byText = Evaluate(vars, std::string_view(text));
            EXPECT_TRUE(Evaluate(parsedVars, std::string_view(text)) == byText) << text;
            EXPECT_TRUE(Evaluate(parsedVars, ParsedFormula(text)) == byText) << text;
        }
    }
}

// A condition that spares the parts of an && chain after one that does not
// hold holds just where its whole evaluation does, in every form a condition
// takes; only a chain of simple parts is spared, and it asks no further.
TEST_F(FormulaTest, SparedConditionsHoldWhereEvaluatedOnesDo) {
    vars.formulas = {{"P", "a*(b+P)"}, {"Q", "b>2 && c"}};
    const std::string conditions[] = {
        "a==2 && b>1",
        "a==3 && b>1",
        "a && nosuch",
        "nosuch && a",
        "0 && nosuch",
        "a>1 && b<2 && c",
        "a && b && c && d",
        "a && b && c && d && X",
        "a<1 || b",
        "a<1 || nosuch",
        "a ? b : 0",
        "a ? 0 : b",
        "X==1.5",
        "X!=1.5",
        "a>1 && 1/0",
        "(a>1) && (b>2)",
        "-a<0 && -X>-2",
        "a && P",
        "Q && a",
        "0.0000001 && a",
        "a && b>1 || 0",
        "",
        "1",
        "nosuch",
        "a && (b || 0)",
    };
    for (const std::string& text : conditions) {
        const ParsedFormula formula(text);
        double value = 0.0;
        const bool evaluated = vars.CalcFormula(value, formula, true) && std::fabs(value) >= kConditionZero;
        EXPECT_EQ(vars.HoldsCondition(formula, false), evaluated) << text;
        EXPECT_EQ(vars.HoldsCondition(formula, true), evaluated) << text;
    }
    const ParsedFormula chain("a==3 && b>1 && c");
    vars.asked.clear();
    EXPECT_FALSE(vars.HoldsCondition(chain, false));
    EXPECT_EQ(vars.asked, (std::vector<std::string>{"a", "b", "c"}));
    vars.asked.clear();
    EXPECT_FALSE(vars.HoldsCondition(chain, true));
    EXPECT_EQ(vars.asked, std::vector<std::string>{"a"});
}

// A provider that knows the answers of some names at once (a move's own
// variables), and counts how often it is asked for them.
class SteadyTable : public VariableTable {
public:
    bool KnownAnswer(std::string_view name, const double*& answer) override {
        const std::string key(name);
        if (!steady.contains(key)) return false;
        ++knownAsks[key];
        const auto v = values.find(key);
        answer = v == values.end() ? nullptr : &v->second;
        return true;
    }
    std::set<std::string> steady;
    std::map<std::string, int> knownAsks;
};

// Conditions and fields read with known answers give what they give when
// every name is asked of the provider, and a known name is looked up once
// for them all; a name without a known answer is asked every time.
TEST_F(FormulaTest, KnownAnswersGiveWhatAskedOnesGive) {
    SteadyTable steady;
    steady.values = {{"a", 2}, {"b", 3}, {"z", 0}, {"X", 1.5}, {"n", -0.0}};
    steady.formulas = {{"P", "a*(b+P)"}, {"F", "b+1"}, {"G", "a && G>0"}};
    steady.steady = {"a", "b", "z", "X", "n", "gone"};
    const std::string texts[] = {
        "a==2 && b>1", "a==3 && b>1", "a && gone",
        "gone && a",   "a && nosuch", "nosuch && a",
        "z && a",      "a && z",      "-a<0 && -X>-2",
        "n && a",      "a && F>3",    "F>3 && a",
        "a && P",      "a<1 || b",    "a ? b : 0",
        "a",           "-a",          "X",
        "z",           "n",           "gone",
        "nosuch",      "F",           "a+b",
        "(a)",         "-(-a)",       "",
        "1",           "a && G>0",
    };
    const std::set<std::string> loneFields = {"a", "-a", "X", "z", "n", "gone", "nosuch", "F"};
    KnownAnswers answers;
    for (const std::string& text : texts) {
        const ParsedFormula formula(text);
        EXPECT_EQ(steady.HoldsCondition(formula, true, &answers), steady.HoldsCondition(formula, true)) << text;
        steady.asked.clear();
        steady.errorText.clear();
        double known = kPreset;
        const bool knownOk = steady.CalcFormula(known, formula, true, &answers);
        const std::vector<std::string> knownAsked = steady.asked;
        const std::string knownError = steady.errorText;
        steady.asked.clear();
        double asked = kPreset;
        const bool askedOk = steady.CalcFormula(asked, formula, true);
        EXPECT_EQ(knownOk, askedOk) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(known), std::bit_cast<std::uint64_t>(asked)) << text;
        EXPECT_EQ(knownError, steady.errorText) << text;
        // A field that is one variable with a known answer asks nothing of
        // GetParameter; any other formula asks as it always does.
        std::vector<std::string> expected = steady.asked;
        const std::string name = text.starts_with('-') ? text.substr(1) : text;
        if (loneFields.contains(text) && steady.steady.contains(name)) expected.clear();
        EXPECT_EQ(knownAsked, expected) << text;
    }
    EXPECT_EQ(steady.knownAsks.size(), steady.steady.size());
    // A chain read from kept answers up to a part that asks the provider
    // asks it with the condition under evaluation: G's formula, the
    // condition itself, is a cycle at once.
    const ParsedFormula selfReading("a && G>0");
    steady.asked.clear();
    EXPECT_FALSE(steady.HoldsCondition(selfReading, true, &answers));
    EXPECT_EQ(steady.asked, std::vector<std::string>{"G"});
    // Asked again with the same answers, a field looks up its name no more.
    for (const std::string& text : loneFields) {
        const ParsedFormula formula(text);
        KnownAnswers fresh;
        double value = 0.0;
        steady.HoldsCondition(formula, true, &fresh);
        steady.CalcFormula(value, formula, true, &fresh);
        const std::map<std::string, int> once = steady.knownAsks;
        steady.HoldsCondition(formula, true, &fresh);
        steady.CalcFormula(value, formula, true, &fresh);
        EXPECT_EQ(steady.knownAsks, once) << text;
    }
}

// Random and truncated texts: every outcome is a clean true or false, a
// failure leaves the result, and any message is one of the evaluator's.
TEST_F(FormulaTest, RandomAndTruncatedTextsNeverCrash) {
    vars.formulas = {{"P", "a*(b+P)"}, {"Q", "sqrt(a)"}};
    FakePostLinks links;
    links.table = [](double& r, std::string_view args, bool, PARAMETERS&) { return r = double(args.size()), true; };
    const std::string known[] = {"", kFormulaSyntaxError, kFormulaDivisionByZero, kFormulaSqrtNegative,
                                 kFormulaTooDeep};
    const auto check = [&](const std::string& text) {
        vars.errorText.clear();
        double result = kPreset;
        const bool ok = vars.CalcFormula(result, text, true);
        if (!ok) {
            EXPECT_EQ(result, kPreset) << text;
        }
        EXPECT_NE(std::find(std::begin(known), std::end(known), vars.errorText), std::end(known)) << text;
        ExpectParsedAsText(vars, text);
    };

    const std::string samples[] = {
        "a>1 ? sqrt(a*b) : (c-d)/2",
        "(a+b)*(c+d)^2-floor(X/0.3)",
        "select_from_table('T'; a; b)*2",
        "(a>1) && (b<2) || inv(c)",
        "0 ? P : Q",
        "-2^2+atan(1)*4-log(exp(1))",
    };
    for (const std::string& s : samples)
        for (std::size_t n = 0; n <= s.size(); ++n) check(s.substr(0, n));

    std::mt19937 random(20261209);
    const std::string alphabet = "0123456789.+-*/^()?:&|<>=! $abcdXPQsqrtincoflg_'";
    std::uniform_int_distribution<std::size_t> length(0, 48);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int i = 0; i < 20000; ++i) {
        std::string text(length(random), ' ');
        for (char& ch : text) ch = alphabet[pick(random)];
        check(text);
    }
}

}  // namespace
}  // namespace zarvento
