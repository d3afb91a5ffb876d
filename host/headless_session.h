// HeadlessSession: what a verb of the command-line program takes down when it
// ends (the library's wiring was done when the module was attached).
#pragma once

#include <string>

#include "platform/core/host_error.h"
#include "platform/documents/host_document.h"

namespace zarvento::app {

class HeadlessSession {
public:
    HeadlessSession();
    // The plan, its data and the documents go before the program's statics
    // do, whatever way the command ends; the echoes are switched off. When
    // the command ends the process (CommandEndsProcess), what lives in memory
    // alone is left to the process's end.
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;
};

// Opens a verb's part document; null, with the reason on the standard error,
// when it cannot be opened or is no part (the verb then ends with
// kExitDocument).
zarvento::HostDocumentPtr OpenPartDocument(const std::string& path);

// The exit code of a verb that failed on a host error of that code: a
// document whose part's body proved damaged when it was first needed (the
// verbs leave the body in the file until then) ends as a damaged document
// does on opening, kExitDocument, saying so; any other failure is
// kExitCommandFailed.
int HostFailureExit(zarvento::HRESULT code, const std::string& documentPath);

}  // namespace zarvento::app
