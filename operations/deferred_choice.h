// DeferredChoice: an operation's choice over the part's contour (the units
// the user selected, with their offsets, and the gap types chosen) that
// copies the part's contour only once the choice is read or changed.
//
// A new choice is an empty contour standing in for the copy, and the part's
// contour it is to copy. The copy is made in that same contour, so its
// address, which the contour builders and tabs hold, never changes. Loading
// a stored choice that selects nothing and sets no gap type, deep copies of
// the operation and the lost-link check make no copy: with a bar stock the
// source choice is never copied at all.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "geometry/contour.h"

namespace zarvento {

class DeferredChoice {
public:
    DeferredChoice() = default;
    // A choice that is this contour from the start (null: no choice).
    DeferredChoice(std::unique_ptr<Contour> contour) : contour_(std::move(contour)) {}  // NOLINT
    // A choice not yet copied from the part's contour, which must stay as it
    // is while it is shared.
    static DeferredChoice Of(std::shared_ptr<const Contour> part);

    DeferredChoice& operator=(std::unique_ptr<Contour> contour);
    void reset() { *this = nullptr; }

    // The choice's contour, copied first when it has not been; null when
    // there is no choice.
    Contour* Made() const;
    Contour& operator*() const { return *Made(); }
    Contour* operator->() const { return Made(); }
    // Where the choice's contour stands, copied or not: for the links that
    // read it only once it has been made.
    Contour* get() const { return contour_.get(); }
    explicit operator bool() const { return contour_ != nullptr; }
    friend bool operator==(const DeferredChoice& choice, std::nullptr_t) { return !choice.contour_; }
    // Whether the part's contour has not been copied yet.
    bool Deferred() const { return part_ != nullptr; }

    // A choice of its own equal to this one, deferred when this one is; an
    // empty choice for none, as Contour::ContourCopy gives.
    DeferredChoice Copy() const;
    // Contour::Load, copying the part's contour only when the record needs it.
    bool Load(const std::string& recordName);
    bool HasSelectedUnitWithoutObject() const;

private:
    std::unique_ptr<Contour> contour_;
    // The part's contour still to be copied; null once it has been.
    mutable std::shared_ptr<const Contour> part_;
    // A stored choice that changed nothing but the matrix was loaded before
    // the copy: the copy gets its matrix rebuilt.
    mutable bool matrixRebuilt_ = false;
};

}  // namespace zarvento
