// The learning_1 messages: a writer for every request the plug-in sends and a reader for every response
// and notification it reads. Writers take the message to fill first (and, where they write lists or
// addresses, the copy flag last); readers take the received message first and their outputs in wire
// order, replace every output vector's contents, and let the library's exceptions pass.
#pragma once

#include "InterfaceStackWriter.h"
#include "Learning1Types.h"

#include <wynrpc/Message.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_struct.h>
#include <wynrpc/Rv_wire_writer.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

using HandleList = std::vector<std::uint32_t>;
using LearningStateList = std::vector<std::uint32_t>;
using MacAddressList = std::vector<ifSetup_1_bll::MacAddress_t>;
using LearningResultList = std::vector<learning_1_bll::LearningResult_t>;

void BuildLearningConfigInterfacesRequest(wynrpc::Message& message, const InterfaceStackList& stacks, bool copy);
// The message holding the list moved in, which builds each stack as it is written.
void BuildLearningConfigInterfacesRequest(wynrpc::Message& message, DeferredStackList&& stacks);
void BuildLearningDeleteInterfacesRequest(wynrpc::Message& message, const HandleList& ilHandles, bool copy);
void BuildLearningUpdateInterfacesRequest(wynrpc::Message& message, const HandleList& ilHandles,
                                          const InterfaceStackList& stacks, bool copy);
// The message holding the list moved in, which builds each stack as it is written, and viewing the IL
// handles, which must outlive it.
void BuildLearningUpdateInterfacesRequest(wynrpc::Message& message, const HandleList& ilHandles,
                                          DeferredStackList&& stacks);
void BuildStartLearningRequest(wynrpc::Message& message, const HandleList& streamBlockIndexes,
                               const std::vector<learning_1_bll::IfListEntry_t>& interfaces, bool reqAsyncNotification,
                               std::uint32_t notifierId, std::uint32_t intervalMsec, bool copy);
// The message holding the list of interfaces moved in (copy applies to the stream blocks' list).
void BuildStartLearningRequest(wynrpc::Message& message, const HandleList& streamBlockIndexes,
                               std::vector<learning_1_bll::IfListEntry_t>&& interfaces, bool reqAsyncNotification,
                               std::uint32_t notifierId, std::uint32_t intervalMsec, bool copy);
void BuildStopLearningRequest(wynrpc::Message& message, const HandleList& streamBlockIndexes,
                              const HandleList& ilHandles, bool copy);
void BuildGetLearningResultRequest(wynrpc::Message& message, const HandleList& streamBlockIndexes,
                                   const HandleList& ilHandles, bool copy);
void BuildRequestStateNotificationRequest(wynrpc::Message& message, const HandleList& streamBlockIndexes,
                                          const HandleList& ilHandles, std::uint32_t notifierId,
                                          std::uint32_t intervalMsec, bool copy);
void BuildDeleteStateNotifierRequest(wynrpc::Message& message, std::uint32_t notifierId);
void BuildRequestStatsNotificationRequest(wynrpc::Message& message, std::uint32_t notifierId, std::uint32_t intervalMsec);
void BuildDeleteStatsNotifierRequest(wynrpc::Message& message, std::uint32_t notifierId);
void BuildResetStatsRequest(wynrpc::Message& message);
void BuildSetLearningParamsRequest(wynrpc::Message& message, const learning_1_bll::LearningConfig_t& config, bool copy);

wynrpc::Rv_prenamed_struct* WriteIfListEntry(wynrpc::Rv_prenamed_struct* s, const learning_1_bll::IfListEntry_t& entry,
                                             bool copy);
// The entry's struct as WriteIfListEntry writes it, straight to the wire.
void EncodeIfListEntry(wynrpc::Rv_wire_writer& wire, const learning_1_bll::IfListEntry_t& entry);
wynrpc::Rv_prenamed_struct* WriteLearningConfig(wynrpc::Rv_prenamed_struct* s, const learning_1_bll::LearningConfig_t& config,
                                                bool copy);
wynrpc::Rv_prenamed_struct* WriteArpConfig(wynrpc::Rv_prenamed_struct* s, const learning_1_bll::ArpConfig_t& config, bool copy);
wynrpc::Rv_prenamed_struct* WriteNdConfig(wynrpc::Rv_prenamed_struct* s, const learning_1_bll::NdConfig_t& config, bool copy);

// The state of a name in g_learningStateNames; none for a name the table lacks.
std::optional<std::uint32_t> LearningStateOf(std::string_view name);
// learning_1.StateNotification. The lists are read independently; callers compare their lengths.
void ReadStateNotification(const wynrpc::Message& notification, std::uint32_t& notifierId, HandleList& streamBlockIndexes,
                           LearningStateList& streamBlockStates, MacAddressList& streamBlockMacs, HandleList& ilHandles,
                           LearningStateList& ifStates, MacAddressList& ifMacs);
// The response of learning_1.GetLearningResult.
void ReadLearningResultResponse(const wynrpc::Message& response, HandleList& streamIndexes, LearningStateList& streamStates,
                                LearningResultList& streamResults, HandleList& ilHandles, LearningStateList& ifStates,
                                LearningResultList& ifResults);
// learning_1.StatsNotification.
void ReadStatsNotification(const wynrpc::Message& notification, std::uint32_t& notifierId,
                           learning_1_bll::ArpStats_t& arpStats, learning_1_bll::NdStats_t& ndStats);

// Every list of result is replaced; an address with neither "ipv4" nor "ipv6" is appended all zero.
void ReadLearningResultEntry(const wynrpc::Rv_struct& entry, learning_1_bll::LearningResult_t& result);
// "ipv4" (looked for first) sets kind 0 and the first 4 bytes, "ipv6" kind 1 and the 16 bytes; a union
// with neither leaves target as it was.
void ReadTargetAddress(const wynrpc::Rv_struct& address, learning_1_bll::targetAddress_t& target);
void ReadArpStats(const wynrpc::Rv_struct& stats, learning_1_bll::ArpStats_t& counters);
void ReadNdStats(const wynrpc::Rv_struct& stats, learning_1_bll::NdStats_t& counters);
