/*
 * Keeps the learning state that is shared through static containers: generator and analyzer flags,
 * stream-block states and device states under a numeric handle, plus a set of port states.
 * Constructing a helper empties these containers, so they must be filled after construction, and a
 * further construction drops what earlier helpers stored. Lookups report success by their return
 * value and hand the match back through an out parameter. The validation routines funnel every
 * failure into one place that logs the message and throws, after marking the command as failed
 * when one is given.
 */
#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "Logging.h"
#include "StoredLookup.h"

#include <core/CNetworkEndpoint.h>
#include <core/CPort.h>
#include <framework/CCommand.h>
#include <framework/CCommandErrorException.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>

namespace zel::arp {
namespace {

// The first state, from index 0 up, that describes the object.
template <typename State, typename Object>
bool FindDescribing(const std::vector<State*>& states, Object* object, Object* State::*described, State*& out) {
    // A linear search through a member pointer, so stream-block and device states share one loop.
    // Null entries are skipped. When nothing matches, out keeps its earlier value, so callers must
    // test the result before using it.
    for (State* state : states) {
        if (state && state->*described == object) {
            out = state;
            return true;
        }
    }
    return false;
}

// Keeps the value already stored for the port.
template <typename Map, typename Value>
bool InsertNew(Map& map, core::CPort* port, Value value) {
    // False means the port already had an entry, which emplace leaves unchanged.
    return map.emplace(port, value).second;
}

}  // namespace

std::map<std::uint32_t, CLearningCommandHelper::GeneratorAnalyzerInfo> CLearningCommandHelper::m_portGenAnaInfoMap;
std::map<std::uint32_t, CLearningCommandHelper::StreamBlockArpStates>
    CLearningCommandHelper::m_portStreamBlockArpStateListMap;
std::map<std::uint32_t, CLearningCommandHelper::DeviceArpStates> CLearningCommandHelper::m_portDeviceArpStateListMap;
std::set<CLearningCommon::CPortArpState*> CLearningCommandHelper::m_portList;
// Reset leaves this counter and the next one alone, so their values carry over when another helper
// is constructed.
std::int32_t CLearningCommandHelper::m_numStrBlkIgnoreL2RxLearning = 0;
std::int32_t CLearningCommandHelper::m_totalNumStrBlkForL2RxLearning = 0;

CLearningCommandHelper::CLearningCommandHelper() { Reset(); }

// Only the generator and analyzer flags go here, and they go for all helpers because the map is
// static; the other three containers keep their contents until the next Reset.
CLearningCommandHelper::~CLearningCommandHelper() { m_portGenAnaInfoMap.clear(); }

// Clearing drops the stored pointers without deleting the state objects behind them.
void CLearningCommandHelper::Reset() {
    m_portGenAnaInfoMap.clear();
    m_portStreamBlockArpStateListMap.clear();
    m_portDeviceArpStateListMap.clear();
    m_portList.clear();
}

// The reference is to the shared map itself, so a change made through it is seen by every helper.
std::map<std::uint32_t, CLearningCommandHelper::GeneratorAnalyzerInfo>& CLearningCommandHelper::GetPortGenAnaInfoMap() {
    return m_portGenAnaInfoMap;
}

std::map<std::uint32_t, CLearningCommandHelper::StreamBlockArpStates>&
CLearningCommandHelper::GetPortStreamBlockArpStateListMap() {
    return m_portStreamBlockArpStateListMap;
}

std::map<std::uint32_t, CLearningCommandHelper::DeviceArpStates>&
CLearningCommandHelper::GetPortDeviceArpStateListMap() {
    return m_portDeviceArpStateListMap;
}

std::set<CLearningCommon::CPortArpState*>& CLearningCommandHelper::GetPortList() { return m_portList; }

void CLearningCommandHelper::StoreGenAnaInfo(std::uint32_t handle, bool genInfo, bool anaInfo) {
    LogLearning(GetDevLogger(), framework::LOG_DEBUG, Through::Text, "StoreGenAnaInfo");
    // The first flags stored for a handle stay: storing true, false for handle 5 and then false,
    // true leaves true, false. New flags need the old entry erased or changed through the map
    // first.
    m_portGenAnaInfoMap.emplace(handle, GeneratorAnalyzerInfo{genInfo, anaInfo});
}

bool CLearningCommandHelper::FindGeneratorAnalyzerInfo(std::uint32_t handle, GeneratorAnalyzerInfo*& out) {
    LogLearning(GetDevLogger(), framework::LOG_DEBUG, Through::Text, "FindGeneratorAnalyzerInfo");
    return FindStored(m_portGenAnaInfoMap, handle, out);
}

bool CLearningCommandHelper::FindStreamBlockArpStateList(std::uint32_t handle, StreamBlockArpStates*& out) {
    LogLearning(GetDevLogger(), framework::LOG_DEBUG, Through::Text, "FindStreamBlockArpStateList");
    return FindStored(m_portStreamBlockArpStateListMap, handle, out);
}

bool CLearningCommandHelper::FindDeviceArpStateList(std::uint32_t handle, DeviceArpStates*& out) {
    LogLearning(GetDevLogger(), framework::LOG_DEBUG, Through::Text, "FindDeviceArpStateList");
    return FindStored(m_portDeviceArpStateListMap, handle, out);
}

bool CLearningCommandHelper::FindStreamBlockArpState(l2l3::CStreamBlock* streamBlock,
                                                     const StreamBlockArpStates& states,
                                                     CLearningCommon::CStreamBlockArpState*& out) {
    LogLearning(GetDevLogger(), framework::LOG_DEBUG, Through::Text, "FindStreamBlockArpState");
    return FindDescribing(states, streamBlock, &CLearningCommon::CStreamBlockArpState::m_streamBlock, out);
}

bool CLearningCommandHelper::FindDeviceArpState(core::CEmulatedDevice* device, const DeviceArpStates& states,
                                                CLearningCommon::CDeviceArpState*& out) {
    LogLearning(GetDevLogger(), framework::LOG_DEBUG, Through::Text, "FindDeviceArpState");
    return FindDescribing(states, device, &CLearningCommon::CDeviceArpState::m_device, out);
}

bool CLearningCommandHelper::InsertPortScriptableMap(PortScriptableMap& map, core::CPort* port,
                                                     core::CNetworkEndpoint* endpoint) {
    LogLearning(GetDevLogger(), framework::LOG_DEBUG, Through::Text, "InsertPortScriptableMap");
    return InsertNew(map, port, static_cast<framework::CScriptable*>(endpoint));
}

bool CLearningCommandHelper::InsertPortStrmBlkMap(PortStreamBlockMap& map, core::CPort* port,
                                                  l2l3::CStreamBlock* streamBlock) {
    LogLearning(GetDevLogger(), framework::LOG_DEBUG, Through::Text, "InsertPortStrmBlkMap");
    return InsertNew(map, port, streamBlock);
}

void CLearningCommandHelper::ValidateNullObject(const framework::CScriptable* object, const std::string& message,
                                                framework::CCommand* command) {
    if (object) return;
    // The status is set before the throw below, since nothing after that call runs. Without a
    // command the failure is still logged and raised.
    if (command) {
        command->SetStatus(message);
        CLearningCommon::Instance().SetCommandStatus(command->GetObjectHandle(), command->GetClassId(), false);
    }
    // The constant true makes this call always throw, so the function returns normally only for a
    // non-null object.
    ValidateCondition(true, message);
}

void CLearningCommandHelper::ValidateNullObjectOnCommand(const framework::CScriptable* object,
                                                         const std::string& message, framework::CCommand* command) {
    try {
        ValidateNullObject(object, message, command);
    } catch (const framework::CZelRunTimeError&) {
        // By now the command status is set and the error logged; only the exception type changes,
        // and the text stays the same.
        throw framework::CCommandErrorException(message);
    }
}

// The test is the reverse of an assertion: to reject a count of zero, pass count == 0, not count
// != 0.
void CLearningCommandHelper::ValidateCondition(bool condition, const std::string& message) {
    if (!condition) return;
    LogLearning(GetDevLogger(), framework::LOG_ERROR, Through::Text, message);
    throw framework::CZelRunTimeError(message, true);
}

framework::BLLLogger* CLearningCommandHelper::GetDevLogger() { return NamedLogger<"content.learning.arp">(); }

framework::BLLLogger* CLearningCommandHelper::GetUserLogger() { return NamedLogger<"user.command">(); }

}  // namespace zel::arp
