#pragma once

// The session's second scan: back home from the edit page, a short scan at
// 1280x720 through the remind dialog with frames recorded by the S key,
// then the offline scan of those frames.
#include <string>
#include <vector>

#include "session_context.h"

namespace session {

// The scripted dialogs' answers these steps take, in order.
std::vector<std::string> SecondScanAnswers();

// From the edit page with a saved mesh to the edit page with the offline
// scan's mesh.
void ScanAt1280AndOffline(SessionContext& session);

}  // namespace session
