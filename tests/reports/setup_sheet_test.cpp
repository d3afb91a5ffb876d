// The setup sheet of a fixture plan: the tool texts, the table's rows, top
// and cells, the picture placed by its size, the coordinate system's sign in
// the picture only, the texts, and the busy flag and the paths afterwards;
// the sheet exported to SVG (read back by an XML parser) and looked at.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cmath>
#include <filesystem>

#include "catalogs/tool_model_text.h"
#include "fixture_parts.h"
#include "operations/turn.h"
#include "operations/turn_drill.h"
#include "operations_test_support.h"
#include "plan/plan.h"
#include "plan/spid.h"
#include "platform/core/busy_flag.h"
#include "platform/core/check.h"
#include "platform/core/host_faults.h"
#include "platform/documents/drawing_document.h"
#include "platform/documents/host_documents.h"
#include "platform/documents/settings_record.h"
#include "platform/part_model.h"
#include "platform/processes/module.h"
#include "platform/view/scene.h"
#include "reports/setup_sheet.h"
#include "reports/statistics_dialog.h"
#include "reports/statistics_text.h"

namespace zarvento {
namespace {

// The part's contour and every operation's working contour: radius 15 from z 5 to -10, a step to
// radius 20 as far as z -30, then a face down to radius 30.
constexpr const char* kTwoSteps =
    "LineSeg( 5,-15, -10,-15, 1 );\nLineSeg( -10,-15, -10,-20, 1 );\nLineSeg( -10,-20, -30,-20, 1 );\n"
    "LineSeg( -30,-20, -30,-30, 1 );\n";

// Each test starts from a part made of kTwoSteps, with the tools at positions 0 and 1 marked as
// loaded so no operation waits on loading a tool model.
class SetupSheetTest : public test::OperationTest {
protected:
    void SetUp() override {
        test::OperationTest::SetUp();
        runner->Part(kTwoSteps);
        for (int i : {0, 1}) GetSPID()->GetTool(i)->isModelLoaded = true;
    }
    void TearDown() override {
        // The module directory is cleared before the base fixture tears down, so a test that
        // points it at its temporary folder leaves nothing behind for the next test.
        SetModuleDirectory(std::nullopt);
        test::OperationTest::TearDown();
    }

    // Adds one multi-pass turning over kTwoSteps and runs the whole plan, so every operation added
    // before it is calculated again too.
    CTurn& Roughing() {
        CTurn& op = runner->AddKind(kTurnMnogoProhod, kTwoSteps);
        runner->Run();
        return op;
    }

    DrawingDocument& ActiveDrawing() {
        HostDocumentPtr doc = app->ActiveDocument();
        // An EXPECT rather than an ASSERT, so the helper can still return a reference; a wrong
        // type shows up as a failure here first.
        EXPECT_EQ(doc->Type(), DocumentType::Drawing2D);
        return DrawingOf(*doc);
    }

