// The kept section is one derived result of the document: a key (the body's
// checksum, the NC coordinate system's numbers, the accuracy, the counts of
// faces and edges), then the units with every field they carry and their
// ties as positions in the part's lists of faces and edges. Numbers are kept
// bit for bit, so that a section read back gives the same program.
#include "model/section_cache.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/arc_unit.h"
#include "geometry/contour.h"
#include "geometry/line_unit.h"
#include "geometry/lsc_transform.h"
#include "geometry/primitives.h"
#include "platform/core/check.h"
#include "platform/core/process_state.h"
#include "platform/documents/host_document.h"
#include "platform/documents/settings_record.h"
#include "platform/part_model.h"

namespace zarvento {

namespace {

constexpr const char* kSectionResult = "section";
// Changes whenever the layout below changes: a result of another layout is
// taken again.
constexpr std::string_view kLayout = "section 1\n";

// Whether what the document keeps for its next opening goes once taken (ForgetOnceTaken).
bool forgetOnceTaken = false;

constexpr char kTieFace = 'F';
constexpr char kTieEdge = 'E';

void PutU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void PutDouble(std::string& out, double v) { PutU64(out, std::bit_cast<std::uint64_t>(v)); }
void PutPoint(std::string& out, const Point3D& p) {
    PutDouble(out, p.x);
    PutDouble(out, p.y);
    PutDouble(out, p.z);
}

// A little-endian number from its bytes: one load where the machine is
// little-endian (a section holds tens of doubles a unit), else byte by byte.
template <class Number>
Number Little(const char* bytes) {
    Number v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, bytes, sizeof v);
    } else {
        for (std::size_t i = 0; i < sizeof v; ++i)
            v |= static_cast<Number>(static_cast<Number>(static_cast<unsigned char>(bytes[i])) << (8 * i));
    }
    return v;
}

// Reads a run of bytes already known to be there, without a check per value.
class FieldReader {
public:
    explicit FieldReader(const char* at) : at_(at) {}
    std::uint32_t U32() { return Take<std::uint32_t>(); }
    double Double() { return std::bit_cast<double>(Take<std::uint64_t>()); }
    void Point(Point3D& p) {
        p.x = Double();
        p.y = Double();
        p.z = Double();
    }
    char Byte() { return *at_++; }

private:
    template <class Number>
    Number Take() {
        const Number v = Little<Number>(at_);
        at_ += sizeof v;
        return v;
    }
    const char* at_;
};

