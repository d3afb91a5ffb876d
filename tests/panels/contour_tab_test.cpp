// The contour tab driven as a user would: picks of faces and sketches, table
// edits with their checks, method switches, stock files and gap joins.
#include <gtest/gtest.h>

#include <algorithm>

#include "geometry/unit.h"
#include "model/contour_builder_zagotovka.h"
#include "model/model_layer.h"
#include "panel_test_support.h"
#include "panels/base_panel_3d.h"
#include "panels/contour_tab.h"
#include "panels/contour_tab_owner.h"
#include "platform/core/host_version.h"
#include "platform/core/line_reader.h"
#include "platform/core/messages.h"
#include "platform/dialogs/file_dialogs.h"
#include "platform/dialogs/selection_manager.h"
#include "platform/documents/settings_record.h"
#include "platform/host/host_document_3d.h"
#include "platform/part_model.h"
#include "platform/view/scene.h"
#include "platform/view/scene_picture.h"

namespace zarvento::test {
namespace {

TEST(ContourTabTest, AFreshTabBuildsFromFacesUntilItTakesTheBuildersMethod) {
    // A default-constructed tab starts in the faces method and holds no sketch, no surfaces and no
    // built contour before CreateTab.
    CContourTAB tab;
    EXPECT_EQ(tab.BuildMethod(), CContourTAB::kMethodFaces);
    EXPECT_EQ(tab.GetSketch(), nullptr);
    EXPECT_EQ(tab.GetSurfaces(), nullptr);
    EXPECT_EQ(tab.BuiltContour(), nullptr);
}

// A panel with one tab that hosts a contour tab and forwards everything to
// it, as the plan-data and operation panels do; it is the owner of a working
// tab and records the hooks called.
class TabPanel : public CBasePanel3D, public ContourTabOwner {
public:
    // operationType defaults to 1. kind selects the stock, working or source tab and is handed on
    // to CreateTab.
    TabPanel(char kind, CContourBuilder& builder, Contour* selection, int operationType = 1)
        : CBasePanel3D("contour"), kind_(kind), builder_(builder), selection_(selection), type_(operationType) {}

    // Builds one property page and hands CreateTab the plan's detail contour, the chosen
    // selection, this panel's built/reference/sketch holders and the builder. Only a working tab
    // gets this panel as its ContourTabOwner, so hooks are recorded only for that kind.
    void OnInitPanel() override {
        CBasePanel3D::OnInitPanel();
        propertyManager->Setup(3);
        PropertyTab& page = propertyManager->AddTab("Контур");
        page.SetCurrent();
        tab.CreateTab(GetSPID()->GetDetailContour(), selection_, &built, &builder_, &reference, sketch, &page, kind_,
                      1.0, "Zarvento", kind_ == CContourTAB::kWorkingTab ? this : nullptr);
    }
    // The overrides below forward host callbacks to the tab, the way the real panels that host it
    // do.
    bool FilterObject(const HostObjectPtr& object) override { return tab.FilterObject(object); }
    bool OnSelectObject(const HostObjectPtr& object, const Variant&) override { return tab.OnSelectObject(object); }
    bool OnSelectListItem(PropertyControl& control, int index, int selected) override {
        return tab.OnSelectListItem(control, index, selected);
    }
    bool OnChangeControlValue(PropertyControl& control) override { return tab.OnChangeControlValue(control); }
    // Commands are always reported as handled, whatever the tab does with them.
    bool OnControlCommand(PropertyControl& control, int id) override {
        tab.OnControlCommand(control, id);
        return true;
    }
    // OK and Cancel record 1 or 2 in result and end the modal loop that ShowModal entered. Any
    // other button is swallowed.
    bool OnButtonClick(int id) override {
        if (id == kPanelButtonOK || id == kPanelButtonCancel) {
            result = id == kPanelButtonOK ? 1 : 2;
            EndHostProcess(1, 0);
        }
        return true;
    }

    // The type given to the constructor reaches the tab here. The operation-tab test shows it
    // decides whether the common allowance controls exist.
    std::int32_t ContourTabOperationType() const override { return type_; }
    void CreateContourModeGroup(PropertyTab& page) override {
        // Each hook records how many controls the page already held, so tests can check where the
        // owner's groups are inserted.
        hooks.push_back("mode group after control " + std::to_string(page.ControlCount()));
    }
    void CreateGeometryGroup(PropertyTab& page) override {
        hooks.push_back("geometry group after control " + std::to_string(page.ControlCount()));
    }
    void ShowControlGroup(int shown) override { hooks.push_back("show group " + std::to_string(shown)); }
    void UpdateClosingSegments() override { hooks.push_back("closing segments"); }

