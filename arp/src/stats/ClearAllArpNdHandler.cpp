/*
 * Sends a reset request to each online port among the given handles, without waiting for the
 * replies.
 */
#include "ClearAllArpNdHandler.h"

#include "PortLookup.h"
#include "il/Learning1Messages.h"

#include <core/CRpcManager.h>
#include <wynrpc/Message.h>

namespace zel::arp {

void CClearAllArpNdHandler::ClearAllArpNdResults(const std::vector<framework::StcHandle>& handles) {
    for (framework::StcHandle handle : handles) {
        core::CPort* port = FindLivePort(handle);
        // Handles that yield no port, and offline ports, are skipped silently.
        if (!port || !port->GetOnline()) continue;
        wynrpc::Message request;
        BuildResetStatsRequest(request);
        core::CRpcManager::Instance().SendAsyncMessage(*port, request, nullptr, nullptr, 0);
    }
}

}  // namespace zel::arp
