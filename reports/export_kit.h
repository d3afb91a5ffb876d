// The kit an export writes, the XML file and the folder beside it, replaced
// whole or not at all: the new kit is made beside the old one and moved into
// place, and a replacement cut off halfway is finished by the next export.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/unique_fd.h"

namespace zarvento {

// What a file of the kit must be when it is there already.
enum class KitFileKind {
    Document,  // a Zarvento document (the model copy, a sketch)
    Text,      // anything but a Zarvento document (the NC program)
};

struct KitFile {
    std::string name;  // in the kit's folder
    KitFileKind kind;
};

class ExportKit {
public:
    // The note of a replacement under way, beside the XML file: "<xml>" and this.
    static constexpr const char* kNoteSuffix = ".zarvento-kit";
    // What the staged folder's name adds to the kit folder's.
    static constexpr const char* kStagedSuffix = ".zarvento-new-";
    // The staged XML file, in the staged folder until it takes the XML's place.
    static constexpr const char* kStagedXmlName = ".zarvento-kit.xml";

    ExportKit(std::filesystem::path xml, std::filesystem::path folder);
    // What was staged and never moved into place goes.
    ~ExportKit();
    ExportKit(const ExportKit&) = delete;
    ExportKit& operator=(const ExportKit&) = delete;

    // Takes the lock of the kit's folder for the object's life (two exports
    // into one folder never interleave), finishes a replacement an earlier
    // export left cut off, and removes what killed exports left staged. An
    // empty text, or why the kit cannot be written.
    std::string Open();
    // Every path of the kit as it stands, before anything is made: the XML
    // file and the folder may be missing, or a file and a folder of their
    // own; each of the folder's files may be missing, or a file of its kind
    // that may be replaced. An empty text, or the refusal naming the path: a
    // link (the export writes through none), another kind of file, a file
    // the user protected, a document where a program goes or anything else
    // where a document goes.
    std::string Check(const std::vector<KitFile>& files) const;
    // Makes the staged folder, where the steps write the new kit's files
    // (and the new XML, StagedXml). An empty text, or why it cannot be made.
    std::string Stage();
    const std::filesystem::path& StagedFolder() const { return staged_; }
    std::filesystem::path StagedXml() const { return staged_ / kStagedXmlName; }
    // Moves the staged kit into place: the XML when `xml`, the folder when
    // `folder` (what the old folder holds that the new one lacks goes over
    // into it). Once a note is down the replacement is finished, by this
    // call or, if it is cut off, by the next export. An empty text, or why
    // nothing was replaced.
    std::string Commit(bool xml, bool folder);

private:
    std::filesystem::path xml_;
    std::filesystem::path folder_;
    std::filesystem::path staged_;
    bool committed_ = false;
    UniqueFd lock_;
};

// Finishes the replacement of the kit of `xml` whose note stands beside it
// (one an export left cut off after it committed); nothing without a note.
// An empty text, or why it could not be finished.
std::string FinishKitReplacement(const std::filesystem::path& xml, const std::filesystem::path& folder);

}  // namespace zarvento