    // These are public, so tests can read what the tab wrote through the pointers passed in
    // CreateTab.
    CContourTAB tab;
    std::unique_ptr<Contour> built, reference;
    std::shared_ptr<HostSketch> sketch;
    std::vector<std::string> hooks;

private:
    char kind_;
    CContourBuilder& builder_;
    Contour* selection_;
    std::int32_t type_;
};

class ContourTabPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Host version 16 is the baseline for every test. The captions test switches it for its
        // own comparison.
        SetHostVersion({16, 0, 0, 0});
        MakePart();
        // The script sets up a coordinate system and plan data, so the plan has a detail contour
        // to clone.
        Run("panel lsc\n pick ЛСК-1\n ok\nend\ncoordinate-system\n"
            "answer spid ok L=90 D=45 Z=2 positions=1\nplan-data\n");
        ASSERT_EQ(script.CommandsFailed(), 0);
        ASSERT_NE(GetSPID()->GetDetailContour(), nullptr);
        // Picks go to the part's selection manager, which the tests query afterwards.
        SetHostSelectionManager(Procedural3D(part).Selection());
        // The selection is a clone, so choosing units never touches the plan's own contour. The
        // stock builder is pointed at this clone.
        selection = GetSPID()->GetDetailContour()->Clone();
        stock.partContour = selection.get();
        stock.buildMethod = CContourTAB::kMethodFaces;
        // The log is cleared so that Boxes and the question lists see only what each test itself
        // triggers.
        MessageLog::Instance().Clear();
    }

    // Runs the panel with the user's steps, one a line; the steps end with
    // OK unless they close it themselves.
    void Drive(TabPanel& panel, const std::string& steps) {
        UserSession session{UserSession::Kind::Panel, "contour", {}, 0};
        int line = 0;
        // Steps are numbered from 1 in the order written. These numbers are what Refused looks for
        // in the output.
        for (const std::string& text : SplitLines(steps + "\nok")) {
            ++line;
            const std::vector<std::string> words = CommandScript::Words(text, line);
            // A blank line still advances the count but adds no step.
            if (words.empty()) continue;
            UserStep step;
            std::string error;
            ASSERT_TRUE(ParsePanelStep(words, step, error)) << text << ": " << error;
            step.line = line;
            session.steps.push_back(step);
        }
        ScriptedUser::Instance().Queue(std::move(session));
        // ShowModal runs the queued session. A refused step is reported in UserOutput but is not
        // among the failures taken here, as the tests below need both.
        panel.ShowModal();
        EXPECT_EQ(ScriptedUser::Instance().TakeFailures(), 0);
    }
    static std::vector<std::string> Boxes() { return MessageLog::Instance().Texts(MessageRole::MessageBox); }
    static bool Refused(int line) {
        // A refused step shows as an output line starting with the panel name and its step number.
        const std::string prefix = "panel contour, line " + std::to_string(line) + ":";
        return std::any_of(UserOutput().begin(), UserOutput().end(),
                           [&](const std::string& s) { return s.starts_with(prefix); });
    }
    // The names of the chosen surfaces in table order.
    std::vector<std::string> Chosen() const {
        std::vector<std::string> names;
        for (int k = 0; k < selection->GetSelectedCount(); ++k)
            names.push_back(std::to_string(selection->IndexOf(selection->GetSelectedUnit(k))));
        return names;
    }
    static std::string Cell(const PropertyControl& table, int row, int column) {
        return table.Grid().CellText(row, column);
    }

    // selection owns the working clone, and stock builds from it.
    std::unique_ptr<Contour> selection;
    CContourBuilderZagotovka stock;
};

using Names = std::vector<std::string>;

