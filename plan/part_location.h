// Where the active part document lies, for what a job keeps beside it (its
// tools' models): its file, or the file a new part is to be saved as.
#pragma once

#include <string>

#include "platform/documents/host_document.h"

namespace zarvento {

// The file `part`, never saved yet, is to be saved as: a run that makes a
// new part names it before the script's commands run. Nothing is written
// there; the name stands for the document's place until it has a file.
void SetPlannedPartPath(const HostDocumentPtr& part, std::string path);

// The active document's file, else the file it is to be saved as when it
// was named so; empty when there is no active document or neither is known.
std::string PartDocumentLocation();

// A model's name relative to the folder of the part document at
// `documentPath`, as a tool record keeps it (`sRefrName`) to find the model
// after the folder the document then lies in: "tools/grooving.rdp" for a
// model in the subfolder tools beside it, so that a job's folder moved or
// copied whole keeps its tools' models. Empty when the model lies outside
// that folder (its full path names it then) or either path is empty.
std::string ModelNameBesideDocument(const std::string& modelPath, const std::string& documentPath);

}  // namespace zarvento