    // Exact match only; returns the first text found, or nullptr when none matches.
    static const DrawingText* FindText(const DrawingDocument& d, const std::string& text) {
        for (const DrawingText& t : d.Texts())
            if (t.text == text) return &t;
        return nullptr;
    }
};

// Per the cases below: a bracket right after the name gets a space, while a double space stays as
// written; a radius or diameter of 0.1 or less is left out; the radius keeps at most three
// decimals (0.1234 gives r0.123); and an empty name still leaves the leading space.
TEST(SetupSheetTextTest, ToolTextsAndTableTop) {
    struct Case {
        const char* name;
        double r, D;
        const char* expected;
    } cases[] = {
        {"Резец(ГОСТ 18879)", 0.8, 0, "Резец (ГОСТ 18879) r0.8"},
        {"Резец (ГОСТ 18879)", 0.8, 0, "Резец (ГОСТ 18879) r0.8"},
        {"Резец  (ГОСТ 18879)", 0.1, 0, "Резец  (ГОСТ 18879)"},
        {"Резец проходной", 0.1, 0.1, "Резец проходной"},
        {"Сверло", 0, 12.5, "Сверло d12.5"},
        {"Сверло", 1.25, 10, "Сверло r1.25 d10"},
        {"Резец", 0.4, 0, "Резец r0.4"},
        {"Резец", 0.1234, 0, "Резец r0.123"},
        {"", 0.8, 0, " r0.8"},
    };
    for (const Case& c : cases) EXPECT_EQ(SetupSheetToolText(c.name, c.r, c.D), c.expected) << c.name;
    // The top rises by 8 per row from 20: 2 rows give 20 + 16 = 36, and 32 rows give 20 + 256 =
    // 276.
    EXPECT_DOUBLE_EQ(SetupSheetTop(2), 36.0);
    EXPECT_DOUBLE_EQ(SetupSheetTop(32), 276.0);
}

// Three operations, the third excluded, so only two are counted: header, two rows and the total
// give 4 rows and a top of 20 + 32 = 52.
TEST_F(SetupSheetTest, TableOfTheCountedOperations) {
    runner->Tool(0, "Резец(ГОСТ 18879)", 0.8);
    CTurn& first = Roughing();
    CTurn& second = runner->Add(std::make_unique<test::ProbeTurn>(), kTwoSteps, [](CTurn& op) {
        op.nToolPosition = 1;
        op.isVconst = true;
        op.Vconst = 180.0;
    });
    CTurn& excluded = runner->AddKind(kTurnMnogoProhod, kTwoSteps);
    excluded.isExclude = true;
    runner->Run();
    ASSERT_FALSE(first.HasMessage()) << first.messageText;
    ASSERT_FALSE(second.HasMessage()) << second.messageText;
    const SetupSheetTable table = MakeSetupSheetTable(*GetPLAN());
    ASSERT_EQ(table.rows.size(), 4u);
    EXPECT_DOUBLE_EQ(table.top, 52.0);
    EXPECT_EQ(table.rows[0], (SetupSheetRow{"T", "Инструмент", "n, об/мин", "s, мм/об", "t, мин"}));
    // AddKind picks the tool position itself, so the expected name follows whichever position the
    // first operation got.
    EXPECT_EQ(table.rows[1][0], std::to_string(first.nToolPosition + 1));
    EXPECT_EQ(table.rows[1][1], first.nToolPosition == 0 ? "Резец (ГОСТ 18879) r0.8" : "Резец подрезной r0.4");
    EXPECT_EQ(table.rows[2][0], "2");
    EXPECT_EQ(table.rows[2][1], "Резец подрезной r0.4");
    // With constant cutting speed on, the speed column shows V= and the speed, not spindle
    // revolutions.
    EXPECT_EQ(table.rows[2][2], "V=180");
    char feed[32];
    std::snprintf(feed, sizeof feed, "%1.3f", second.Spod);
    EXPECT_EQ(table.rows[2][3], feed);
    const PathStatistics a = first.CalcStatistics(), b = second.CalcStatistics();
    // The time cell is work plus auxiliary time with two decimals; the total row below sums both
    // for each counted operation.
    EXPECT_EQ(table.rows[1][4], FormatFixed2(a.workTime + a.auxTime));
    EXPECT_EQ(table.rows[3][0], "время обработки, мин");
    EXPECT_EQ(table.rows[3][4], FormatFixed2(a.workTime + a.auxTime + b.workTime + b.auxTime));
}

// An operation's time is always a finite number; one that is not, in a
// user's build, refuses the sheet with a message and makes no drawing.
// The catalog's centre drill in its size "A 2,5 ГОСТ 14952-75", centring the
// face: the sheet names it by the diameter it centres with, 2.5, not by its
// shank's 6.3.
TEST_F(SetupSheetTest, TheCentreDrillIsNamedByItsCentringDiameter) {
    // The catalog text is converted into a model in the test folder and read back, so D and
    // d_centr come from the model, not from the name.
    const std::string model = (folder.Path() / "centre_drill.rdp").string();
    ToolModelText::Convert(test::FixturePath("../../catalog/TOOLS/Осевые/Сверла/Сверло центровочное.txt"), model);
    ParamTool& drill = runner->Tool(2, "Сверло центровочное A 2,5 ГОСТ 14952-75", 0.0);
    drill.sWorkFile = model;
    drill.ReadModelVariablesFromFile();
    ASSERT_EQ(drill.D, 6.3);
    ASSERT_EQ(drill.d_centr, 2.5);
    CTurn& centring = runner->Add(std::make_unique<CTurnDRILL>(),
                                  "LineSeg( -3,0, 1,-4, 1 );\nLineSeg( 1,-4, 5,-4, 1 );\n", [](CTurn& op) {
                                      auto& d = dynamic_cast<CTurnDRILL&>(op);
                                      d.SposobDrill = CTurnDRILL::kCentring;
                                      d.Glubina = 2.5;
                                      d.nToolPosition = 2;
                                  });
    runner->Run();
    ASSERT_FALSE(centring.HasMessage()) << centring.messageText;
    ASSERT_EQ(centring.nToolPosition, 2);
    const SetupSheetTable table = MakeSetupSheetTable(*GetPLAN());
    // Header, the one centring row and the total.
    ASSERT_EQ(table.rows.size(), 3u);
    // Positions are shown one-based: position 2 is tool 3.
    EXPECT_EQ(table.rows[1][0], "3");
    EXPECT_EQ(table.rows[1][1], "Сверло центровочное A 2,5 ГОСТ 14952-75 d2.5");
}

TEST_F(SetupSheetTest, AnOperationsTimeThatIsNoNumberRefusesTheSheet) {
    const detail::UserBuildInvariants userBuild;
    ASSERT_FALSE(Roughing().HasMessage());
    // The setting is saved and put back right after the call, before any expectation, so a failure
    // here cannot leave NaN for later tests.
    const double spindleTime = SettingsRecord::Global().spindleTime;
    SettingsRecord::Global().spindleTime = std::nan("");
    const std::size_t documents = app->Documents().Count();
    CreateSetupSheet(*GetPLAN());
    SettingsRecord::Global().spindleTime = spindleTime;
    EXPECT_EQ(app->Documents().Count(), documents) << "no sheet";
    EXPECT_FALSE(BusyFlag);
    const std::vector<std::string> boxes = MessageLog::Instance().Texts(MessageRole::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 is a prefix test; the rest of the message, after the file name, is not
    // fixed here.
    EXPECT_EQ(boxes[0].rfind("Карта наладки не создана: внутренняя ошибка программы (setup_sheet.cpp:", 0), 0u)
        << boxes[0];
}

TEST_F(SetupSheetTest, AllOperationsExcludedGiveTwoRowsAtThirtySix) {
    // With nothing counted, the table keeps only the header and the total row, so its top is
    // SetupSheetTop(2), 36.
    Roughing().isExclude = true;
    CreateSetupSheet(*GetPLAN());
    EXPECT_FALSE(BusyFlag);
    DrawingDocument& d = ActiveDrawing();
    ASSERT_EQ(d.Tables().size(), 1u);
    const DrawingTable& table = *d.Tables()[0];
    EXPECT_EQ(table.Rows(), 2);
    EXPECT_DOUBLE_EQ(table.y, 36.0);
    EXPECT_DOUBLE_EQ(table.x, 20.0);
    // The five widths add up to 185, so from x 20 the table reaches x 205.
    EXPECT_EQ(table.columnWidths, (std::vector<double>{7.4, 114.7, 22.2, 22.2, 18.5}));
    EXPECT_EQ(table.Cell(1, 0)->text, "время обработки, мин");
    // The total's label spans the first four columns and is right-aligned (align 2), leaving the
    // last column for the time.
    EXPECT_EQ(table.Cell(1, 0)->align, 2);
    EXPECT_EQ(table.Cell(1, 0)->colSpan, 4);
    EXPECT_EQ(table.Cell(1, 4)->text, "0.00");
    EXPECT_EQ(table.Cell(0, 1)->text, "Инструмент");
    ASSERT_TRUE(FindText(d, "Список переходов"));
    EXPECT_DOUBLE_EQ(FindText(d, "Список переходов")->x, 157.0);
    // The heading stands 2.5 above the table's top of 36.
    EXPECT_DOUBLE_EQ(FindText(d, "Список переходов")->y, 38.5);
    // Checked only when such a text exists; with none, the loop checks nothing.
    for (const DrawingText& t : d.Texts())
        if (t.text.rfind("Масса детали", 0) == 0) {
            EXPECT_DOUBLE_EQ(t.x, 23.0);
            EXPECT_DOUBLE_EQ(t.y, 38.5);
        }
}

TEST_F(SetupSheetTest, SheetWithPictureSignTextsAndTable) {
    // The sign of the coordinate system, made from the text the build installs.
    const std::filesystem::path module = folder.Path() / "module";
    // The sign's model is converted into module/TESS/LSK.rdp and the module directory is pointed
    // there, so the sheet finds it; TearDown resets the directory.
    std::filesystem::create_directories(module / "TESS");
    ToolModelText::Convert(test::FixturePath("../../resources/TESS/LSK.txt"), (module / "TESS" / "LSK.rdp").string());
    SetModuleDirectory(module);
    TopPart(part)->SetName("Вал ступенчатый");
    TopPart(part)->Properties().designation = "ЗРВ.001.002";
    runner->Tool(0, "Резец(ГОСТ 18879)", 0.8);
    Roughing();
    // The paths and the start point as the sheet leaves them shown.
    GetPLAN()->HidePaths();
    GetPLAN()->RestorePaths();
    // Counted after hiding and restoring the paths, so the count already includes what the part
    // shows with them on.
    const std::size_t meshesBefore = CollectScene(*part).meshes.size();
    CreateSetupSheet(*GetPLAN());
    EXPECT_FALSE(BusyFlag);
    // The sign is gone from the part's view again.
    EXPECT_EQ(CollectScene(*part).meshes.size(), meshesBefore);
    DrawingDocument& d = ActiveDrawing();
    EXPECT_EQ(d.Sheet().format, 4);
    EXPECT_EQ(d.Sheet().orientation, 1);
    EXPECT_EQ(d.Sheet().layoutStyle, 2);
    // Title cell 2 takes the part's designation.
    EXPECT_EQ(d.Sheet().titleCells.at(2), "ЗРВ.001.002");
    ASSERT_TRUE(FindText(d, "Вал ступенчатый"));
    EXPECT_DOUBLE_EQ(FindText(d, "Вал ступенчатый")->y, 283.0);
    ASSERT_TRUE(FindText(d, "ЗРВ.001.002"));
    // The designation's text stands 10 above the table's top of 44 for three rows.
    EXPECT_DOUBLE_EQ(FindText(d, "ЗРВ.001.002")->y, 54.0);
    ASSERT_EQ(d.Tables().size(), 1u);
    const DrawingTable& table = *d.Tables()[0];
    ASSERT_EQ(table.Rows(), 3);
    EXPECT_DOUBLE_EQ(table.y, 44.0);
    EXPECT_EQ(table.Cell(1, 1)->text, "Резец (ГОСТ 18879) r0.8");
    EXPECT_EQ(table.Cell(1, 1)->align, 0);
    ASSERT_EQ(d.Rasters().size(), 1u);
    const DrawingRaster& picture = *d.Rasters()[0];
    EXPECT_DOUBLE_EQ(picture.x, 23.0);
    EXPECT_NEAR(picture.Width(), kSetupSheetPictureWidth, 1e-9);
    // The picture is as wide as kSetupSheetPictureWidth and its top edge is at 275, whatever its
    // height.
    EXPECT_NEAR(picture.y + picture.Height(), 275.0, 1e-9);
    // The raster's file no longer exists after the sheet is made.
    EXPECT_FALSE(std::filesystem::exists(picture.file));
    // Exported for people to look at.
    const std::filesystem::path svg = folder.Path() / "setup.svg";
    ExportDrawing(d, svg.string());
    // XML_PARSE_NONET keeps the parser off the network; XML_PARSE_HUGE lifts libxml2's size
    // limits.
    xmlDocPtr xml = xmlReadFile(svg.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    ASSERT_NE(xml, nullptr);
    xmlFreeDoc(xml);
    // When the variable is set, the SVG is copied to the path it names.
    if (const char* keep = std::getenv("ZARVENTO_KEEP_SETUP_SHEET"))
        std::filesystem::copy_file(svg, keep, std::filesystem::copy_options::overwrite_existing);
    // On a full disk the sheet once left a piece of itself and said only
    // "cannot write": the reason is told, and the file before stays whole.
    const auto before = std::filesystem::file_size(svg);
    try {
        // The limit is half the first export's size, so the second export cannot finish.
        const test::FileSizeLimit full(before / 2);
        ExportDrawing(d, svg.string());
        ADD_FAILURE() << "the sheet was written on a full disk";
    } catch (const HostError& e) {
        EXPECT_EQ(e.Message(), "cannot write \"" + svg.string() + "\": File too large");
    }
    // The file from the first export keeps its size, and no file named like .setup.svg is left in
    // the folder.
    EXPECT_EQ(std::filesystem::file_size(svg), before);
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_EQ(e.path().filename().string().find(".setup.svg"), std::string::npos) << e.path();
}

TEST_F(SetupSheetTest, ThirtyOperationsPutThePictureAboveTheTable) {
    // Thirty probe operations give 32 rows, the most this test covers.
    for (int i = 0; i < 30; ++i) runner->Add(std::make_unique<test::ProbeTurn>(), kTwoSteps);
    runner->Run();
    for (int i = 0; i < 30; ++i) ASSERT_FALSE(runner->Operation(i).HasMessage()) << runner->Operation(i).messageText;
    CreateSetupSheet(*GetPLAN());
    DrawingDocument& d = ActiveDrawing();
    ASSERT_EQ(d.Tables().size(), 1u);
    EXPECT_EQ(d.Tables()[0]->Rows(), 32);
    // The table's top is SetupSheetTop(32), 276.
    EXPECT_DOUBLE_EQ(d.Tables()[0]->y, 276.0);
    ASSERT_EQ(d.Rasters().size(), 1u);
    // The picture's y is the table's top, so the picture stands above the table instead of at its
    // place for short tables.
    EXPECT_DOUBLE_EQ(d.Rasters()[0]->y, 276.0);
}

TEST_F(SetupSheetTest, AFailingHostCallPutsBackTheFlag) {
    Roughing();
    // The armed fault makes the drawing's AddTable host call fail; the second CreateSetupSheet
    // below succeeds, so the fault does not hit it.
    HostFaults::Arm("Drawing.AddTable", E_FAIL_);
    const std::size_t documents = app->Documents().Count();
    EXPECT_THROW(CreateSetupSheet(*GetPLAN()), HostError);
    EXPECT_FALSE(BusyFlag);
    // The sheet made so far stays open; the part is in front again.
    EXPECT_EQ(app->Documents().Count(), documents + 1);
    EXPECT_EQ(app->ActiveDocument(), part);
    // A sheet afterwards goes through.
    CreateSetupSheet(*GetPLAN());
    EXPECT_EQ(ActiveDrawing().Tables().size(), 1u);
}

TEST_F(SetupSheetTest, TheStatisticsDialogsButtonMakesTheSheet) {
    Roughing();
    CDialogStatistics dialog(*GetPLAN());
    // OnInitDialog comes before the command, as the host would call it; the command is the
    // setup-sheet button's click.
    dialog.OnInitDialog();
    dialog.OnCommand(CDialogStatistics::kSetupSheet, kButtonClicked);
    EXPECT_EQ(ActiveDrawing().Tables().size(), 1u);
    // OnDestroy closes the dialog's life after the check.
    dialog.OnDestroy();
}

}  // namespace
}  // namespace zarvento