TEST_F(ContourTabPanelTest, FacesArePickedInTurnAndWithTheFacesBetween) {
    TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
    // Steps: pick, switch the intermediate box on, pick twice more (the second pick of the same
    // face is a toggle) and pick once more.
    Drive(panel,
          "pick face:3\n"
          "set \"Выбирать промежуточные поверхности\" on\n"
          "pick face:6\n"
          "pick face:8\n"
          "pick face:8\n"
          "pick face:5\n");
    EXPECT_EQ(Chosen(), (Names{"3", "4", "6"})) << "the box chooses those between; a second pick un-chooses";
    // The box switches itself off after the pick that used it.
    EXPECT_FALSE(panel.tab.intermediateFacesBox->Value().ToBool()) << "the box lives for one pick";
    const PropertyControl& table = *panel.tab.surfaceTable;
    // A header row plus one row per chosen surface: with nothing chosen the table keeps one row,
    // as checked further down.
    EXPECT_EQ(table.Grid().RowCount(), 4);
    EXPECT_EQ(Cell(table, 1, 0), "Цилиндр");
    EXPECT_EQ(Cell(table, 2, 0), "Плоскость");
    // Cells in column 1 show the allowance with two decimals.
    EXPECT_EQ(Cell(table, 3, 1), "0.00");
    EXPECT_TRUE(table.Button(CContourTAB::kButtonClearList)->enabled);
    ASSERT_NE(panel.built, nullptr);
    // The tab's BuiltContour is the object stored through the holder given in CreateTab.
    EXPECT_EQ(panel.tab.BuiltContour(), panel.built.get());
    EXPECT_EQ(panel.tab.gapList->Items().size(), 1u) << "face 5 left out leaves a gap";
    // The host selection mirrors the choice made in the table.
    EXPECT_TRUE(Procedural3D(part).Selection()->IsSelected(TopPart(part)->Faces()[3]));
    EXPECT_FALSE(Procedural3D(part).Selection()->IsSelected(TopPart(part)->Faces()[4]));

    // Two faces apart leave a gap; clearing the list takes the gaps too.
    TabPanel again(CContourTAB::kStockTab, stock, selection.get());
    // Steps 1, 5 and 6 are the clear command. The first and the last come with nothing chosen and
    // must be refused.
    Drive(again,
          "command Поверхности 10653\n"
          "pick face:3\n"
          "pick face:8\n"
          "print \"Разрывы контура\"\n"
          "command Поверхности 10653\n"
          "command Поверхности 10653\n");
    EXPECT_TRUE(Refused(1)) << "nothing chosen: the button is disabled";
    EXPECT_TRUE(Refused(6)) << "and disabled again after clearing";
    EXPECT_TRUE(Chosen().empty());
    // Clearing deletes the built contour through the holder.
    EXPECT_EQ(again.built, nullptr);
    EXPECT_TRUE(again.tab.gapList->Items().empty()) << "no gap of the deleted contour stays listed";
    EXPECT_FALSE(again.tab.gapList->Visible());
    EXPECT_EQ(again.tab.surfaceTable->Grid().RowCount(), 1);
}

// A choice read back that lost its unit (the line along the axis, chosen by
// number, lies on no face) shows none, but is still cleared: a face picked
// and picked again leaves the button on, and the clearing makes the choice
// anew, with nothing lost.
TEST_F(ContourTabPanelTest, AChoiceThatLostItsUnitIsClearedAnew) {
    // The first unit has no source object, so the choice saved below is tied to no face.
    ASSERT_EQ(selection->GetUnit(0)->GetSourceObject(0), nullptr);
    selection->GetUnit(0)->Selected = true;
    // Saving and then loading into a fresh clone reproduces a choice read back from a document.
    ASSERT_TRUE(selection->Save("Zarvento.Turn.0.W"));
    selection = GetSPID()->GetDetailContour()->Clone();
    stock.partContour = selection.get();
    ASSERT_TRUE(selection->Load("Zarvento.Turn.0.W"));
    // The loaded choice is not counted by Chosen, yet HasSelectedUnitWithoutObject still reports
    // it.
    ASSERT_TRUE(Chosen().empty());
    ASSERT_TRUE(selection->HasSelectedUnitWithoutObject());
    TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
    // Face 3 is picked and unpicked, leaving nothing visibly chosen. The clear command is still
    // accepted because of the hidden choice.
    Drive(panel, "pick face:3\npick face:3\ncommand Поверхности 10653\n");
    EXPECT_FALSE(Refused(3)) << "the unit lost keeps the button on";
    EXPECT_TRUE(Chosen().empty());
    // After clearing, the hidden choice is gone as well.
    EXPECT_FALSE(selection->HasSelectedUnitWithoutObject());
}