class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}
    bool U64(std::uint64_t& v) {
        if (data_.size() - pos_ < 8) return false;
        v = Little<std::uint64_t>(data_.data() + pos_);
        pos_ += 8;
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (data_.size() - pos_ < 4) return false;
        v = Little<std::uint32_t>(data_.data() + pos_);
        pos_ += 4;
        return true;
    }
    bool Double(double& v) {
        std::uint64_t bits = 0;
        if (!U64(bits)) return false;
        v = std::bit_cast<double>(bits);
        return true;
    }
    bool Byte(char& c) {
        if (pos_ >= data_.size()) return false;
        c = data_[pos_++];
        return true;
    }
    bool Text(std::string_view& text) {
        std::uint32_t n = 0;
        if (!U32(n) || data_.size() - pos_ < n) return false;
        text = data_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    // The next n bytes, checked to be there once, to be read by a FieldReader.
    bool Fields(std::size_t n, FieldReader& fields) {
        if (data_.size() - pos_ < n) return false;
        fields = FieldReader(data_.data() + pos_);
        pos_ += n;
        return true;
    }
    std::size_t Left() const { return data_.size() - pos_; }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

// What the section is taken of: a section kept under another key is of
// another body, system or accuracy.
std::string SectionKey(const HostPart& part) {
    std::string key(kLayout);
    PutU64(key, part.Body().Checksum());
    const LscTransform& lsc = LscTransform::Global();
    for (double v : {lsc.originX, lsc.originY, lsc.originZ}) PutDouble(key, v);
    for (const LscTransform::Axis* axis : {&lsc.axisX, &lsc.axisY, &lsc.axisZ})
        for (double v : {axis->x, axis->y, axis->z, axis->length}) PutDouble(key, v);
    for (const auto& row : lsc.matrix)
        for (double v : row) PutDouble(key, v);
    // The system's own numbers, which give the plane of the section.
    if (const auto& system = lsc.HostObjectRef()) {
        for (double v : system->Origin()) PutDouble(key, v);
        for (int code : {LocalCoordinateSystem::kAxisX, LocalCoordinateSystem::kAxisY, LocalCoordinateSystem::kAxisZ}) {
            double x = 0, y = 0, z = 0;
            system->GetAxis(code, x, y, z);
            for (double v : {x, y, z}) PutDouble(key, v);
        }
    }
    PutDouble(key, SettingsRecord::Global().accuracy);
    PutU64(key, part.Faces().size());
    PutU64(key, part.Edges().size());
    return key;
}

// The position of a face or edge in the part's list of them, after its tag.
template <class Item>
bool PutTieIn(std::string& out, const std::vector<std::shared_ptr<Item>>& items, const Item& item, char tag) {
    const std::size_t i = static_cast<std::size_t>(item.Index()) - 1;
    if (item.Index() < 1 || i >= items.size() || items[i].get() != &item) return false;
    out += tag;
    PutU32(out, static_cast<std::uint32_t>(i));
    return true;
}

// A tie to one of the part's faces or edges; false for any other object.
bool PutTie(std::string& out, const HostPart& part, const HostObjectPtr& object) {
    if (const auto* face = dynamic_cast<const HostFace*>(object.get()))
        return PutTieIn(out, part.Faces(), *face, kTieFace);
    if (const auto* edge = dynamic_cast<const HostEdge*>(object.get()))
        return PutTieIn(out, part.Edges(), *edge, kTieEdge);
    return false;
}

bool PutUnit(std::string& out, const HostPart& part, const CUnit& unit) {
    // Only plain lines and arcs carry nothing but the fields below; drawn
    // state and a unit it came from belong to this run.
    if (unit.Kind != kUnitLine && unit.Kind != kUnitArc) return false;
    if (unit.SourceUnit || unit.HostObjectId() != 0 || unit.Edge() || unit.Face()) return false;
    out += unit.Kind;
    PutU32(out, static_cast<std::uint32_t>(unit.SurfaceName.size()));
    out += unit.SurfaceName;
    for (const Point3D* p : {&unit.StartPoint, &unit.EndPoint, &unit.CentrePoint, &unit.RefVector(), &unit.RefPoint()})
        PutPoint(out, *p);
    for (double v : {unit.OffsetDistance(), unit.StartExtension(), unit.EndExtension()}) PutDouble(out, v);
    PutU32(out, unit.FaceColour());
    PutU32(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(unit.DirVector)));
    out += static_cast<char>((unit.Selected ? 1 : 0) | (unit.IsRapid ? 2 : 0) | (unit.IsMarked ? 4 : 0) |
                             (unit.FromComplex ? 8 : 0));
    if (const auto* arc = dynamic_cast<const CArcUnit*>(&unit)) {
        PutDouble(out, arc->Radius);
        PutU32(out, static_cast<std::uint32_t>(arc->ArcType));
    }
    PutU32(out, static_cast<std::uint32_t>(unit.HostObjectCount()));
    for (int i = 0; i < unit.HostObjectCount(); ++i)
        if (!PutTie(out, part, unit.GetSourceObject(i))) return false;
    return true;
}

// The part's faces and edges, asked of the host once for the whole section.
struct PartLists {
    const std::vector<std::shared_ptr<HostFace>>& faces;
    const std::vector<std::shared_ptr<HostEdge>>& edges;
};

// A reference read as zero stays unset, as it was before it was kept.
bool IsZero(const Point3D& p) {
    static constexpr Point3D zero{};
    return std::memcmp(&p, &zero, sizeof p) == 0;
}

// The fields every unit holds after its name, as PutUnit writes them: five
// points, three distances, the colour, the direction and the flags.
constexpr std::size_t kUnitFieldBytes = 5 * 3 * 8 + 3 * 8 + 4 + 4 + 1;

