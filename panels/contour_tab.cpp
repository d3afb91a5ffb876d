// The contour tab: its binding, controls, method views, tables, drawing and
// rebuild. The handlers of the user's actions are in contour_tab_events.cpp.
#include "panels/contour_tab.h"

#include <cstdio>

#include "model/contour_builder.h"
#include "model/contour_builder_zagotovka.h"
#include "model/tessellation_object.h"
#include "panels/contour_tab_owner.h"
#include "plan/command_door.h"
#include "platform/core/host_major_version.h"
#include "platform/dialogs/property_control.h"
#include "platform/dialogs/selection_manager.h"
#include "platform/documents/host_application.h"
#include "platform/documents/settings_record.h"
#include "platform/host/host_document_3d.h"
#include "platform/processes/module.h"

namespace zarvento {

namespace {

// Images of the method group's buttons: the library's bitmap up to host 16,
// the host's image from 17 on.
struct MethodButton {
    // One entry of the method group: the button's id, its tip, and the host image used from host
    // 17 on. The id also serves as the library bitmap's id on older hosts (see CreateControls).
    int id;
    const char* tip;
    int hostImage;
};
// The order matters: CreateControls stops at the first id above kButtonFaces on tabs other than
// the stock tab, so only the sketch and faces buttons come before that point.
constexpr MethodButton kMethodButtons[] = {
    {CContourTAB::kButtonSketch, "Указать эскиз, содержащий контур", 57435},
    {CContourTAB::kButtonFaces, "Указать поверхности детали", 57432},
    {CContourTAB::kButtonModel, "3D-модель заготовки", 57433},
    {CContourTAB::kButtonBar, "Размеры заготовки из проката", 57434},
};
// Entry k is the tip of join button kButtonJoin1 + k, whose host image is kFirstJoinHostImage + k;
// the array's size is fixed by kJoinTypes.
constexpr const char* kJoinTexts[CContourTAB::kJoinTypes] = {
    "Соединять прямым углом от оси детали",
    "Соединять прямым углом к оси детали",
    "Соединять отрезком",
    "Соединять через точку пересечения",
};
constexpr int kFirstJoinHostImage = 57398;
constexpr int kRemoveLinkHostImage = 57448;
constexpr int kClearListHostImage = 57451;

// The split every host-dependent choice in this file follows: images, captions, sizes, spacers.
bool NewHost() { return HostMajorVersion() >= 17; }

// The hint text doubles as the control's tip.
void SetTexts(PropertyControl& control, const char* caption, const char* hint) {
    control.SetCaption(caption);
    control.SetHint(hint);
    control.SetTip(hint);
}

// Null-tolerant. Controls that exist only on some tab kinds (stock fields, allowance, the
// other-contour box) stay null elsewhere and are passed here unchecked.
void Show(PropertyControl* control, bool visible) {
    if (control) control->SetVisible(visible);
}

}  // namespace

// Two decimals, with any comma turned into a dot, so a C locale that writes commas still yields
// e.g. 0.5 -> "0.50" rather than "0,50".
std::string CContourTAB::FormatValue(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%1.2f", value);
    std::string s = text;
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

// Prefers the document held as active and falls back to the application's active document. The
// result is null when there is no application or no document, and callers skip their work then.
HostDocument3D* CContourTAB::Document3D() {
    HostDocumentPtr doc = HeldActiveDocument();
    if (!doc) {
        HostApplication* app = HostApplicationObject();
        doc = app ? app->ActiveDocumentOrNull() : nullptr;
    }
    return doc ? doc->Document3D() : nullptr;
}

CContourTAB::CContourTAB() = default;
CContourTAB::~CContourTAB() = default;

// Must come before any other call: it binds the tab to slots and a builder owned by its caller,
// and all later methods read them. The unnamed double is ignored.
void CContourTAB::CreateTab(const Contour* partContour, Contour* selectionContour, std::unique_ptr<Contour>* builtSlot,
                            CContourBuilder* builder, std::unique_ptr<Contour>* referenceSlot,
                            std::shared_ptr<HostSketch> sketch, PropertyTab* hostTab, char kind, double,
                            const std::string& entryText, ContourTabOwner* owner) {
    // 1. The context, the method and the colours of the kind.
    partContour_ = partContour;
    // Only a working tab keeps its owner, so owner_ is null on source and stock tabs and every
    // owner hook below is skipped there.
    selectionContour_ = selectionContour;
    builtSlot_ = builtSlot;
    contourBuilder_ = builder;
    referenceSlot_ = referenceSlot;
    owner_ = kind == kWorkingTab ? owner : nullptr;
    // Without a builder the tab starts in the faces view.
    buildMethod_ = builder ? builder->buildMethod : kMethodFaces;
    commonAllowance_ = builder && builder->isPripuskZ;
    sketch_ = std::move(sketch);
    hostTab_ = hostTab;
    kind_ = kind;
    const SettingsRecord& settings = SettingsRecord::Global();
    // Each kind picks its own slots in the settings' colour table: working 3/2/11, stock 1/3/10,
    // and any other kind 2/3/10 for edges, reference and surfaces.
    const int edge = kind == kWorkingTab ? 3 : kind == kStockTab ? 1 : 2;
    const int reference = kind == kWorkingTab ? 2 : 3;
    const int surface = kind == kWorkingTab ? 11 : 10;
    edgeColour_ = settings.Colour(edge);
    referenceColour_ = settings.Colour(reference);
    surfaceColour_ = settings.Colour(surface);

    // 3. The controls.
    if (hostTab_) CreateControls(entryText);

    // 4. No highlight of an earlier panel stays.
    if (HostDocument3D* document = Document3D()) {
        // Clears both host highlight sets in the document before the tables are filled.
        document->Picks().Clear();
        document->SecondHighlights().Clear();
    }
    // 5-7. The tables, the method's view, the table's first cell.
    FillElementList();
    FillGapList();
    ShowMethodView();
    // Row 0 is the fixed header row, so no surface row starts out current.
    if (surfaceTable) {
        surfaceTable->Grid().SetCurrentRow(0);
        surfaceTable->Grid().Redraw();
    }
    // 8-10.
    if (kind_ == kStockTab && showSurfacesBox) showSurfacesBox->SetValue(Variant::Bool(true));
    // Draws the contours after the stock tab's surfaces box is turned on, so a stock tab shows its
    // surfaces from the start.
    ShowContours();
    // Runs last: it overrides captions CreateControls set for old hosts and skips any control that
    // was not made.
    if (NewHost()) SetNewCaptions();
}

// Long: the tab's controls made one after another in the order the user
// sees them, each with its caption, range and tip.
void CContourTAB::CreateControls(const std::string& entryText) {
    // The controls go onto the host's tab, which owns them for the run; the members only keep
    // pointers.
    PropertyTab& tab = *hostTab_;
    const bool newHost = NewHost();
    const bool stock = kind_ == kStockTab;
    // A caption-less check box with the library's off/on images; the off image also fills the
    // third slot.
    auto checkBox = [&](const char* hint, int off, int on, bool value) {
        PropertyControl& box = tab.AddControl(PropertyControlKind::CheckBox);
        SetTexts(box, "", hint);
        box.SetCheckImages(HostImage::Library(off), HostImage::Library(on), HostImage::Library(off));
        box.SetValue(Variant::Bool(value));
        return &box;
    };
    // A button of a group or a bar: the library's bitmap up to host 16; the
    // host's image and the library entry text from 17 on.
    auto button = [&](PropertyControl& control, int id, int bitmap, int hostImage, const char* tip) {
        // On host 17 and later the button also gets the library entry text as its second text.
        control.AddButton(id, newHost ? HostImage::Host(hostImage) : HostImage::Library(bitmap), tip);
        if (newHost) control.SetButtonSecondText(id, entryText);
    };

    // The method group always gets the sketch and faces buttons; the model-file and bar buttons
    // are added only on the stock tab.
    methodGroup = &tab.AddControl(PropertyControlKind::ButtonGroup);
    SetTexts(*methodGroup, "", "Способ построения контура");
    methodGroup->Setup(2);
    for (const MethodButton& b : kMethodButtons) {
        if (!stock && b.id > kButtonFaces) break;
        button(*methodGroup, b.id, b.id, b.hostImage, b.tip);
    }
    // The pressed button is found by offsetting kButtonSketch by the method, so button ids follow
    // the methods' order. When that button was not added (a stock method on another tab), none is
    // pressed.
    if (methodGroup->Button(kButtonSketch + buildMethod_)) methodGroup->PressButton(kButtonSketch + buildMethod_, true);

    // An empty spacer control.
    tab.AddControl(PropertyControlKind::Empty);

    // The stock-only controls start hidden; ShowModelControls shows the file ones and
    // ShowBarControls the bar fields.
    if (stock) {
        fileNameField = &tab.AddControl(PropertyControlKind::TextEdit);
        SetTexts(*fileNameField, "Файл модели", "Файл модели заготовки");
        fileNameField->SetWidth(70);
        fileNameField->SetVisible(false);

        openFileGroup = &tab.AddControl(PropertyControlKind::ButtonGroup);
        SetTexts(*openFileGroup, "", "Открыть файл");
        // The open-file button reuses the model method's bitmap id and host image.
        button(*openFileGroup, kButtonOpenFile, kButtonModel, 57433, "Открыть файл");
        openFileGroup->SetVisible(false);

        removeLinkGroup = &tab.AddControl(PropertyControlKind::ButtonGroup);
        SetTexts(*removeLinkGroup, "Удалить ссылку на файл", "Удалить ссылку на файл");
        button(*removeLinkGroup, kButtonRemoveLink, kButtonRemoveLink, kRemoveLinkHostImage, "Удалить ссылку на файл");
        removeLinkGroup->SetVisible(false);

        // Null when the builder is not a stock builder or is absent; every bar field then starts
        // at 0.
        auto* stockBuilder = dynamic_cast<CContourBuilderZagotovka*>(contourBuilder_);
        auto barField = [&](const char* caption, const char* hint, double minimum, double value) {
            PropertyControl& field = tab.AddControl(PropertyControlKind::RealEdit);
            SetTexts(field, caption, hint);
            field.SetWidth(7);
            // The upper bound is 10000 for all four fields. The lower bound is 1 for length and
            // diameter, 0 for the hole and -10000 for the face's Z.
            field.SetRange(minimum, 10000.0);
            field.SetValue(Variant::R8(value));
            field.SetVisible(false);
            return &field;
        };
        // Each field's value comes from the matching member of the stock builder.
        barLengthField = barField("Длина", "Длина заготовки", 1.0, stockBuilder ? stockBuilder->barLength : 0.0);
        barDiameterField =
            barField("Диаметр", "Диаметр заготовки", 1.0, stockBuilder ? stockBuilder->barDiameter : 0.0);
        barHoleField = barField("Диаметр отверстия", "Диаметр отверстия в заготовке", 0.0,
                                stockBuilder ? stockBuilder->barInnerDiameter : 0.0);
        barFaceZField =
            barField("Z торца", "Координата Z торца заготовки", -10000.0, stockBuilder ? stockBuilder->barZ : 0.0);
    }

    // Hidden until the sketch view shows it with the sketch's name.
    sketchNameField = &tab.AddControl(PropertyControlKind::TextEdit);
    SetTexts(*sketchNameField, "Эскиз", "Эскиз");
    sketchNameField->SetWidth(30);
    sketchNameField->SetVisible(false);

    // The box shows the builder's direction (a box shown on while the
    // builder keeps the sketch's direction would turn nothing when cleared).
    reverseBox =
        checkBox("Сменить направление контура в эскизе", 10131, 10132, contourBuilder_ && contourBuilder_->reverseFlag);
    // On the stock tab the direction box is shown in the sketch view but cannot be changed.
    if (stock) reverseBox->SetEnabled(false);

    // Only a working tab's owner adds its group here, between the direction box and the surface
    // table.
    if (owner_) owner_->CreateContourModeGroup(tab);

    // 10 rows by 4 columns, with row 0 fixed as the header. FillElementList later sets the row
    // count to the selection's size plus one.
    surfaceTable = &tab.AddControl(PropertyControlKind::Grid);
    if (!newHost) SetTexts(*surfaceTable, "Поверхности", "Список поверхностей, относительно которых задается контур");
    surfaceTable->SetGridSize(10, 4);
    surfaceTable->SetFixed(1, 0);
    // FillElementList raises this to two read-only columns when the common allowance is on, so the
    // per-surface h column cannot be edited then.
    surfaceTable->SetReadOnlyColumns(1);
    surfaceTable->SetWidth(290);
    surfaceTable->SetHeight(newHost ? 300 : 235);
    // Column widths per host: the first row for hosts before 17, the second from 17 on.
    const int widths[2][4] = {{90, 55, 55, 55}, {100, 50, 50, 50}};
    for (int c = 0; c < 4; ++c) surfaceTable->SetColumnWidth(c, widths[newHost ? 1 : 0][c]);
    const char* headers[4] = {"Поверхности", "h, мм", "s1, мм", "s2, мм"};
    for (int c = 0; c < 4; ++c) surfaceTable->Grid().SetCellText(0, c, headers[c]);
    // Starts disabled.
    button(*surfaceTable, kButtonClearList, kButtonClearList, kClearListHostImage, "Очистить список");
    surfaceTable->EnableButton(kButtonClearList, false);

    // The allowance controls are made on source and stock tabs, on a working tab without an owner,
    // and when the owner's operation type is 1 to 4. Otherwise both pointers stay null.
    const bool allowance = kind_ != kWorkingTab || !owner_ ||
                           (owner_->ContourTabOperationType() >= 1 && owner_->ContourTabOperationType() <= 4);
    if (allowance) {
        commonAllowanceBox = &tab.AddControl(PropertyControlKind::CheckBox);
        SetTexts(*commonAllowanceBox, "Общий припуск, мм", "Использовать общий припуск для всех поверхностей");
        // The box and the field start from the builder's flag and value, or off and 0 without a
        // builder.
        commonAllowanceBox->SetValue(Variant::Bool(contourBuilder_ && contourBuilder_->isPripuskZ));
        commonAllowanceField = &tab.AddControl(PropertyControlKind::RealEdit);
        SetTexts(*commonAllowanceField, "", "Общий припуск для всех поверхностей, мм (на радиус)");
        commonAllowanceField->SetWidth(6);
        commonAllowanceField->SetValue(Variant::R8(contourBuilder_ ? contourBuilder_->PripuskZ : 0.0));
    }

    // Starts unchecked whatever the builder holds.
    intermediateFacesBox = checkBox("Выбирать промежуточные поверхности", 10113, 10114, false);

    // Hidden until FillGapList finds gaps in the built contour.
    gapList = &tab.AddControl(PropertyControlKind::ListWithButtons);
    SetTexts(*gapList, "Разрывы контура", "Список разрывов между выбранными гранями");
    gapList->SetVisible(false);
    for (int k = 0; k < kJoinTypes; ++k) {
        // One button per join type, all disabled at first.
        button(*gapList, kButtonJoin1 + k, kButtonJoin1 + k, kFirstJoinHostImage + k, kJoinTexts[k]);
        gapList->EnableButton(kButtonJoin1 + k, false);
    }

    // Spacers are added only on hosts before 17.
    if (!newHost) tab.AddControl(PropertyControlKind::Empty);
    if (owner_) owner_->CreateGeometryGroup(tab);

    showPartContourBox = checkBox("Показать/скрыть контур детали", 10107, 10108, true);
    // Each tab toggles the other contour: a working tab shows the source contour, a source tab the
    // working one. A stock tab gets no such box, and ShowContours then leaves the reference
    // untouched.
    if (kind_ == kWorkingTab)
        showOtherContourBox = checkBox("Показать/скрыть исходный контур", 10109, 10110, true);
    else if (kind_ == kSourceTab)
        showOtherContourBox = checkBox("Показать/скрыть рабочий контур", 10111, 10112, true);
    // Every tab but the stock tab can show the stock's contour; the box starts off.
    if (!stock) showStockContourBox = checkBox("Показать/скрыть контур заготовки", 10121, 10122, false);
    if (!newHost) tab.AddControl(PropertyControlKind::Empty);
    // Starts off; CreateTab turns it on for the stock tab.
    showSurfacesBox = checkBox("Показать/скрыть фантом поверхностей контура", 10115, 10116, false);
}

// Each control is checked first, as stock-only and allowance controls may not have been made.
void CContourTAB::SetNewCaptions() {
    if (methodGroup)
        methodGroup->SetCaption(kind_ == kStockTab ? "Способ задания заготовки" : "Способ создания контура");
    if (openFileGroup) openFileGroup->SetCaption("Открыть файл");
    if (reverseBox) reverseBox->SetCaption("Сменить направление контура в эскизе");
    if (commonAllowanceBox) commonAllowanceBox->SetCaption("Вкл. общий припуск");
    if (commonAllowanceField) commonAllowanceField->SetCaption("Общий припуск, мм");
    if (intermediateFacesBox) intermediateFacesBox->SetCaption("Вкл. выбор промежуточных граней");
    if (showPartContourBox) showPartContourBox->SetCaption("Показать контур детали");
    if (showOtherContourBox)
        showOtherContourBox->SetCaption(kind_ == kWorkingTab ? "Показать исходный контур" : "Показать рабочий контур");
    if (showStockContourBox) showStockContourBox->SetCaption("Показать контур заготовки");
    if (showSurfacesBox)
        showSurfacesBox->SetCaption(kind_ == kWorkingTab  ? "Показать рабочие поверхности"
                                    : kind_ == kSourceTab ? "Показать исходные поверхности"
                                                          : "Показать поверхности заготовки");
}

// Rebinds the tab to a new copy of the context; the controls and the build method stay as they
// were.
void CContourTAB::SetContext(const Contour* partContour, Contour* selectionContour, std::unique_ptr<Contour>* builtSlot,
                             CContourBuilder* builder) {
    partContour_ = partContour;
    selectionContour_ = selectionContour;
    builtSlot_ = builtSlot;
    contourBuilder_ = builder;
    // The current surface and the last picked face belonged to the old copy,
    // which its owner is about to delete: nothing of it is kept.
    currentSurface_ = nullptr;
    // Row 1 is the first surface row below the header; -1 means no gap is chosen.
    currentRow_ = 1;
    currentGap_ = -1;
    lastPickedFace_.reset();
    // The flag follows the new builder only when there is one.
    if (builder) commonAllowance_ = builder->isPripuskZ;
}

// ---- views ----

void CContourTAB::SetFaceControlsVisible(bool visible) {
    // The faces view's controls; null ones are skipped by Show.
    Show(surfaceTable, visible);
    Show(commonAllowanceBox, visible);
    Show(commonAllowanceField, visible);
    Show(intermediateFacesBox, visible);
    Show(gapList, visible);
}

void CContourTAB::SetStockControlsVisible(bool fileControls, bool barControls) {
    // A no-op on other tabs, which have none of these controls.
    if (kind_ != kStockTab) return;
    Show(fileNameField, fileControls);
    Show(openFileGroup, fileControls);
    Show(removeLinkGroup, fileControls);
    // The four bar fields share one visibility.
    for (PropertyControl* field : {barLengthField, barDiameterField, barHoleField, barFaceZField})
        Show(field, barControls);
}

// Needs both the host's selection manager and a sketch; otherwise it does nothing.
void CContourTAB::SelectSketch(bool select) {
    SelectionManager* manager = HostSelectionManager();
    // Returns early, so a tab without a sketch never touches the host's selection.
    if (!manager || !sketch_) return;
    if (select)
        manager->Select(sketch_);
    else
        manager->Unselect(sketch_);
}

// Any other method value leaves the views as they are.
void CContourTAB::ShowMethodView() {
    switch (buildMethod_) {
        case kMethodSketch: ShowSketchControls(); break;
        case kMethodFaces: ShowFacesControls(); break;
        case kMethodFile: ShowModelControls(); break;
        case kMethodBar: ShowBarControls(); break;
        default: break;
    }
}

void CContourTAB::ShowSketchControls() {
    // The current surface's highlight goes before the faces view is hidden, as it uses the same
    // current surface.
    UnhighlightCurrentElement();
    if (selectionContour_) selectionContour_->HideSelection();
    SetFaceControlsVisible(false);
    Show(sketchNameField, true);
    Show(reverseBox, true);
    SetStockControlsVisible(false, false);
    SelectSketch(true);
    // The sketch's name is refreshed on every switch to this view.
    if (sketch_ && sketchNameField) sketchNameField->SetValue(Variant::BStr(sketch_->Name()));
}

void CContourTAB::ShowFacesControls() {
    HighlightCurrentElement();
    if (selectionContour_) selectionContour_->ShowSelection();
    SetFaceControlsVisible(true);
    Show(sketchNameField, false);
    Show(reverseBox, false);
    SetStockControlsVisible(false, false);
    SelectSketch(false);
}

void CContourTAB::ShowModelControls() {
    UnhighlightCurrentElement();
    if (selectionContour_) selectionContour_->HideSelection();
    SetFaceControlsVisible(false);
    Show(sketchNameField, false);
    Show(reverseBox, false);
    SetStockControlsVisible(true, false);
    // A missing or non-stock builder gives an empty name.
    const auto* stockBuilder = dynamic_cast<const CContourBuilderZagotovka*>(contourBuilder_);
    const std::string fileName = stockBuilder ? stockBuilder->GetFileName() : std::string();
    if (fileNameField) fileNameField->SetValue(Variant::BStr(fileName));
    // Enabled only when a file is linked.
    if (removeLinkGroup) removeLinkGroup->EnableButton(kButtonRemoveLink, !fileName.empty());
    SelectSketch(false);
}

void CContourTAB::ShowBarControls() {
    UnhighlightCurrentElement();
    if (selectionContour_) selectionContour_->HideSelection();
    SetFaceControlsVisible(false);
    Show(sketchNameField, false);
    Show(reverseBox, false);
    SetStockControlsVisible(false, true);
    SelectSketch(false);
}

// Hides the methods and the faces controls together; ShowControls below brings back those of the
// current method.
void CContourTAB::HideControls() {
    Show(methodGroup, false);
    Show(sketchNameField, false);
    Show(surfaceTable, false);
    Show(commonAllowanceBox, false);
    Show(commonAllowanceField, false);
    Show(intermediateFacesBox, false);
    Show(gapList, false);
}

// In the sketch method only the name and direction are shown; every other method gets the faces
// controls back, stock controls not included.
void CContourTAB::ShowControls() {
    Show(methodGroup, true);
    if (buildMethod_ == kMethodSketch) {
        Show(sketchNameField, true);
        Show(reverseBox, true);
    } else {
        SetFaceControlsVisible(true);
    }
}

// ---- the owners' calls ----

void CContourTAB::OnActivate() {
    // The faces selection or the sketch is shown before the rebuild. The current surface is
    // highlighted after it, which also puts its row back in the table.
    if (buildMethod_ == kMethodFaces && selectionContour_) selectionContour_->ShowSelection();
    if (buildMethod_ == kMethodSketch) SelectSketch(true);
    RebuildContour();
    if (buildMethod_ == kMethodFaces) HighlightCurrentElement();
}

void CContourTAB::ShowSelection() {
    // Clears the flag SetContour sets, then rebuilds without restoring the surface highlight.
    changed_ = false;
    if (buildMethod_ == kMethodFaces && selectionContour_) selectionContour_->ShowSelection();
    if (buildMethod_ == kMethodSketch) SelectSketch(true);
    RebuildContour();
}

void CContourTAB::SetContour(const Contour* contour) {
    // The old built contour's drawing and highlights go before it is replaced.
    ClearHighlight();
    // The slot gets its own clone; a null contour empties it.
    if (builtSlot_) *builtSlot_ = contour ? contour->Clone() : nullptr;
    changed_ = true;
    ShowContours();
}

void CContourTAB::ClearHighlight() {
    if (buildMethod_ == kMethodFaces && selectionContour_) selectionContour_->HideSelection();
    if (buildMethod_ == kMethodSketch) SelectSketch(false);
    // The built contour's drawing and picks are cleared along with the method's selection.
    if (Contour* built = BuiltContour()) {
        built->HideTessellation();
        built->DeselectAll();
    }
    UnhighlightCurrentElement();
}

// Runs the changes between Update(1) and Update(2) on the selection manager. On an exception the
// bracket is closed only while the manager still reports an open depth, and the exception goes on.
void CContourTAB::InUpdateBracket(const std::function<void()>& changes) {
    SelectionManager* manager = HostSelectionManager();
    if (manager) manager->Update(1);
    try {
        changes();
    } catch (...) {
        // Checks the depth first, so a bracket the changes already closed is not closed a second
        // time.
        if (manager && manager->UpdateDepth() > 0) manager->Update(2);
        throw;
    }
    if (manager) manager->Update(2);
}

void CContourTAB::HighlightCurrentElement() {
    // Without a current surface neither the host highlight nor the table row changes.
    if (!currentSurface_) return;
    InUpdateBracket([&] {
        // Every source object of the surface joins the document's second highlights.
        if (HostDocument3D* document = Document3D())
            for (int i = 0; i < currentSurface_->HostObjectCount(); ++i)
                if (HostObjectPtr face = currentSurface_->GetSourceObject(i)) document->SecondHighlights().Add(face);
    });
    if (surfaceTable) {
        // Moves the table back to the surface's row after the host highlight is set.
        surfaceTable->Grid().SetCurrentRow(currentRow_);
        surfaceTable->Grid().Redraw();
    }
}

void CContourTAB::UnhighlightCurrentElement() {
    // Removes the same objects HighlightCurrentElement added and leaves the table row alone.
    if (!currentSurface_) return;
    InUpdateBracket([&] {
        if (HostDocument3D* document = Document3D())
            for (int i = 0; i < currentSurface_->HostObjectCount(); ++i)
                if (HostObjectPtr face = currentSurface_->GetSourceObject(i)) document->SecondHighlights().Remove(face);
    });
}

// ---- tables ----

int CContourTAB::ChosenPosition(const CUnit* unit) const {
    // The unit's index in the selection, by linear search; -1 for no selection, a null unit or a
    // unit not selected.
    if (!selectionContour_ || !unit) return -1;
    const int n = selectionContour_->GetSelectedCount();
    for (int k = 0; k < n; ++k)
        if (selectionContour_->GetSelectedUnit(k) == unit) return k;
    return -1;
}

void CContourTAB::FillElementList() {
    if (!selectionContour_ || !surfaceTable) return;
    const int n = selectionContour_->GetSelectedCount();
    GridControl& grid = surfaceTable->Grid();
    // One row per selected unit plus the header: 3 units give 4 rows, with unit r-1 in row r.
    grid.SetRowCount(n + 1);
    surfaceTable->SetReadOnlyColumns(commonAllowance_ ? 2 : 1);
    const bool common = contourBuilder_ && contourBuilder_->isPripuskZ;
    for (int r = 1; r <= n; ++r) {
        const CUnit* u = selectionContour_->GetSelectedUnit(r - 1);
        grid.SetCellText(r, 0, u->SurfaceName);
        // With the builder's common allowance on, every row shows the builder's PripuskZ instead
        // of the unit's own offset.
        grid.SetCellText(r, 1, FormatValue(common ? contourBuilder_->PripuskZ : u->OffsetDistance()));
        grid.SetCellText(r, 2, FormatValue(u->StartExtension()));
        grid.SetCellText(r, 3, FormatValue(u->EndExtension()));
    }
    grid.Redraw();
    // The common value can be edited only while the builder's flag is on.
    if (commonAllowanceField) commonAllowanceField->SetEnabled(common);
}

void CContourTAB::FillGapList() {
    // The gap list is rebuilt from scratch on each call.
    if (!selectionContour_ || !gapList) return;
    const Contour* built = BuiltContour();
    // No built contour counts as no gaps, which hides the list.
    const int g = built ? built->GetGapCount() : 0;
    gapList->SetVisible(g > 0);
    gapList->ClearItems();
    for (int k = 0; k < g; ++k) gapList->AddItem(built->GetGapUnit(k)->SurfaceName);
}

// ---- drawing and rebuild ----

void CContourTAB::ShowContours() {
    // The reference contour is drawn or cleared by the other-contour box; without that box or a
    // reference it is left as it is.
    if (Contour* reference = referenceSlot_ ? referenceSlot_->get() : nullptr; reference && showOtherContourBox) {
        if (showOtherContourBox->Value().ToBool())
            reference->CreateTessellationEdges(referenceColour_);
        else
            reference->ClearTessellationEdges();
    }
    // The built contour's edges are always drawn. Its faces are drawn only while the surfaces box
    // is on and cleared otherwise.
    if (Contour* built = BuiltContour()) {
        built->CreateTessellationEdges(edgeColour_);
        if (showSurfacesBox && showSurfacesBox->Value().ToBool()) {
            DrawSurfaces(*built);
        } else {
            built->ClearTessellationFaces();
        }
    }
    // One refresh of the host view after all drawing.
    RefreshHostView();
}

void CContourTAB::DrawSurfaces(Contour& built) {
    // Source and stock tabs draw their surfaces with the current default opacity.
    if (kind_ != kWorkingTab) {
        built.CreateTessellationFaces(surfaceColour_);
        return;
    }
    // A working contour's surfaces are drawn opaque.
    const double opacity = DefaultOpacity;
    // DefaultOpacity is changed for this drawing only and restored on both the normal and the
    // exception path, so later drawing keeps the previous value.
    DefaultOpacity = 1.0;
    try {
        built.CreateTessellationFaces(surfaceColour_);
    } catch (...) {
        DefaultOpacity = opacity;
        throw;
    }
    DefaultOpacity = opacity;
}

// Frees the built contour held in the caller's slot.
void CContourTAB::DeleteBuiltContour() {
    if (builtSlot_) builtSlot_->reset();
}

void CContourTAB::ReleaseJoinButtons() {
    if (!gapList) return;
    // Releases every join button.
    for (int k = 0; k < kJoinTypes; ++k) gapList->PressButton(kButtonJoin1 + k, false);
}

// Pushes the tab's method and inputs into the builder, replaces the built contour, then redraws
// and refreshes the gap list and the owner.
void CContourTAB::RebuildContour() {
    if (!contourBuilder_) return;
    // The builder is told the tab's current method before every build.
    contourBuilder_->buildMethod = buildMethod_;
    if (buildMethod_ == kMethodSketch) {
        contourBuilder_->sketch = sketch_;
        // A sketch build also takes the settings' current accuracy.
        contourBuilder_->accuracy = SettingsRecord::Global().accuracy;
    } else if (buildMethod_ == kMethodFaces) {
        FillGapList();
    }
    // A working contour is built with the reference contour as its source.
    if (kind_ == kWorkingTab) contourBuilder_->sourceContour = ReferenceContour();
    // The old contour is freed before the new one is built, so the slot never holds both.
    DeleteBuiltContour();
    std::unique_ptr<Contour> built = contourBuilder_->Build();
    // Without a slot the new contour is freed when this method returns.
    if (builtSlot_) *builtSlot_ = std::move(built);
    ShowContours();
    // The gap list is refilled from the new contour.
    if (buildMethod_ == kMethodFaces) FillGapList();
    // Only a working tab's owner is told to update its closing segments.
    if (owner_) owner_->UpdateClosingSegments();
    // Leaves no join button pressed after the rebuild.
    ReleaseJoinButtons();
}

}  // namespace zarvento