TEST_F(ContourTabPanelTest, TableValuesAreCheckedAndRefusalsPutTheOldValueBack) {
    TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
    // Row 1: the cylinder of face 3 (a line 35 long); row 2: the fillet (an arc).
    Drive(panel,
          "pick face:3\n"
          "pick face:9\n"
          "edit Поверхности 1 1 0\n"           // 3
          "edit Поверхности 1 1 -0.0000001\n"  // 4
          "edit Поверхности 2 1 500\n"         // 5
          "edit Поверхности 2 1 499.99\n"      // 6
          "edit Поверхности 2 1 1,5\n"         // 7
          "edit Поверхности 2 1 nan\n"         // 8
          "edit Поверхности 1 2 -35\n"         // 9
          "edit Поверхности 1 2 -70\n"         // 10
          "edit Поверхности 1 3 -5\n"          // 11
          "edit Поверхности 2 3 2\n"           // 12
          "edit Поверхности 2 2 -3.36\n");     // 13
    const CUnit& line = *selection->GetUnit(3);
    const CUnit& arc = *selection->GetUnit(9);
    // In column 1 the value 0 and then -0.0000001 are both accepted, and the last one stands.
    EXPECT_DOUBLE_EQ(line.OffsetDistance(), -0.0000001) << "above -EPS is taken";
    EXPECT_DOUBLE_EQ(arc.OffsetDistance(), 1.5) << "500 refused, 499.99 taken, \"1,5\" reads 1.5, nan refused";
    EXPECT_DOUBLE_EQ(line.StartExtension(), 0.0) << "-35 and -70 leave nothing of the line";
    EXPECT_DOUBLE_EQ(line.EndExtension(), -5.0);
    EXPECT_DOUBLE_EQ(arc.StartExtension(), -3.36) << "an arc takes what would turn it";
    EXPECT_DOUBLE_EQ(arc.EndExtension(), 2.0);
    const PropertyControl& table = *panel.tab.surfaceTable;
    // Column 2 is the start extension. After both refusals the cell shows the previous 0.00.
    EXPECT_EQ(Cell(table, 1, 2), "0.00") << "the old value is back in the cell";
    EXPECT_EQ(Cell(table, 2, 1), "1.50");
    // Four boxes in step order: 500 and nan refused as allowances, then -35 and -70 refused
    // because the line would degenerate.
    EXPECT_EQ(Boxes(), (Names{CContourTAB::kAllowanceMessage, CContourTAB::kAllowanceMessage,
                              CContourTAB::kDegenerateMessage, CContourTAB::kDegenerateMessage}));
    EXPECT_EQ(MessageLog::Instance().Entries().front().caption, "Orbisel");
    EXPECT_NE(panel.built, nullptr);
}

TEST_F(ContourTabPanelTest, TheCommonAllowanceLocksTheHColumn) {
    TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
    // h 2 is set on row 1 first. Then the common allowance is switched on, 500 is tried (refused)
    // and 0.5 set. Finally an edit of h is tried (step 7).
    Drive(panel,
          "pick face:3\n"
          "pick face:5\n"
          "edit Поверхности 1 1 2\n"
          "set \"Общий припуск, мм\" on\n"
          "set \"Общий припуск для всех поверхностей, мм (на радиус)\" 500\n"
          "set \"Общий припуск для всех поверхностей, мм (на радиус)\" 0.5\n"
          "edit Поверхности 2 1 3\n"
          "print Поверхности\n");
    EXPECT_TRUE(Refused(7)) << "the h column cannot be edited";
    const PropertyControl& table = *panel.tab.surfaceTable;
    // With the common allowance on, every row shows it in place of its own h.
    EXPECT_EQ(Cell(table, 1, 1), "0.50");
    EXPECT_EQ(Cell(table, 2, 1), "0.50");
    EXPECT_TRUE(stock.isPripuskZ);
    EXPECT_DOUBLE_EQ(stock.PripuskZ, 0.5);
    // Only the 500 raises a box. The refused cell edit shows only in the output.
    EXPECT_EQ(Boxes(), (Names{CContourTAB::kAllowanceMessage}));
    // A new panel on the same builder reads isPripuskZ back. Switching it off restores each row's
    // own value and leaves the common field disabled.
    TabPanel off(CContourTAB::kStockTab, stock, selection.get());
    Drive(off, "set \"Общий припуск, мм\" off\n");
    EXPECT_EQ(Cell(*off.tab.surfaceTable, 1, 1), "2.00") << "each surface's own h again";
    EXPECT_EQ(off.tab.surfaceTable->ReadOnlyColumns(), 1);
    EXPECT_FALSE(off.tab.commonAllowanceField->Enabled());
}

