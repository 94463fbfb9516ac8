// Writes every learning_1 response and notification the plug-in reads. A response (type 1) carries the
// request's name; a notification (type 0) its own. Learning states go out as their names.
#pragma once

#include <ilwire/WireTypes.h>

#include <wynrpc/Message.h>

#include <cstdint>
#include <string_view>

namespace chassis::il::wire {

// A response without members (DeleteInterfaces, UpdateInterfaces, StopLearning, the notifier requests).
void WriteEmptyResponse(wynrpc::Message& response, std::string_view requestName);
// "ilHandleList": the response of learning_1.ConfigInterfaces and of PortInterface_1.ConfigInterfaces.
void WriteIlHandleListResponse(wynrpc::Message& response, std::string_view requestName, const U32List& ilHandles);
// "streamBlockSizes": the response of learning_1.StartLearning.
void WriteStartLearningResponse(wynrpc::Message& response, const U32List& streamBlockSizes);
void WriteStateNotification(wynrpc::Message& notification, const StateNotification& state);
void WriteLearningResultResponse(wynrpc::Message& response, const LearningResultResponse& result);
void WriteStatsNotification(wynrpc::Message& notification, std::uint32_t notifierId, const ArpCounters& arp,
                            const NdCounters& nd);

}  // namespace chassis::il::wire
