// The program's text pass over frames written through hand-built templates.
#include <memory>
#include <string>
#include <vector>

#include "../nc/code_line_builder.h"
#include "nc/address_table.h"
#include "nc/cadre_line_g01.h"
#include "nc/code_parameters.h"
#include "nc/frame_templates.h"
#include "nc/modal_state.h"
#include "platform/documents/settings_record.h"
#include "post/program.h"
#include "test_support.h"

namespace zarvento {
namespace {

// The plan's units as one operation's chain answers them, counting the asks.
class UnitsSource : public PARAMETERS {
public:
    explicit UnitsSource(double units) : inch(units) {}
    const double* GetParameter(std::string_view name) override {
        if (name != "_INCH") return nullptr;
        ++asked;
        return &inch;
    }
    double inch;
    int asked = 0;
};

// A frame that changes what a provider answers when it is written: plain
// moves never do, other frames may.
class UnitsChangingFrame : public CCadreISO {
public:
    explicit UnitsChangingFrame(UnitsSource& source) : source_(source) {}
    int WriteText(std::vector<std::string>&, int number) override {
        source_.inch = 1.0;
        return number;
    }

private:
    UnitsSource& source_;
};

class ProgramTextTest : public test::CleanStateTest {
protected:
    void SetUp() override {
        CleanStateTest::SetUp();
        SettingsRecord::Global().xOutputMode = 0;
        AddressTable::Global().AddWord("X");
        auto templ = std::make_unique<CycleCodeLists>();
        // The units asked by each line's condition and again by its field.
        templ->code.push_back(test::Line("M X%1.0f", {"_X2"}));
        templ->code.back().condition = "_INCH!=1";
        templ->code.push_back(test::Line("I X%1.0f", {"_X2+_INCH"}));
        templ->code.back().condition = "_INCH==1";
        FrameTemplates::Set("G01", std::move(templ));
    }

    // A cut to x (its output value as it stands) under the operation's provider.
    CCadre_LineG01& Cut(double x, CODE_PARAMETERS& operation) {
        moves.push_back(std::make_unique<CCadre_LineG01>(0.0, 0.0, x, -5.0, 0.2, false));
        moves.back()->CodeParameters()->parent = &operation;
        return *moves.back();
    }

    std::vector<std::unique_ptr<CCadre_LineG01>> moves;
};

TEST_F(ProgramTextTest, EachRunOfMovesUnderOneProviderAsksItsUnitsOnce) {
    UnitsSource metric(0.0);
    UnitsSource inch(1.0);
    CODE_PARAMETERS first(&metric);
    CODE_PARAMETERS second(&inch);
    UnitsChangingFrame change(metric);
    CPROGRAM program;
    for (CCadreISO* frame : std::vector<CCadreISO*>{&Cut(10, first), &Cut(20, first), &Cut(30, second), &change,
                                                    &Cut(40, first), &Cut(50, first), &Cut(60, first)})
        program.frames.Add(frame);
    std::vector<std::string> text;
    program.WriteProgramText(text);
    // A run ends where the provider changes and at any frame other than a
    // move: the moves after that frame see the units it left.
    EXPECT_EQ(text, (std::vector<std::string>{" M X10", " M X20", " I X31", " I X41", " I X51", " I X61"}));
    EXPECT_EQ(metric.asked, 2);
    EXPECT_EQ(inch.asked, 1);
}

}  // namespace
}  // namespace zarvento