TEST_F(ContourTabPanelTest, ASketchIsPickedAndDroppedByASecondPickOrForWantOfAContour) {
    // Makes a sketch on lsc1's ZX plane. With curves it holds two connected lines for the builder
    // to make a contour from; without them it has none.
    auto drawn = [&](const char* name, bool withCurves) {
        std::shared_ptr<HostSketch> sketch = part->AddSketch(name);
        sketch->SetPlane(lsc1, LocalCoordinateSystem::kPlaneZX);
        if (withCurves) {
            sketch->Objects().LineSeg(0, 25, -90, 25, 1);
            sketch->Objects().LineSeg(-90, 25, -90, 0, 1);
        }
        return sketch;
    };
    const auto a = drawn("ЭскизА", true), b = drawn("ЭскизБ", true), empty = drawn("Пустой", false);
    TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
    // Step 1 switches to the sketch method, so the face pick in step 2 is refused. Each later
    // sketch pick replaces the one before.
    Drive(panel,
          "command \"Способ построения контура\" 10001\n"
          "pick face:3\n"
          "pick ЭскизА\n"
          "pick ЭскизБ\n"
          "pick ЭскизА\n");
    EXPECT_TRUE(Refused(2)) << "no face is picked in the sketch method";
    EXPECT_EQ(panel.tab.GetSketch(), a) << "A, B, then A again chooses A";
    EXPECT_EQ(panel.tab.sketchNameField->Value().ToBStr(), "ЭскизА");
    EXPECT_FALSE(Procedural3D(part).Picks().Contains(b)) << "the replaced sketch left the pick list";
    ASSERT_NE(panel.built, nullptr);
    EXPECT_EQ(stock.buildMethod, CContourTAB::kMethodSketch);

    TabPanel again(CContourTAB::kStockTab, stock, selection.get());
    // This panel starts with sketch A already held: picking B replaces it, and picking B again
    // drops it.
    again.sketch = a;
    Drive(again,
          "pick ЭскизБ\n"
          "pick ЭскизБ\n");
    EXPECT_EQ(again.tab.GetSketch(), nullptr) << "the second pick un-picks it";
    // With no sketch the name field shows a single space, not an empty string.
    EXPECT_EQ(again.tab.sketchNameField->Value().ToBStr(), " ");
    EXPECT_EQ(again.built, nullptr);

    TabPanel third(CContourTAB::kStockTab, stock, selection.get());
    // A sketch without curves builds nothing, so the tab drops it and takes it off the pick list.
    Drive(third, "pick Пустой\n");
    EXPECT_EQ(third.tab.GetSketch(), nullptr) << "no contour: the sketch is dropped again";
    EXPECT_EQ(third.tab.sketchNameField->Value().ToBStr(), " ") << "and its name goes with it";
    EXPECT_FALSE(Procedural3D(part).Picks().Contains(empty));
}

TEST_F(ContourTabPanelTest, MethodViewsShowTheirControlsAndTheStockFileIsOpenedAndUnlinked) {
    part->SaveAs((folder.Path() / "part.rdp").string());
    const std::string other = (folder.Path() / "stock.rdp").string();
    // Dialog results and answers are used in queue order. The first open returns the part's own
    // file and the second the other file. The first unlink question gets No and the second Yes.
    FileDialogs::Instance().QueueOpen(part->FilePath());
    FileDialogs::Instance().QueueOpen(other);
    MessageLog::Instance().QueueAnswer(IDNO_);
    MessageLog::Instance().QueueAnswer(IDYES_);
    TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
    CContourTAB& tab = panel.tab;
    std::vector<std::string> views;
    // A nine-character mask with one character per listed control, 1 when visible.
    auto view = [&] {
        std::string v;
        for (const PropertyControl* c :
             {tab.surfaceTable, tab.gapList, tab.intermediateFacesBox, tab.sketchNameField, tab.reverseBox,
              tab.fileNameField, tab.openFileGroup, tab.barLengthField, tab.barFaceZField})
            v += c->Visible() ? '1' : '0';
        return v;
    };
    Drive(panel, "pick face:3\npick face:8\nprint Поверхности\n");
    views.push_back(view());
    // An empty Drive shows the panel again, which rebuilds its controls before the direct commands
    // below.
    Drive(panel, "");
    // The masks below show which controls each of these commands brings up. The last command
    // returns to the faces view.
    for (int id : {10001, 10003, 10004, 10002}) {
        tab.OnControlCommand(*tab.methodGroup, id);
        views.push_back(view());
    }
    EXPECT_EQ(views, (Names{"111000000", "000110000", "000001100", "000000011", "111000000"}));
    // After the direct commands the builder is back in the faces method.
    EXPECT_EQ(stock.buildMethod, CContourTAB::kMethodFaces);

    tab.OnControlCommand(*tab.methodGroup, CContourTAB::kButtonModel);
    EXPECT_FALSE(tab.removeLinkGroup->Button(CContourTAB::kButtonRemoveLink)->enabled);
    // The part's own file is open in a window, so it is refused with a host message and no file is
    // taken.
    tab.OnControlCommand(*tab.openFileGroup, CContourTAB::kButtonOpenFile);
    EXPECT_EQ(MessageLog::Instance().Texts(MessageRole::HostMessage), (Names{CContourTAB::kOpenInWindowMessage}));
    EXPECT_EQ(stock.GetFileName(), "") << "the active document is refused";
    tab.OnControlCommand(*tab.openFileGroup, CContourTAB::kButtonOpenFile);
    EXPECT_EQ(stock.GetFileName(), other);
    EXPECT_EQ(tab.fileNameField->Value().ToBStr(), other);
    EXPECT_TRUE(tab.removeLinkGroup->Button(CContourTAB::kButtonRemoveLink)->enabled);
    // Both queued dialogs were used. The filter offers only .rdp files.
    ASSERT_EQ(FileDialogs::Instance().Entries().size(), 2u);
    EXPECT_EQ(FileDialogs::Instance().Entries()[0].request.filter, "Модель (*.rdp)|*.rdp|");

    tab.OnControlCommand(*tab.removeLinkGroup, CContourTAB::kButtonRemoveLink);
    EXPECT_EQ(stock.GetFileName(), other) << "\"Отмена\" keeps the link";
    tab.OnControlCommand(*tab.removeLinkGroup, CContourTAB::kButtonRemoveLink);
    EXPECT_EQ(stock.GetFileName(), "");
    EXPECT_EQ(tab.fileNameField->Value().ToBStr(), "");
    EXPECT_FALSE(tab.removeLinkGroup->Button(CContourTAB::kButtonRemoveLink)->enabled);
    // Unlinking the file also deletes the built contour.
    EXPECT_EQ(panel.built, nullptr);
    const Names questions = MessageLog::Instance().Texts(MessageRole::Question);
    EXPECT_EQ(questions, (Names{CContourTAB::kRemoveLinkQuestion, CContourTAB::kRemoveLinkQuestion}));

    // Bar sizes build the stock.
    tab.OnControlCommand(*tab.methodGroup, CContourTAB::kButtonBar);
    // Each field change goes through OnChangeControlValue, as a user's edit would.
    for (auto [field, value] : {std::pair{tab.barLengthField, 90.0}, {tab.barDiameterField, 50.0}}) {
        field->SetValue(Variant::R8(value));
        tab.OnChangeControlValue(*field);
    }
    EXPECT_DOUBLE_EQ(stock.barDiameter, 50.0);
    EXPECT_NE(panel.built, nullptr);
}

