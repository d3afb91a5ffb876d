// The part's section kept with its document, so that opening a document whose
// body did not change does not read the body and section it again.
#pragma once

#include <memory>

namespace zarvento {

class Contour;
class HostDocument;
class HostPart;

// The section kept for the part's body as it is now, taken in the NC
// coordinate system and with the accuracy of now; null when none is kept or
// the one kept was taken of another body, system or accuracy.
std::unique_ptr<Contour> KeptSection(const HostDocument& document, const HostPart& part);

// Keeps the section with the document (it is saved with it). A section of
// other units than plain lines and arcs tied to the part's own faces and
// edges is not kept, and one kept before is dropped. False when the section
// is no closed profile, which the section always makes (a broken invariant):
// then nothing is kept.
bool KeepSection(HostDocument& document, const HostPart& part, const Contour& section);

// The section kept with the document, as KeptSection gives it; while a
// ForgetOnceTaken lives, the bytes it was read from leave the document as it
// is taken.
std::unique_ptr<Contour> TakeKeptSection(HostDocument& document, const HostPart& part);

// While one lives, what a document keeps only for its next opening leaves it
// as the plan takes it: a section taken from the bytes kept with its document
// drops them at once, as ForgetKeptSection does, and an operation drops its
// stored contour choices once it has loaded them. For a caller that will not
// save the document, so that the work after the taking (the plan's
// calculation) has their room. One made inside another puts back what that
// one set.
class [[nodiscard]] ForgetOnceTaken {
public:
    ForgetOnceTaken();
    ~ForgetOnceTaken();
    ForgetOnceTaken(const ForgetOnceTaken&) = delete;
    ForgetOnceTaken& operator=(const ForgetOnceTaken&) = delete;

    // Whether one lives.
    static bool Active();

private:
    bool previous_;
};

// Drops the section kept with the document, and nothing else kept with it.
// A caller that has taken the section and will not save the document frees
// its bytes (a few megabytes on a long part) for the work that follows; the
// section is made from the body again if it is asked for after all.
void ForgetKeptSection(HostDocument& document);

// The message of a section that broke an invariant of its own.
inline constexpr const char* kBrokenSectionMessage = "Сечение детали не построено";

}  // namespace zarvento
