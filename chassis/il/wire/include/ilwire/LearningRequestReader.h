// Reads every learning_1 request the plug-in sends. Each checks the request's type and name, reads
// every member by name in the order it must come, and refuses a member left over, so that a request of
// another form fails with a typed exception (WireFormatError or one of wynrpc's).
#pragma once

#include <ilwire/InterfaceStackReader.h>
#include <ilwire/WireTypes.h>

#include <wynrpc/Message.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace chassis::il::wire {

std::vector<InterfaceStack> ReadConfigInterfacesRequest(const wynrpc::Message& request);
// The same from the request's wire bytes, read as they come without decoding them into values.
std::vector<InterfaceStack> ReadConfigInterfacesRequest(std::span<const std::uint8_t> request);
// The same, each stack handed to visit as it is read; the number of stacks.
std::uint32_t ReadConfigInterfacesRequest(std::span<const std::uint8_t> request, const StackVisitor& visit);
U32List ReadDeleteInterfacesRequest(const wynrpc::Message& request);
UpdateInterfacesRequest ReadUpdateInterfacesRequest(const wynrpc::Message& request);
StartLearningRequest ReadStartLearningRequest(const wynrpc::Message& request);
// The same from the request's wire bytes, read as they come without decoding them into values.
StartLearningRequest ReadStartLearningRequest(std::span<const std::uint8_t> request);
// Takes one target of a StartLearning being read.
using TargetVisitor = std::function<void(InterfaceTarget&& target)>;
// The same, each target handed to visit as it is read, so that a long list is never held whole: the
// request without its list.
StartLearningRequest ReadStartLearningRequest(std::span<const std::uint8_t> request, const TargetVisitor& visit);
StreamAndInterfaceLists ReadStopLearningRequest(const wynrpc::Message& request);
StreamAndInterfaceLists ReadGetLearningResultRequest(const wynrpc::Message& request);
StateNotifierRequest ReadRequestStateNotificationRequest(const wynrpc::Message& request);
// The notifier id.
std::uint32_t ReadDeleteStateNotifierRequest(const wynrpc::Message& request);
StatsNotifierRequest ReadRequestStatsNotificationRequest(const wynrpc::Message& request);
std::uint32_t ReadDeleteStatsNotifierRequest(const wynrpc::Message& request);
// Checks that the request carries no member.
void ReadResetStatsRequest(const wynrpc::Message& request);
LearningParams ReadSetLearningParamsRequest(const wynrpc::Message& request);

}  // namespace chassis::il::wire