TEST_F(ContourTabPanelTest, GapJoinsShowTheChosenButtonAndRebuildOnlyOnAChange) {
    TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
    Drive(panel, "pick face:3\npick face:6\n");
    CContourTAB& tab = panel.tab;
    ASSERT_EQ(tab.gapList->Items().size(), 1u);
    // A panel shown again makes its controls anew.
    auto gaps = [&]() -> PropertyControl& { return *tab.gapList; };
    // One character per join button, first button first.
    auto pressed = [&] {
        std::string p;
        for (int k = 0; k < CContourTAB::kJoinTypes; ++k)
            p += gaps().Button(CContourTAB::kButtonJoin1 + k)->pressed ? '1' : '0';
        return p;
    };
    auto enabled = [&] {
        std::string p;
        for (int k = 0; k < CContourTAB::kJoinTypes; ++k)
            p += gaps().Button(CContourTAB::kButtonJoin1 + k)->enabled ? '1' : '0';
        return p;
    };
    EXPECT_EQ(enabled(), "0000") << "no gap chosen yet";
    // Gap 0 is selected, then the first join button is pressed.
    Drive(panel,
          "select \"Разрывы контура\" 0\n"
          "print \"Разрывы контура\"\n"
          "command \"Разрывы контура\" 10601\n");
    EXPECT_EQ(enabled(), "1111") << "the neighbours meet: the corner join is offered";
    EXPECT_EQ(pressed(), "1000") << "the chosen join";
    // The chosen join is stored in the selection as relation 1 between units 3 and 6.
    EXPECT_EQ(selection->GetRelation(3, 6), 1);
    const Contour* before = panel.built.get();
    // Pressing the join the gap already has keeps the same built contour.
    tab.OnControlCommand(gaps(), CContourTAB::kButtonJoin1);
    EXPECT_EQ(panel.built.get(), before) << "the join it has: no rebuild";
    // A rebuild releases every pressed button until a gap is chosen again.
    tab.RebuildContour();
    EXPECT_EQ(pressed(), "0000") << "no join is pressed after a rebuild";
    tab.OnSelectListItem(gaps(), 0, 1);
    EXPECT_EQ(pressed(), "1000") << "choosing the gap again shows its join";

    // Parallel neighbours have no corner to join through.
    tab.OnControlCommand(*tab.surfaceTable, CContourTAB::kButtonClearList);
    // Selecting none and then gap 0 refreshes the buttons for the new gap. The fourth join has no
    // corner to go through, and the builder's own choice is the third.
    Drive(panel, "pick face:3\npick face:8\nselect \"Разрывы контура\" none\nselect \"Разрывы контура\" 0\n");
    EXPECT_EQ(enabled(), "1110");
    EXPECT_EQ(pressed(), "0010") << "the segment join the builder chose first";
}