// `lastName` is the name the unit before took: a section's units mostly
// share a few names, and share them as the section's units did.
UnitPtr ReadUnit(Reader& in, const PartLists& part, SharedName& lastName) {
    char kind = 0;
    if (!in.Byte(kind) || (kind != kUnitLine && kind != kUnitArc)) return nullptr;
    UnitPtr unit;
    CArcUnit* arc = nullptr;
    if (kind == kUnitLine) {
        // Every field is read below: a line made from its ends would only
        // have its name worked out to be replaced.
        unit = CLineUnit::CLineUnitXYZ(0, 0, 0, 0, 0, 0, false);
    } else {
        auto made = std::make_unique<CArcUnit>(0, 0, 1, 1, 0, 1, 0, 1);
        arc = made.get();
        unit = std::move(made);
    }
    std::uint32_t arcType = 0, ties = 0;
    std::string_view name;
    FieldReader fields(nullptr);
    if (!in.Text(name) || !in.Fields(kUnitFieldBytes, fields)) return nullptr;
    Point3D refVector, refPoint;
    fields.Point(unit->StartPoint);
    fields.Point(unit->EndPoint);
    fields.Point(unit->CentrePoint);
    fields.Point(refVector);
    fields.Point(refPoint);
    unit->SetOffsetDistance(fields.Double());
    unit->SetStartExtension(fields.Double());
    unit->SetEndExtension(fields.Double());
    const std::uint32_t colour = fields.U32();
    const std::uint32_t direction = fields.U32();
    const char flags = fields.Byte();
    if (name != unit->SurfaceName.str()) {
        if (name != lastName.str()) lastName = SharedName(name);
        unit->SurfaceName = lastName;
    }
    if (!IsZero(refVector)) unit->SetRefVector(refVector);
    if (!IsZero(refPoint)) unit->SetRefPoint(refPoint);
    if (arc && (!in.Double(arc->Radius) || !in.U32(arcType))) return nullptr;
    if (arc) arc->ArcType = static_cast<int>(arcType);
    if (!in.U32(ties) || ties > in.Left() / 5) return nullptr;
    unit->SetFaceColour(colour);
    unit->DirVector = static_cast<std::int16_t>(static_cast<std::uint16_t>(direction));
    unit->Selected = (flags & 1) != 0;
    unit->IsRapid = (flags & 2) != 0;
    unit->IsMarked = (flags & 4) != 0;
    unit->FromComplex = (flags & 8) != 0;
    for (std::uint32_t k = 0; k < ties; ++k) {
        char tie = 0;
        std::uint32_t i = 0;
        if (!in.Byte(tie) || !in.U32(i)) return nullptr;
        if (tie == kTieFace && i < part.faces.size())
            unit->AddObject(part.faces[i]);
        else if (tie == kTieEdge && i < part.edges.size())
            unit->AddObject(part.edges[i]);
        else
            return nullptr;
    }
    return unit;
}

}  // namespace

std::unique_ptr<Contour> KeptSection(const HostDocument& document, const HostPart& part) {
    const std::string* kept = document.DerivedResult(kSectionResult);
    if (!kept || !part.HasBody()) return nullptr;
    const std::string key = SectionKey(part);
    if (kept->size() < key.size() || std::memcmp(kept->data(), key.data(), key.size()) != 0) return nullptr;
    Reader in(std::string_view(*kept).substr(key.size()));
    std::uint32_t count = 0;
    // Every unit takes more than 100 bytes: a count past that is damage.
    if (!in.U32(count) || count == 0 || count > in.Left() / 100) return nullptr;
    auto section = Contour::ContourSized(static_cast<int>(count));
    const PartLists lists{part.Faces(), part.Edges()};
    SharedName lastName;
    for (std::uint32_t k = 0; k < count; ++k) {
        UnitPtr unit = ReadUnit(in, lists, lastName);
        if (!unit) return nullptr;
        section->AddUnit(std::move(unit));
    }
    if (in.Left() != 0) return nullptr;
    return section;
}

bool KeepSection(HostDocument& document, const HostPart& part, const Contour& section) {
    // The section is a closed profile: its last unit ends where its first starts.
    if (!section.Empty()) {
        const Point3D& s = section.GetFirstUnit()->StartPoint;
        const Point3D& e = section.GetLastUnit()->EndPoint;
        if (ZARVENTO_NEVER(!IsEqualPoint(s.z, s.x, e.z, e.x))) {
            document.SetDerivedResult(kSectionResult, std::string());
            return false;
        }
    }
    std::string bytes;
    if (part.HasBody() && !section.Empty()) {
        bytes = SectionKey(part);
        PutU32(bytes, static_cast<std::uint32_t>(section.Count()));
        for (int i = 0; i < section.Count(); ++i) {
            if (!PutUnit(bytes, part, *section.GetUnit(i))) {
                bytes.clear();
                break;
            }
        }
    }
    document.SetDerivedResult(kSectionResult, std::move(bytes));
    return true;
}

void ForgetKeptSection(HostDocument& document) { document.SetDerivedResult(kSectionResult, std::string()); }

std::unique_ptr<Contour> TakeKeptSection(HostDocument& document, const HostPart& part) {
    std::unique_ptr<Contour> section = KeptSection(document, part);
    if (section && forgetOnceTaken) ForgetKeptSection(document);
    return section;
}

ForgetOnceTaken::ForgetOnceTaken() : previous_(std::exchange(forgetOnceTaken, true)) {}

ForgetOnceTaken::~ForgetOnceTaken() { forgetOnceTaken = previous_; }

bool ForgetOnceTaken::Active() { return forgetOnceTaken; }

ZARVENTO_STATE_RESET { forgetOnceTaken = false; }

}  // namespace zarvento
