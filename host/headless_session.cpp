// The take-down of a verb that ran the library.
#include "host/headless_session.h"

#include <iostream>

#include "host/script_run.h"
#include "platform/core/host_error.h"
#include "platform/core/messages.h"
#include "platform/core/process_state.h"
#include "platform/dialogs/panel_script.h"
#include "platform/dialogs/scripted_user.h"
#include "platform/documents/host_application.h"

namespace zarvento::app {

namespace {
// Sessions open now; one inside another ends with the process's state kept.
int openSessions = 0;
}  // namespace

HeadlessSession::HeadlessSession() { ++openSessions; }

HeadlessSession::~HeadlessSession() {
    MessageLog::Instance().SetEcho(nullptr);
    PanelScript::Instance().SetEcho(nullptr);
    ScriptedUser::Instance().SetEcho(nullptr);
    // The command-line program's one command: its outputs are written and
    // closed by now, and the process ends next.
    if (--openSessions == 0 && CommandEndsProcess())
        ResetProcessStateAtExit();
    else
        ResetProcessState();
}

HostDocumentPtr OpenPartDocument(const std::string& path) {
    HostDocumentPtr doc;
    bool part = false;
    try {
        // The verbs only read their document: a part's body stays in the
        // file until something needs it.
        doc = ConnectHostApplication().Documents().Open(path, true, DocumentFile::BodyReading::WhenNeeded);
        part = doc->Type() == DocumentType::Part;
    } catch (const HostError& e) {
        std::cerr << "zarvento: cannot open " << path << ": " << e.Message() << "\n";
        return nullptr;
    }
    if (!part) {
        std::cerr << "zarvento: " << path << " is not a part\n";
        return nullptr;
    }
    return doc;
}

int HostFailureExit(HRESULT code, const std::string& documentPath) {
    if (code != STG_E_DOCFILECORRUPT_) return kExitCommandFailed;
    std::cerr << "zarvento: " << documentPath << " is damaged\n";
    return kExitDocument;
}

}  // namespace zarvento::app