TEST_F(ContourTabPanelTest, TheBuiltContourIsDrawnInTheScene) {
    // The model layer must be registered for CollectScene to include the contour.
    RegisterModelLayer();
    TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
    Drive(panel,
          "pick face:2\n"
          "set \"Выбирать промежуточные поверхности\" on\n"
          "pick face:8\n"
          "edit Поверхности 1 1 2\n");
    ASSERT_NE(panel.built, nullptr);
    const Scene scene = CollectScene(*part);
    // Contour edges are counted by the settings' colour 1.
    const std::uint32_t edge = SettingsRecord::Global().Colour(1);
    int lines = 0;
    for (const SceneLines& l : scene.lines)
        if (l.colour == edge) ++lines;
    EXPECT_GE(lines, panel.built->Count()) << "every unit of the built contour is drawn";
    EXPECT_GE(scene.meshes.size(), TopPart(part)->Faces().size()) << "with its surfaces on the stock tab";
    const fs::path png = folder.Path() / "contour.png";
    ScenePicture::Render(scene).WritePng(png.string());
    EXPECT_TRUE(fs::exists(png));
    // The picture is copied out only when the environment variable names a target path.
    if (const char* keep = std::getenv("ZARVENTO_KEEP_PICTURE"))
        fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
}

TEST_F(ContourTabPanelTest, OperationTabsHaveTwoMethodsAndCallTheirOwner) {
    struct Case {
        char kind;
        int type;
        bool allowance;
    } cases[] = {{'w', 1, true}, {'w', 4, true}, {'w', 5, false}, {'w', 6, false}, {'w', 7, false}, {'s', 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + std::to_string(c.type));
        // Each case gets its own clone and a plain CContourBuilder, so cases do not share choices.
        std::unique_ptr<Contour> choice = GetSPID()->GetDetailContour()->Clone();
        CContourBuilder builder;
        builder.partContour = choice.get();
        TabPanel panel(c.kind, builder, choice.get(), c.type);
        panel.reference = GetSPID()->GetDetailContour()->Clone();
        // Picks a face, then switches to the first method and back to the second. The switches
        // produce the show-group hooks.
        Drive(panel,
              "pick face:3\ncommand \"Способ построения контура\" 10001\n"
              "command \"Способ построения контура\" 10002\n");
        CContourTAB& tab = panel.tab;
        std::vector<int> buttons;
        for (const PropertyButton& b : tab.methodGroup->Buttons()) buttons.push_back(b.id);
        EXPECT_EQ(buttons, (std::vector<int>{10001, 10002}));
        EXPECT_EQ(tab.commonAllowanceBox != nullptr, c.allowance);
        EXPECT_EQ(tab.commonAllowanceField != nullptr, c.allowance);
        EXPECT_EQ(tab.fileNameField, nullptr);
        EXPECT_EQ(tab.barLengthField, nullptr);
        EXPECT_NE(tab.showStockContourBox, nullptr);
        EXPECT_EQ(tab.showOtherContourBox->Hint(),
                  c.kind == 'w' ? "Показать/скрыть исходный контур" : "Показать/скрыть рабочий контур");
        EXPECT_EQ(builder.sourceContour, c.kind == 'w' ? panel.reference.get() : nullptr)
            << "a working contour is closed onto the reference contour";
        // A source tab is created without an owner, so no hook can run.
        if (c.kind == 's') {
            EXPECT_TRUE(panel.hooks.empty()) << "a source tab has no owner";
            continue;
        }
        // Before the first hook: the method group, a divider, the sketch name
        // and the direction box; before the second the table, its allowance
        // controls, the intermediate-faces box, the gap list and a divider.
        const std::string geometry = "geometry group after control " + std::to_string(c.allowance ? 10 : 8);
        // The groups are made first. Closing segments then follow each build or switch, with show
        // group 1 and then 0 for the two switches.
        const Names expected{"mode group after control 4", geometry,       "closing segments", "show group 1",
                             "closing segments",           "show group 0", "closing segments"};
        EXPECT_EQ(panel.hooks, expected);
    }
}

