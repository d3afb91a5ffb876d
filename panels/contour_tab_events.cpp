// The contour tab's answers to the user: picks of faces and sketches, the
// surface table and the gap list, value edits with their checks, the method
// commands, the stock file and the gap joins.
#include <charconv>
#include <cmath>

#include "geometry/gap_unit.h"
#include "geometry/primitives.h"
#include "model/contour_builder.h"
#include "model/contour_builder_zagotovka.h"
#include "panels/contour_tab.h"
#include "panels/contour_tab_owner.h"
#include "panels/control_events.h"
#include "plan/command_door.h"
#include "plan/spid.h"
#include "platform/core/messages.h"
#include "platform/dialogs/file_dialogs.h"
#include "platform/dialogs/property_control.h"
#include "platform/dialogs/selection_manager.h"
#include "platform/documents/host_application.h"
#include "platform/documents/settings_record.h"
#include "platform/host/host_document_3d.h"
#include "platform/processes/module.h"

namespace zarvento {

namespace {

constexpr const char* kMessageCaption = "Orbisel";
constexpr int kExclamation = 0x30;

void Warn(const char* text) { HostMessageBox(text, kMessageCaption, kExclamation); }

// The smaller angle between two directions.
double AngleBetween(double a, double b) {
    // The difference is folded into [0, 2π) and then down to at most π. Example: for a = 0.1 and b
    // = 2π − 0.1, d is 2π − 0.2, which is above π, so the result is 0.2.
    const double d = std::fmod(std::fabs(a - b), 2 * PI);
    return d > PI ? 2 * PI - d : d;
}

}  // namespace

// Reads a number typed into a table cell. Empty or blank text, unreadable text, infinities and NaN
// give no value. Example: " +1,5" becomes " +1.5", the blank and the plus are skipped, and 1.5 is
// returned.
std::optional<double> CContourTAB::ReadCellNumber(const std::string& typed) {
    // A comma typed in a number is its decimal point, as in every edit of the host.
    std::string text = typed;
    for (char& c : text)
        if (c == ',') c = '.';
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return std::nullopt;
    // std::from_chars accepts a leading minus but not a plus, so a plus sign is stepped over here.
    if (text[i] == '+') ++i;
    double v = 0.0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // chars_format::general takes both fixed and exponent forms, so "2e3" reads as 2000.
    const auto [end, error] = std::from_chars(first, last, v, std::chars_format::general);
    if (error != std::errc() || end == first || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Join types 1 to 3 are allowed on any gap. The corner join is allowed only on a gap unit with
// both neighbours, and only when IntersectNeighbours, run on a fresh gap unit, returns 1. Any
// other type is refused.
bool CContourTAB::JoinAllowed(const CUnit& gap, int joinType) {
    if (joinType >= 1 && joinType <= 3) return true;
    if (joinType != kGapCorner) return false;
    const auto* g = dynamic_cast<const CGapUnit*>(&gap);
    if (!g || !g->PrevUnit || !g->NextUnit) return false;
    // A copy finds the corner, so the gap shown keeps its own.
    CGapUnit probe;
    return probe.IntersectNeighbours(*g->PrevUnit, *g->NextUnit) == 1;
}

// Finds the positions i and j, in the selection contour, of the source units of the gap's two
// neighbours; these index the relation table that stores the join for that pair. False when the
// gap has no neighbours, when there is no selection contour, or when either position lies outside
// 0 to RelationSize() − 1.
bool CContourTAB::GapPair(const CUnit& gap, int& i, int& j) const {
    const auto* g = dynamic_cast<const CGapUnit*>(&gap);
    if (!g || !g->PrevUnit || !g->NextUnit || !selectionContour_) return false;
    i = selectionContour_->IndexOf(g->PrevUnit->SourceUnit);
    j = selectionContour_->IndexOf(g->NextUnit->SourceUnit);
    const int size = selectionContour_->RelationSize();
    return i >= 0 && j >= 0 && i < size && j < size;
}

// ---- picks ----

bool CContourTAB::FilterObject(const HostObjectPtr& object) {
    // Answers whether the host may pick the object. In the faces method only objects the builder
    // has a unit for pass. An object already chosen also becomes the current surface, highlighted,
    // and its table row is made current.
    if (!object || !contourBuilder_) return false;
    if (buildMethod_ == kMethodSketch) {
        // The sketch method picks sketches (the builder's own test answers
        // for faces).
        return object->ObjectType() == HostSketch::kObjectType;
    }
    if (buildMethod_ != kMethodFaces || !contourBuilder_->HasUnitForObject(object)) return false;
    // Without a selection contour there is no chosen list to search, so any face with a unit
    // passes.
    if (!selectionContour_) return true;
    const int n = selectionContour_->GetSelectedCount();
    for (int k = 0; k < n; ++k) {
        CUnit* unit = selectionContour_->GetSelectedUnit(k);
        if (!SameHostObject(unit->GetSourceObject(0), object)) continue;
        // The highlight moves only when the current surface changes. The old surface is
        // unhighlighted before the pointer moves, so the right element loses its mark.
        if (unit != currentSurface_) {
            InUpdateBracket([&] {
                UnhighlightCurrentElement();
                currentSurface_ = unit;
                HighlightCurrentElement();
            });
        }
        // Table rows count the chosen units from 1: unit k sits on row k + 1, which
        // OnSurfaceRowSelected reads back as r − 1.
        currentRow_ = k + 1;
        if (surfaceTable) {
            surfaceTable->Grid().SetCurrentRow(currentRow_);
            surfaceTable->Grid().Redraw();
        }
        break;
    }
    return true;
}

bool CContourTAB::OnSelectObject(const HostObjectPtr& object) {
    // Every path answers true; the work lies in what changes in the choice, the table and the
    // built contour.
    if (!selectionContour_ || !object || !contourBuilder_) return true;
    if (buildMethod_ == kMethodFaces) {
        if (!contourBuilder_->HasUnitForObject(object)) return true;
        // The current element loses its highlight before the builder changes which units are
        // chosen.
        InUpdateBracket([&] { UnhighlightCurrentElement(); });
        contourBuilder_->HighlightUnit(object);
        const int n = selectionContour_->GetSelectedCount();
        if (surfaceTable)
            surfaceTable->EnableButton(kButtonClearList, n > 0 || selectionContour_->HasSelectedUnitWithoutObject());
        // With intermediate faces on, a pick that follows an earlier one also chooses the faces
        // between them. The option then switches itself off, box included, so it acts on one pick
        // only.
        if (intermediateFaces_ && lastPickedFace_ && n > 0) {
            selectionContour_->SelectBetween(lastPickedFace_, object);
            intermediateFaces_ = false;
            if (intermediateFacesBox) intermediateFacesBox->SetValue(Variant::Bool(false));
        }
        lastPickedFace_ = object;
        // A surface no longer chosen is no longer current.
        if (currentSurface_ && !currentSurface_->Selected) currentSurface_ = nullptr;
        FillElementList();
        // The table is refilled first. The picked unit's position among the chosen ones, when it
        // has one, then selects row position + 1.
        const int position = ChosenPosition(selectionContour_->FindUnitByObject(object));
        if (position >= 0 && surfaceTable) {
            surfaceTable->Grid().SetCurrentRow(position + 1);
            surfaceTable->Grid().Redraw();
        }
        RebuildContour();
        return true;
    }
    if (buildMethod_ != kMethodSketch || object->ObjectType() != HostSketch::kObjectType) return true;
    HostDocument3D* document = Document3D();
    if (!document) return true;
    PickCollection& picks = document->Picks();
    // A sketch not yet picked replaces the current one; picking the current sketch again drops it.
    if (!picks.Contains(object)) {
        if (sketch_) {
            // The sketch it replaces leaves the pick list too, so that picking
            // that one again chooses it rather than dropping it.
            if (SelectionManager* manager = HostSelectionManager()) manager->Unselect(sketch_);
            picks.Remove(sketch_);
        }
        if (sketchNameField) sketchNameField->SetValue(Variant::BStr(object->Name()));
        picks.Add(object);
        sketch_ = std::dynamic_pointer_cast<HostSketch>(object);
    } else {
        if (sketchNameField) sketchNameField->SetValue(Variant::BStr(" "));
        picks.Remove(object);
        sketch_.reset();
    }
    RebuildContour();
    if (!BuiltContour()) {
        // No contour from the sketch: it is dropped again, its name too.
        picks.Remove(object);
        sketch_.reset();
        // The builder's own sketch is reset as well, so the builder keeps no sketch either.
        contourBuilder_->sketch.reset();
        if (sketchNameField) sketchNameField->SetValue(Variant::BStr(" "));
    }
    return true;
}

// ---- lists ----

bool CContourTAB::OnSelectListItem(PropertyControl& control, int index, int selected) {
    if (!selectionContour_) return false;
    using Self = CContourTAB;
    // Each row ties a control member to a handler. The table and the gap list both pass the row
    // and whether it is now selected.
    static constexpr ControlEvents<Self, int, int> kRows[] = {
        {&Self::surfaceTable, [](Self& p, PropertyControl&, int, int chosen) { p.OnSurfaceRowSelected(chosen); }},
        {&Self::gapList, [](Self& p, PropertyControl&, int row, int chosen) { p.OnGapSelected(row, chosen); }},
    };
    DispatchControlEvent(kRows, *this, control, index, selected);
    return true;
}

void CContourTAB::OnSurfaceRowSelected(int selected) {
    // Only a selection acts; a deselection leaves the current surface as it is.
    if (!selected) return;
    const int r = surfaceTable->CurrentRow();
    const int n = selectionContour_->GetSelectedCount();
    // Row r counts the chosen units from 1, so rows outside 1..n are ignored.
    if (r < 1 || r > n) return;
    CUnit* unit = selectionContour_->GetSelectedUnit(r - 1);
    if (unit && unit != currentSurface_) {
        InUpdateBracket([&] {
            UnhighlightCurrentElement();
            currentSurface_ = unit;
            currentRow_ = r;
            HighlightCurrentElement();
        });
    }
    currentRow_ = r;
}

void CContourTAB::OnGapSelected(int index, int selected) {
    Contour* built = BuiltContour();
    // The list index is the gap's index in the built contour. With no built contour or a negative
    // index there is nothing to do.
    CUnit* gap = built && index >= 0 ? built->GetGapUnit(index) : nullptr;
    if (!gap) return;
    // All gaps are deselected first, so at most one stays marked after a selection.
    built->DeselectGaps();
    // On deselection every join button is disabled and released, and none can be used until a gap
    // is chosen.
    if (!selected) {
        for (int k = 0; k < kJoinTypes; ++k) {
            gapList->EnableButton(kButtonJoin1 + k, false);
            gapList->PressButton(kButtonJoin1 + k, false);
        }
        return;
    }
    currentGap_ = index;
    // Buttons count from kButtonJoin1 for join type 1. Only allowed types are enabled here; for
    // example, the corner button is enabled only where JoinAllowed accepts the neighbours.
    for (int k = 1; k <= kJoinTypes; ++k)
        if (JoinAllowed(*gap, k)) gapList->EnableButton(kButtonJoin1 + k - 1, true);
    ReleaseJoinButtons();
    int i = 0, j = 0;
    // The pressed button shows the join stored for the neighbours' source pair. When the pair is
    // not found, join is 0 and no button is pressed.
    const int join = GapPair(*gap, i, j) ? selectionContour_->GetRelation(i, j) : 0;
    if (join >= 1 && join <= kJoinTypes) gapList->PressButton(kButtonJoin1 + join - 1, true);
    gap->Select();
    ShowContours();
}

// ---- values ----

void CContourTAB::RefuseCell(int row, int column, double old, const char* message) {
    // The cell gets back the value it held before the edit. The warning appears only when a
    // message is given.
    surfaceTable->Grid().SetCellText(row, column, FormatValue(old));
    surfaceTable->Grid().Redraw();
    if (message) Warn(message);
}

void CContourTAB::OnTableValue() {
    const int r = surfaceTable->CurrentRow();
    const int c = surfaceTable->CurrentColumn();
    const int n = selectionContour_->GetSelectedCount();
    // Column 1 is the unit's allowance (its offset distance); columns 2 and 3 are its start and
    // end extensions. Other rows and columns are ignored.
    if (r < 1 || r > n || c < 1 || c > 3) return;
    CUnit* u = selectionContour_->GetSelectedUnit(r - 1);
    const std::optional<double> v = ReadCellNumber(surfaceTable->Grid().CellText(r, c));
    if (c == 1) {
        // An allowance must lie strictly between −EPS and kMaxAllowance, so a tiny negative value
        // from rounding still passes.
        if (!v || *v <= -EPS || *v >= kMaxAllowance)
            RefuseCell(r, c, u->OffsetDistance(), kAllowanceMessage);
        else
            u->SetOffsetDistance(*v);
    } else {
        const double old = c == 2 ? u->StartExtension() : u->EndExtension();
        if (!v) {
            RefuseCell(r, c, old, nullptr);
        } else {
            const double s1 = c == 2 ? *v : u->StartExtension();
            const double s2 = c == 3 ? *v : u->EndExtension();
            // The extended length must stay at least EPS. Example: a unit 10 long with start −6
            // and end −4 gives 0 and is refused.
            if (s1 + u->GetLength() + s2 < EPS) {
                RefuseCell(r, c, old, kDegenerateMessage);
            } else if (u->Kind == kUnitLine) {
                UnitPtr clone = u->Clone();
                clone->SetStartExtension(s1);
                clone->SetEndExtension(s2);
                const UnitPtr offset = clone->GetOffsetUnit(contourBuilder_ && contourBuilder_->isPripuskZ,
                                                            contourBuilder_ ? contourBuilder_->PripuskZ : 0.0);
                if (!offset || AngleBetween(u->GetStartAngle(), offset->GetStartAngle()) > PI / 2) {
                    RefuseCell(r, c, old, kDirectionMessage);
                } else {
                    u->SetStartExtension(s1);
                    u->SetEndExtension(s2);
                }
            } else if (u->Kind == kUnitArc || u->Kind == kUnitComplex) {
                u->SetStartExtension(s1);
                u->SetEndExtension(s2);
            } else {
                RefuseCell(r, c, old, nullptr);
            }
        }
    }
    // The contour is rebuilt after every edit, refused ones included.
    RebuildContour();
}

bool CContourTAB::OnChangeControlValue(PropertyControl& control) {
    if (!selectionContour_ || !contourBuilder_) return true;
    using Self = CContourTAB;
    // The two contour-display boxes share one handler, which redraws the contours.
    static constexpr auto shownContours = [](Self& p, PropertyControl&) { p.ShowContours(); };
    // The four bar fields share one handler. Each writes its matching bar member of a stock
    // builder and then rebuilds; with any other builder the edit is ignored.
    static constexpr auto bar = [](Self& p, PropertyControl& c) {
        auto* stockBuilder = dynamic_cast<CContourBuilderZagotovka*>(p.contourBuilder_);
        if (!stockBuilder) return;
        const double v = c.Value().ToR8();
        if (&c == p.barLengthField) stockBuilder->barLength = v;
        if (&c == p.barDiameterField) stockBuilder->barDiameter = v;
        if (&c == p.barHoleField) stockBuilder->barInnerDiameter = v;
        if (&c == p.barFaceZField) stockBuilder->barZ = v;
        p.RebuildContour();
    };
    static constexpr ControlEvents<Self> kRows[] = {
        {&Self::surfaceTable, [](Self& p, PropertyControl&) { p.OnTableValue(); }},
        {&Self::commonAllowanceBox,
         [](Self& p, PropertyControl& c) {
             // The tab's flag and the builder's isPripuskZ are set from the same value. The table
             // is refilled before the rebuild.
             p.commonAllowance_ = p.contourBuilder_->isPripuskZ = c.Value().ToBool();
             p.FillElementList();
             p.RebuildContour();
         }},
        {&Self::commonAllowanceField,
         [](Self& p, PropertyControl& c) {
             const double v = c.Value().ToR8();
             // The common allowance obeys the same bounds as a unit's allowance. A refused value
             // is replaced in the field by the builder's current one.
             if (!std::isfinite(v) || v <= -EPS || v >= kMaxAllowance) {
                 c.SetValue(Variant::R8(p.contourBuilder_->PripuskZ));
                 Warn(kAllowanceMessage);
             } else {
                 p.contourBuilder_->PripuskZ = v;
                 p.FillElementList();
                 p.RebuildContour();
             }
         }},
        {&Self::intermediateFacesBox, [](Self& p, PropertyControl& c) { p.intermediateFaces_ = c.Value().ToBool(); }},
        {&Self::showSurfacesBox,
         [](Self& p, PropertyControl& c) {
             // Without a built contour there are no surfaces to draw or clear, but the view is
             // still refreshed.
             if (Contour* built = p.BuiltContour()) {
                 if (c.Value().ToBool())
                     p.DrawSurfaces(*built);
                 else
                     built->ClearTessellationFaces();
             }
             RefreshHostView();
         }},
        {&Self::showPartContourBox, shownContours},
        {&Self::showOtherContourBox, shownContours},
        {&Self::showStockContourBox,
         [](Self& p, PropertyControl& c) {
             // The stock contour for display is made from the plan data once, on first use, and is
             // kept for later toggles.
             if (!p.stockDisplayContour_)
                 if (CSPID* planData = GetSPID()) p.stockDisplayContour_ = planData->CreateSourceContour();
             if (p.stockDisplayContour_) {
                 if (c.Value().ToBool())
                     p.stockDisplayContour_->CreateTessellationEdges(SettingsRecord::Global().Colour(1));
                 else
                     p.stockDisplayContour_->ClearTessellationEdges();
             }
             RefreshHostView();
         }},
        {&Self::reverseBox,
         [](Self& p, PropertyControl& c) {
             // The builder reads the reverse flag, so the contour is rebuilt at once.
             p.contourBuilder_->reverseFlag = c.Value().ToBool();
             p.RebuildContour();
         }},
        {&Self::barLengthField, bar},
        {&Self::barDiameterField, bar},
        {&Self::barHoleField, bar},
        {&Self::barFaceZField, bar},
    };
    DispatchControlEvent(kRows, *this, control);
    return true;
}

// ---- commands ----

void CContourTAB::OnClearList() {
    // A choice read back that lost all its units shows none, but is still
    // cleared: it is no choice until it is made anew.
    if (selectionContour_->GetSelectedCount() == 0 && !selectionContour_->HasSelectedUnitWithoutObject()) return;
    // The highlight is removed while the current element is still known, before DeselectAll.
    InUpdateBracket([&] { UnhighlightCurrentElement(); });
    selectionContour_->DeselectAll();
    // Forgetting the last pick keeps a later intermediate-faces pick from reaching back to a face
    // that is no longer chosen.
    lastPickedFace_.reset();
    currentSurface_ = nullptr;
    FillElementList();
    DeleteBuiltContour();
    // The gaps of the deleted contour leave the list with it.
    FillGapList();
    // Nothing is left to clear, so the clear button is disabled.
    surfaceTable->EnableButton(kButtonClearList, false);
    RefreshHostView();
}

void CContourTAB::OnOpenFile() {
    const std::optional<std::string> path = ShowOpenFileDialog("*.rdp,*.rda", "Модель (*.rdp)|*.rdp|");
    if (!path) return;
    HostDocumentPtr active = HeldActiveDocument();
    if (!active)
        if (HostApplication* app = HostApplicationObject()) active = app->ActiveDocumentOrNull();
    // The chosen file is refused when it is the model open in the active document. That document
    // is the held one, or else the host application's active document.
    if (active && *path == active->FilePath()) {
        ShowHostMessage(kOpenInWindowMessage);
        return;
    }
    // Only a stock builder reads a model file; with any other builder nothing changes.
    auto* stockBuilder = dynamic_cast<CContourBuilderZagotovka*>(contourBuilder_);
    if (!stockBuilder) return;
    if (fileNameField) fileNameField->SetValue(Variant::BStr(*path));
    if (removeLinkGroup) removeLinkGroup->EnableButton(kButtonRemoveLink, true);
    // The method is switched to file and the file name is set before the old contours are dropped,
    // so the build that follows uses both.
    stockBuilder->buildMethod = kMethodFile;
    stockBuilder->SetFileName(*path);
    stockBuilder->DeleteContour();
    DeleteBuiltContour();
    std::unique_ptr<Contour> built = stockBuilder->Build();
    // The new contour goes into the slot the tab shows, when there is one; otherwise it is
    // destroyed when this method returns.
    if (builtSlot_) *builtSlot_ = std::move(built);
    ShowContours();
}

void CContourTAB::OnRemoveLink() {
    // Nothing changes unless the user confirms.
    if (!AskQuestion(kRemoveLinkQuestion, "Да", "Отмена")) return;
    auto* stockBuilder = dynamic_cast<CContourBuilderZagotovka*>(contourBuilder_);
    if (fileNameField) fileNameField->SetValue(Variant::BStr(""));
    if (removeLinkGroup) removeLinkGroup->EnableButton(kButtonRemoveLink, false);
    // The field and the button are cleared whatever the builder is; only a stock builder has a
    // file to forget.
    if (stockBuilder) {
        stockBuilder->SetFileName("");
        stockBuilder->DeleteContour();
    }
    DeleteBuiltContour();
    RefreshHostView();
}

void CContourTAB::OnJoinCommand(int joinType) {
    Contour* built = BuiltContour();
    // The join applies to the gap last selected in the list, found by its index.
    CUnit* gap = built && currentGap_ >= 0 ? built->GetGapUnit(currentGap_) : nullptr;
    int i = 0, j = 0;
    if (!gap || !GapPair(*gap, i, j)) return;
    // Choosing the join already stored does nothing, so no rebuild happens.
    if (selectionContour_->GetRelation(i, j) == joinType) return;
    selectionContour_->SetRelation(i, j, joinType);
    DeleteBuiltContour();
    // A working tab sets the reference contour as the builder's source before each build.
    if (kind_ == kWorkingTab) contourBuilder_->sourceContour = ReferenceContour();
    std::unique_ptr<Contour> rebuilt = contourBuilder_->Build();
    if (builtSlot_) *builtSlot_ = std::move(rebuilt);
    built = BuiltContour();
    // The new contour is searched at the same gap index, and the gap found there, if any, is
    // selected.
    if (CUnit* again = built ? built->GetGapUnit(currentGap_) : nullptr) again->Select();
    FillGapList();
    ShowContours();
    // The owner updates its closing segments only after the new contour is in place.
    if (owner_) owner_->UpdateClosingSegments();
    ReleaseJoinButtons();
    // Only the chosen type's button stays pressed.
    gapList->PressButton(kButtonJoin1 + joinType - 1, true);
}

void CContourTAB::OnControlCommand(PropertyControl& control, int id) {
    if (!selectionContour_ || !contourBuilder_) return;
    using Self = CContourTAB;
    static constexpr ControlEvents<Self, int> kRows[] = {
        {&Self::surfaceTable,
         [](Self& p, PropertyControl&, int button) {
             if (button == kButtonClearList) p.OnClearList();
         }},
        {&Self::methodGroup, [](Self& p, PropertyControl&, int button) { p.OnMethodCommand(button); }},
        {&Self::openFileGroup,
         [](Self& p, PropertyControl&, int button) {
             if (button == kButtonOpenFile) p.OnOpenFile();
         }},
        {&Self::removeLinkGroup,
         [](Self& p, PropertyControl&, int button) {
             if (button == kButtonRemoveLink) p.OnRemoveLink();
         }},
        {&Self::gapList,
         [](Self& p, PropertyControl&, int button) {
             // Buttons from kButtonJoin1 onward map to join types counted from 1; for example,
             // kButtonJoin1 + 2 gives type 3.
             if (button >= kButtonJoin1 && button < kButtonJoin1 + kJoinTypes)
                 p.OnJoinCommand(button - kButtonJoin1 + 1);
         }},
    };
    DispatchControlEvent(kRows, *this, control, id);
}

void CContourTAB::OnMethodCommand(int id) {
    int method = -1;
    switch (id) {
        case kButtonSketch: method = kMethodSketch; break;
        case kButtonFaces: method = kMethodFaces; break;
        // The model-file and bar methods exist only on the stock tab. Any other button, or either
        // of those two on another tab, leaves the method unchanged.
        case kButtonModel: method = kind_ == kStockTab ? kMethodFile : -1; break;
        case kButtonBar: method = kind_ == kStockTab ? kMethodBar : -1; break;
        default: break;
    }
    if (method < 0) return;
    buildMethod_ = method;
    // Of the method buttons the group has, only the one clicked stays pressed.
    for (int k = kButtonSketch; k <= kButtonBar; ++k)
        if (methodGroup->Button(k)) methodGroup->PressButton(k, k == id);
    ShowMethodView();
    if (owner_) owner_->ShowControlGroup(method == kMethodSketch ? 1 : 0);
    RebuildContour();
}

}  // namespace zarvento
