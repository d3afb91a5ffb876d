// DeferredChoice: the copy of the part's contour made on first need.
#include "operations/deferred_choice.h"

#include <utility>

namespace zarvento {

DeferredChoice DeferredChoice::Of(std::shared_ptr<const Contour> part) {
    DeferredChoice choice(std::make_unique<Contour>());
    choice.part_ = std::move(part);
    return choice;
}

DeferredChoice& DeferredChoice::operator=(std::unique_ptr<Contour> contour) {
    contour_ = std::move(contour);
    part_.reset();
    matrixRebuilt_ = false;
    return *this;
}

Contour* DeferredChoice::Made() const {
    if (part_) {
        // Made once: the choice's value is the same before and after.
        const std::shared_ptr<const Contour> part = std::move(part_);
        part_.reset();
        contour_->CopyInPlace(*part);
        if (matrixRebuilt_) contour_->CreateRelationMatrix();
        matrixRebuilt_ = false;
    }
    return contour_.get();
}

DeferredChoice DeferredChoice::Copy() const {
    if (!part_) return Contour::ContourCopy(contour_.get());
    DeferredChoice copy = Of(part_);
    copy.matrixRebuilt_ = matrixRebuilt_;
    return copy;
}

bool DeferredChoice::Load(const std::string& recordName) {
    if (!contour_) return false;
    if (!part_) return contour_->Load(recordName);
    return Contour::LoadChoice(
        recordName, [this]() -> Contour& { return *Made(); }, [this]() { matrixRebuilt_ = true; });
}

bool DeferredChoice::HasSelectedUnitWithoutObject() const {
    if (!contour_) return false;
    // The copy would keep every unit's flag and objects.
    return part_ ? part_->HasSelectedUnitWithoutObject() : contour_->HasSelectedUnitWithoutObject();
}

}  // namespace zarvento