TEST_F(ContourTabPanelTest, CaptionsImagesAndGridFollowTheHostVersion) {
    struct Look {
        std::string method, surfaces, intermediate, table;
        HostImage sketchImage, joinImage;
        std::string entryText;
        int controls, tableHeight, firstWidth;
    };
    // Sets the host version, shows a stock panel with no steps and reads its captions, images,
    // control count and table sizes.
    auto look = [&](int host) {
        SetHostVersion({host, 0, 0, 0});
        TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
        Drive(panel, "");
        const CContourTAB& tab = panel.tab;
        const PropertyButton& sketch = *tab.methodGroup->Button(CContourTAB::kButtonSketch);
        return Look{tab.methodGroup->Caption(),
                    tab.showSurfacesBox->Caption(),
                    tab.intermediateFacesBox->Caption(),
                    tab.surfaceTable->Caption(),
                    sketch.image,
                    tab.gapList->Button(CContourTAB::kButtonJoin1)->image,
                    sketch.secondText,
                    tab.HostTab()->ControlCount(),
                    tab.surfaceTable->Height(),
                    tab.surfaceTable->ColumnWidths().at(0)};
    };
    // Host 16 and host 17 are compared. Up to 16 images come from the library by command id; from
    // 17 they come from the host's own images.
    const Look old = look(16), fresh = look(17);
    EXPECT_EQ(old.method, "");
    EXPECT_EQ(old.surfaces, "");
    EXPECT_EQ(old.intermediate, "");
    EXPECT_EQ(old.table, "Поверхности");
    EXPECT_EQ(old.sketchImage, HostImage::Library(10001));
    EXPECT_EQ(old.joinImage, HostImage::Library(10601));
    EXPECT_EQ(old.entryText, "");
    EXPECT_EQ(fresh.method, "Способ задания заготовки");
    EXPECT_EQ(fresh.surfaces, "Показать поверхности заготовки");
    EXPECT_EQ(fresh.intermediate, "Вкл. выбор промежуточных граней");
    EXPECT_EQ(fresh.table, "");
    EXPECT_EQ(fresh.sketchImage, HostImage::Host(57435));
    EXPECT_EQ(fresh.joinImage, HostImage::Host(57398));
    EXPECT_EQ(fresh.entryText, "Zarvento");
    EXPECT_EQ(old.controls, fresh.controls + 2) << "the two dividers up to host 16";
    EXPECT_EQ(old.tableHeight, 235);
    EXPECT_EQ(fresh.tableHeight, 300);
    EXPECT_EQ(old.firstWidth, 90);
    EXPECT_EQ(fresh.firstWidth, 100);
}

TEST_F(ContourTabPanelTest, ThePlanDataRebuildsTheStockThroughTheAttachedTab) {
    TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
    Drive(panel, "pick face:3\npick face:4\n");
    // The built contour is dropped so that its reappearance proves the tab rebuilt it.
    panel.built.reset();
    CSPID& planData = *GetSPID();
    // With pStockTab set, CreateSourceContour leaves the rebuild to the tab and returns nullptr.
    // The pointer is cleared again so the plan data does not keep the panel's tab.
    planData.pStockTab = &panel.tab;
    EXPECT_EQ(planData.CreateSourceContour(), nullptr) << "the tab rebuilds instead";
    planData.pStockTab = nullptr;
    EXPECT_NE(panel.built, nullptr);
}

TEST_F(ContourTabPanelTest, ANewCopyOfTheDataLeavesNothingOfTheOldOneCurrent) {
    TabPanel panel(CContourTAB::kStockTab, stock, selection.get());
    // Selecting row 2 makes unit 5 the current surface.
    Drive(panel, "pick face:3\npick face:5\nselect Поверхности 2 0\n");
    CContourTAB& tab = panel.tab;
    ASSERT_EQ(tab.CurrentSurface(), selection->GetUnit(5));
    // The owner makes a new copy, re-points the tab and deletes the old one.
    std::unique_ptr<Contour> copy = selection->Clone();
    stock.partContour = copy.get();
    // SetContext re-points the tab to the copy before the old selection is destroyed.
    tab.SetContext(GetSPID()->GetDetailContour(), copy.get(), &panel.built, &stock);
    selection.reset();
    // The current surface belonged to the old copy, so the tab forgets it.
    EXPECT_EQ(tab.CurrentSurface(), nullptr);
    // Activating and clearing highlights now touch only the new copy, which still holds both
    // chosen surfaces.
    tab.OnActivate();
    tab.ClearHighlight();
    EXPECT_NE(panel.built, nullptr);
    EXPECT_EQ(tab.GetSurfaces()->GetSelectedCount(), 2);
    // The copy becomes the fixture's selection, so the member owns it again, as the builder
    // already points at it.
    selection = std::move(copy);
}

}  // namespace
}  // namespace zarvento::test
