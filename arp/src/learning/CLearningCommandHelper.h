// CLearningCommandHelper: the toolbox of L2 and L3 learning. Nearly every member is static and protected:
// the learning commands and the callers of the exported learning interface derive from it.
//
// Its sources, by what they do:
//   CLearningCommandHelper.cpp            containers, store / find / insert, validation, loggers
//   CLearningCommandHelperTraffic.cpp     generator, stream-block and apply commands run on the spot
//   CLearningCommandHelperSavedStates.cpp active flags, generator and frame-length settings put back
//   CLearningCommandHelperFrameText.cpp   stream blocks written from and read into XML frame text
//   CLearningCommandHelperRxStreamBlocks.cpp  the receive side's learning stream blocks
//   CLearningCommandHelperVerification.cpp    stream-block counters subscribed and checked
//   CLearningCommandHelperResults.cpp         a learning transmission judged by the analyzer totals
//   CLearningCommandHelperTxMap.cpp       the transmit-port map and the capability checks
//   CLearningCommandHelperTxSetup.cpp     a port's generator set for learning, the user's settings saved
//   CLearningCommandHelperArpNdRx.cpp     the ARP/ND receive-side stream block of a user stream block
//   CLearningCommandHelperModifiers.cpp   modifier transfer, start check, stream indexes, notifier, clone
//   CLearningCommandHelperL3Tx.cpp        L3 learning's transmit phase and modifier copy
//   CLearningCommandHelperL3Rx.cpp        L3 learning's receive phase and the verification run
//
// A failure is logged on the two loggers and raised as CZelRunTimeError (text, true) whose text ends with
// a line break, unless a member says otherwise. Runs on the host's command task; nothing is guarded.
#pragma once

#include "CLearningCommon.h"

#include <framework/BaseTypes.h>
#include <l2l3/StreamBlockTrafficPath.h>

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zel::framework {
template <typename T>
class CollectionProperty;
class BLLLogger;
class CCloneCommand;
class CCommand;
class CScriptable;
}  // namespace zel::framework
namespace zel::core {
class CEmulatedDevice;
class CNetworkEndpoint;
class CPort;
class CResultDataSet;
class CResultQuery;
}  // namespace zel::core
namespace zel::l2l3 {
class CGeneratorConfig;
class CModifier;
class CStreamBlock;
class PduScriptable;
}  // namespace zel::l2l3

namespace zel::arp {

class CLearningCommandHelper {
public:
    class GeneratorAnalyzerInfo {
    public:
        bool genInfo = false;
        bool anaInfo = false;
    };

    using GeneratorConfigMap = CLearningCommon::GeneratorConfigMap;
    using StreamBlockConfigMap = CLearningCommon::StreamBlockConfigMap;
    using StreamBlockSet = CLearningCommon::StreamBlockSet;
    using StreamBlockActiveStateMap = HandleOrderedMap<l2l3::CStreamBlock, bool>;
    using PortScriptableMap = HandleOrderedMap<core::CPort, framework::CScriptable*>;
    using PortStreamBlockMap = HandleOrderedMap<core::CPort, l2l3::CStreamBlock*>;
    using StreamBlockArpStates = std::vector<CLearningCommon::CStreamBlockArpState*>;
    using DeviceArpStates = std::vector<CLearningCommon::CDeviceArpState*>;

    CLearningCommandHelper(const CLearningCommandHelper&) {}

protected:
    CLearningCommandHelper();
    virtual ~CLearningCommandHelper();

    // Clears the four containers.
    void Reset();

    // Containers and bookkeeping.
    static std::map<std::uint32_t, GeneratorAnalyzerInfo>& GetPortGenAnaInfoMap();
    static std::map<std::uint32_t, StreamBlockArpStates>& GetPortStreamBlockArpStateListMap();
    static std::map<std::uint32_t, DeviceArpStates>& GetPortDeviceArpStateListMap();
    static std::set<CLearningCommon::CPortArpState*>& GetPortList();

    static void StoreGenAnaInfo(std::uint32_t handle, bool genInfo, bool anaInfo);
    static bool FindGeneratorAnalyzerInfo(std::uint32_t handle, GeneratorAnalyzerInfo*& out);
    static bool FindStreamBlockArpStateList(std::uint32_t handle, StreamBlockArpStates*& out);
    static bool FindDeviceArpStateList(std::uint32_t handle, DeviceArpStates*& out);
    static bool FindStreamBlockArpState(l2l3::CStreamBlock* streamBlock, const StreamBlockArpStates& states,
                                        CLearningCommon::CStreamBlockArpState*& out);
    static bool FindDeviceArpState(core::CEmulatedDevice* device, const DeviceArpStates& states,
                                   CLearningCommon::CDeviceArpState*& out);
    static bool InsertPortScriptableMap(PortScriptableMap& map, core::CPort* port, core::CNetworkEndpoint* endpoint);
    static bool InsertPortStrmBlkMap(PortStreamBlockMap& map, core::CPort* port, l2l3::CStreamBlock* streamBlock);

    // Nothing when the object is there; otherwise the message is the command's failed status (when a
    // command is given), an Error line and the raised text.
    static void ValidateNullObject(const framework::CScriptable* object, const std::string& message,
                                   framework::CCommand* command);
    // The same, raising CCommandErrorException.
    static void ValidateNullObjectOnCommand(const framework::CScriptable* object, const std::string& message,
                                            framework::CCommand* command);
    // The condition names the failure: true logs and raises the message.
    static void ValidateCondition(bool condition, const std::string& message);

    // Generator, stream-block and apply commands, each created, run and marked deleted in the call.
    static void StartGeneratorOnPort(core::CPort* port);
    static void StopGeneratorOnPort(core::CPort* port);
    static bool IsGeneratorRunningOnPort(std::uint32_t handle);
    static bool IsGeneratorStopOnPort(std::uint32_t handle);
    static bool IsAnalyzerRunningOnPort(std::uint32_t handle);
    static bool IsAnalyzerStopOnPort(std::uint32_t handle);
    // Only the map's ports are used.
    static void WaitForGeneratorToStop(const GeneratorConfigMap& ports);
    static void StartStreamBlockSet(const StreamBlockSet& blocks, std::int32_t delayMs);
    static void DeleteStreamBlocks(const StreamBlockSet& blocks);
    static bool ApplyToIL();
    static std::uint32_t GetL2LearningDelayInSecond();
    // The start delay in milliseconds for StartStreamBlockSet, clamped to the largest delay it takes.
    static std::int32_t L2LearningDelayInMs();

    // Saved states and their restore.
    static void SaveActiveStateOfStrmBlkOnAllPorts(StreamBlockActiveStateMap& saved);
    // The first recorded flag of a stream block stays.
    static void InsertStrmBlkHandleActiveStateMap(StreamBlockActiveStateMap& saved, l2l3::CStreamBlock* streamBlock,
                                                  bool active);
    static void DisableOriginalStrmBlkOnAllPorts(const StreamBlockActiveStateMap& saved);
    static void RecoverOriginalStrmBlkActiveOnAllPorts(const StreamBlockActiveStateMap& saved);
    static void GetStrmBlkActiveOnAllPort(std::uint64_t& active, std::uint64_t& inactive);
    static void SetGeneratorConfigToSavedConfig(const GeneratorConfigMap& saved);
    static void SetStreamBlockConfigToSavedConfig(const StreamBlockConfigMap& saved);
    // Only the map's ports are used; currentRate is not read.
    static void UpdateGeneratorConfig(const GeneratorConfigMap& ports, std::uint32_t currentCount,
                                      std::uint32_t currentRate, std::uint32_t newCount, std::uint32_t newRate);

    // Stream blocks from XML frame text. l3Mode 2 adds the IP header; ipVersion 1 IPv4, 2 IPv6.
    static l2l3::CStreamBlock* CreateStreamBlockWithXML(core::CPort* port, std::string srcMac, std::string dstMac,
                                                        std::string srcAddr, std::string dstAddr, std::string gateway,
                                                        int l3Mode, int ipVersion, bool skipFrame);
    static void GetStreamBlockInfoFromXML(l2l3::CStreamBlock* streamBlock, std::string& srcMac, std::string& dstMac,
                                          std::string& srcAddr, std::string& dstAddr, std::string& gateway,
                                          int l3Mode, int* ipVersion, bool& bound);
    // A copy of the block's frame text under the port, sending the other way: source and destination MAC
    // and address swapped, the gateway kept; no frame text for a bound block.
    static l2l3::CStreamBlock* CreateStreamBlockWithSwappedSrcDstAddr(core::CPort* port,
                                                                      l2l3::CStreamBlock* streamBlock, int l3Mode);

    // "content.learning.arp" and "user.command".
    static framework::BLLLogger* GetDevLogger();
    static framework::BLLLogger* GetUserLogger();

    // The receive side's learning stream blocks. A learning block goes under the receive port and sends
    // back to the user block's source: a raw user block's Ethernet II header is written with its two
    // MAC addresses swapped (its VLAN headers copied with copyEncap); a bound one gets no header, its
    // caller binds it. A failure leaves no learning block behind.
    static l2l3::CStreamBlock* CreateL2LearningStrmBlkOnRxPort(core::CPort* rxPort, l2l3::CStreamBlock* original,
                                                               bool copyEncap);
    // Copies the user block's VLAN headers under the learning block's Ethernet II header. A user block
    // without them is logged, not raised; either block without an Ethernet II header is an error.
    static void VlanEncapListr(l2l3::CStreamBlock* learning, l2l3::CStreamBlock* original);
    // Stream-only generation, sending to self, signature and the four frame-length settings.
    static void SetCreatedStreamBlockSameToOriginal(l2l3::CStreamBlock* learning, l2l3::CStreamBlock* original);
    // Keeps the copies that vary the user block's destination MAC (re-pointed to the source MAC) and,
    // with copyEncap, its VLAN headers; drops the others.
    static void CopyAndApplyModifierOnNewL2StrmBlk(l2l3::CStreamBlock* original, l2l3::CStreamBlock* learning,
                                                   bool copyEncap);
    // Whether the reference names field of a header of class pduClass (metaclass name) of the block.
    static bool IsModifierAppliedOnHeaderField(l2l3::CStreamBlock* streamBlock, std::string pduClass,
                                               std::string field, std::string reference);
    // The port that an endpoint's traffic leaves and enters by; null for none.
    static core::CPort* FindPortForEndPoint(const framework::CScriptable* object);
    // Exact metaclass names.
    static bool IsEthernetIIPduScriptable(const l2l3::PduScriptable& pdu);
    static bool IsWimaxPduScriptable(const l2l3::PduScriptable& pdu);
    static bool IsIPv4PduScriptable(const l2l3::PduScriptable& pdu);
    static bool IsIPv6PduScriptable(const l2l3::PduScriptable& pdu);

    // ARP/ND receive-side stream block and the modifier and stream-block learning routines
    // (CLearningCommandHelperArpNdRx.cpp, CLearningCommandHelperModifiers.cpp).
public:
    using PortSet = HandleOrderedSet<core::CPort>;
    // Every transmit port with the stream blocks it sends learning frames from.
    using PortStreamBlockSetMap = HandleOrderedMap<core::CPort, StreamBlockSet>;

protected:
    // A new stream block under the receive port: for a raw user block, its Ethernet II header with the
    // MACs exchanged and its IP header with the addresses as they are; for a bound one, as the host
    // makes it. An error deletes what was made.
    static l2l3::CStreamBlock* CreateArpNdStrmBlkOnRxPort(core::CPort* rxPort, l2l3::CStreamBlock* streamBlock);
    // Both append, in child order.
    static void GetBaseModifier(l2l3::CStreamBlock* streamBlock, std::vector<l2l3::CModifier*>& out);
    static void GetChainingModifier(l2l3::CStreamBlock* streamBlock, std::vector<l2l3::CModifier*>& out);
    // Copies of the input's base and chained modifiers, chained as on the input, become the output's
    // last modifiers.
    static void SetModifierOnStreamBlock(l2l3::CStreamBlock* input, l2l3::CStreamBlock* output);
    // Only the port, the command and the learning mode are read.
    static void StartLearningOnStreamBlock(core::CPort* port, framework::CCommand* command, StreamBlockSet& txBlocks,
                                           PortSet& ports, StreamBlockSet& rxBlocks,
                                           PortStreamBlockSetMap& portBlocks, int unused, int mode, bool flag);
    static void ConvertStreamBlockIndexList(l2l3::CStreamBlock* streamBlock, std::vector<std::uint32_t>& out);
    // Withdraws the notifier's registration on the host and tells the IL; nothing for an unknown one.
    static void DeleteStateNotifierFromBLLAndIL(core::CPort* port, std::int32_t notifierId,
                                                framework::CCommand* command);
    // The handles of the clones are in the command's return list; an error deletes the clones made.
    static void CloneStreamBlockSet(StreamBlockSet& streamBlocks, framework::CCloneCommand* clone);

    static std::map<std::uint32_t, GeneratorAnalyzerInfo> m_portGenAnaInfoMap;
    static std::map<std::uint32_t, StreamBlockArpStates> m_portStreamBlockArpStateListMap;
    static std::map<std::uint32_t, DeviceArpStates> m_portDeviceArpStateListMap;
    static std::set<CLearningCommon::CPortArpState*> m_portList;
    static std::int32_t m_numStrBlkIgnoreL2RxLearning;
    static std::int32_t m_totalNumStrBlkForL2RxLearning;

    // Stream-block counters after a burst. The first query is set up for the stream blocks' transmit
    // results, the second for the analyzers' receive results, both under the project.
    static void SubscribeStreamBlockCounter(core::CResultDataSet* dataSet, core::CResultQuery* txQuery,
                                            core::CResultQuery* rxQuery);
    static void UnSubscribeStreamBlockCounter(core::CResultDataSet* dataSet);
    // Each block's transmit and receive counters against its flow count times frameCount: a mismatch or a
    // missing result is a warning, and once every block is checked the blocks with one raise together; a
    // transmit result of another block raises at once. The rate is not read.
    static void VerificationOnStreamBlockCounter(const StreamBlockSet& blocks, std::uint32_t frameCount,
                                                 std::uint32_t rate);

    // The verdict on a learning transmission by the ports' analyzer totals: frame rates when the transmit
    // port's generator runs continuously (duration mode 0), frame counts in every other mode.
    static bool GetResults(core::CPort* port, const HandleOrderedSet<core::CPort>& rxPorts, bool checkRx, bool checkTx,
                           unsigned int expectedRate, unsigned int expectedCount);

    // ---- Transmit side of L2 learning: which ports and stream blocks take part, the capability
    // checks of stream blocks, and the ports' generator settings for learning.
public:
    using PortScriptableSetMap = HandleOrderedMap<core::CPort, HandleOrderedSet<framework::CScriptable>>;
    // Interface class ids of one stack, the bound endpoint first, the layer nearest the port last.
    using InterfaceClassList = std::list<std::uint32_t>;

protected:
    // The handle list's ports and stream blocks by transmit port; unsuitable ones are logged and left
    // out. False with the reason in errors for a handle of no object, of another class, or a stream
    // block without a port.
    static bool GetPortStreamBlockSetMapOnTxSide(const framework::CollectionProperty<std::uint32_t>& handles,
                                                 PortStreamBlockSetMap& map, std::ostringstream& errors);
    // The port's entry, made empty when missing.
    static PortStreamBlockSetMap::iterator InsertPort(PortStreamBlockSetMap& map, core::CPort* port);
    static PortScriptableSetMap::iterator InsertPortInPortScriptableSetMap(PortScriptableSetMap& map,
                                                                           core::CPort* port);
    // In simulation mode every port; otherwise a port whose active PHY learning runs on.
    static bool IsPortActivePhyL2LearningCapable(std::uint32_t port);
    // A raw stream block whose first header is of a custom module. False for a handle of no stream block,
    // and so are the capability checks below.
    static bool IsRawCustomStrmBlk(std::uint32_t streamBlock);
    static bool IsStrmBlkL2LearningCapable(std::uint32_t streamBlock);
    static bool IsStrmBlkArpNdCapable(std::uint32_t streamBlock);
    static bool IsRawStrmBlkL2LearningCapable(std::uint32_t streamBlock);
    static bool IsRawStrmBlkArpNdCapable(std::uint32_t streamBlock);
    static bool IsBoundStrmBlkL2LearningCapable(std::uint32_t streamBlock);
    static bool IsBoundStrmBlkArpNdCapable(std::uint32_t streamBlock);
    static bool IsNICombinationL2LearningCapable(InterfaceClassList classes);
    static bool IsNICombinationArpNdCapable(InterfaceClassList classes);

    // Saves the port's generator settings into saved and writes the learning ones: repeatCount x flows
    // bursts of one frame (the most a duration holds when that does not fit) at rate frames per second.
    // CZelRunTimeError, nothing changed, while the generator runs or when the port has no generator or
    // configuration.
    static void SaveChangeGeneratorConfigForL2Learning(core::CPort* port, CLearningCommon::GeneratorConfigLearning_t& saved,
                                                       std::uint64_t flows, std::uint32_t repeatCount,
                                                       std::uint32_t rate);
    // The flows of the port's active stream blocks.
    static std::uint64_t GetTotalNumberOfFlowsOnPort(const core::CPort* port);
    // The first settings saved for a port stay.
    static GeneratorConfigMap::iterator InsertPortGeneratorConfigMap(GeneratorConfigMap& map, core::CPort* port,
                                                                     CLearningCommon::GeneratorConfigLearning_t saved);

    // ---- L3 learning (CLearningCommandHelperL3Tx.cpp, CLearningCommandHelperL3Rx.cpp): the exported
    // interface, which no command calls. A routine that raises has first put back the user's generator
    // and stream-block settings it changed and deleted the stream blocks it made.
public:
    // A receive port's learning stream block of one receive-side run.
    using RxStreamBlockByPort = HandleOrderedMap<core::CPort, l2l3::CStreamBlock*>;

protected:
    // The blocks sent by the port's generator in bursts, count + 1 frames a burst at rate frames per
    // second: applied, started, not waited for; on return the user's settings are back in the object
    // model, not applied.
    static bool StartL3StreamBlockLearningOnTxSide(core::CPort* port, StreamBlockSet& streamBlocks, unsigned int rate,
                                                   unsigned int count);
    // The transmit block's modifiers copied onto the receive-side block, those on a destination address
    // moved onto the source address.
    static void CopyAndApplyModifierOnNewStreamBlock(l2l3::CStreamBlock* txStreamBlock,
                                                     l2l3::CStreamBlock* rxStreamBlock);
    // option 0 transmit side, 1 receive side, 2 both; nothing but a log line unless l3Mode is 2. The
    // result data set and queries it makes stay under the project.
    static void DoVerification(core::CPort* port, framework::CCommand* command, StreamBlockSet& txStreamBlocks,
                               PortSet& rxPorts, StreamBlockSet& createdStreamBlocks,
                               PortStreamBlockSetMap& rxPortStreamBlocks, unsigned int rate, unsigned int count,
                               int option, int l3Mode, bool createOnRx);
    // With createOnRx, the learning blocks are marked deleted and leave createdStreamBlocks and
    // rxPortStreamBlocks; rxPorts keeps its ports.
    static bool StartL3StreamBlockLearningOnRxSide(core::CPort* port, StreamBlockSet& txStreamBlocks, PortSet& rxPorts,
                                                   StreamBlockSet& createdStreamBlocks,
                                                   PortStreamBlockSetMap& rxPortStreamBlocks, unsigned int rate,
                                                   unsigned int count, bool createOnRx);
    // An error leaves the three output collections as they were.
    static void CreateStreamBlockonRxSide(core::CPort* port, StreamBlockSet& txStreamBlocks, PortSet& rxPorts,
                                          StreamBlockSet& createdStreamBlocks,
                                          PortStreamBlockSetMap& rxPortStreamBlocks, unsigned int rate,
                                          unsigned int count);
    // txStreamBlocks is not read. Null when reuseOnly finds no learning block for the port.
    static l2l3::CStreamBlock* CreateStreamBlockOnRxPort(core::CPort* rxPort, l2l3::CStreamBlock* txStreamBlock,
                                                         StreamBlockSet& txStreamBlocks, PortSet& rxPorts,
                                                         StreamBlockSet& createdStreamBlocks,
                                                         PortStreamBlockSetMap& rxPortStreamBlocks,
                                                         RxStreamBlockByPort& rxStreamBlockByPort, bool reuseOnly);
    // The port of the first path's source or destination endpoint; an empty list raises.
    static core::CPort* GetSourcePortWithTrafficPath(std::vector<l2l3::StreamBlockTrafficPath> paths);
    static core::CPort* GetDestinationPortWithTrafficPath(std::vector<l2l3::StreamBlockTrafficPath> paths);
    // The port's generator configuration, with the lookup's two info lines; raises for a missing one.
    static l2l3::CGeneratorConfig& GetL3LearningGeneratorConfig(core::CPort* port, const std::string& routine,
                                                                const char* configLine);
    // Burst size count + 1 (16 bits), load rate frames per second.
    static void SetL3LearningFrameSettings(l2l3::CStreamBlock& streamBlock, unsigned int rate, unsigned int count);

    // ---- Receive side of L2 learning: the tables of the receive ports of the user's stream blocks
    // (CLearningCommandHelperRxSetup.cpp), the learning stream blocks made from them and their ports'
    // generators set up.
public:
    // Per receive port, the raw stream blocks that reach it.
    using RxPortStreamBlockMap = HandleOrderedMap<core::CPort, StreamBlockSet>;
    using EncapNameMap = std::map<std::string, framework::CScriptable*>;
    // Per receive port and encapsulation name, the first bound stream block met.
    using EncapStreamBlockTable = HandleOrderedMap<framework::CScriptable, EncapNameMap>;
    // Per receive port and encapsulation name, every destination endpoint there.
    using DstEncapTable = HandleOrderedMap<framework::CScriptable,
                                           std::map<std::string, HandleOrderedSet<framework::CScriptable>>>;
    // Per receive port and encapsulation name, the first source endpoint met.
    using SrcEncapTable = HandleOrderedMap<framework::CScriptable, EncapNameMap>;
    struct RxLearningTables {
        RxPortStreamBlockMap rxPortMap;
        EncapStreamBlockTable encapStreamBlocks;
        DstEncapTable dstEncap;
        SrcEncapTable srcEncap;
    };

protected:
    // Adds the receive ports of the transmit port's stream blocks to the tables; ports with an unsuitable
    // PHY and endpoints without a port are logged and left out (the latter counted).
    static void PrepareConfigForL2RxLearning(core::CPort* txPort, const StreamBlockSet& streamBlocks,
                                             RxPortStreamBlockMap& rxPortMap, EncapStreamBlockTable& encapStreamBlocks,
                                             DstEncapTable& dstEncap, SrcEncapTable& srcEncap);
    // One learning stream block per raw stream block and receive port, and per receive port and
    // encapsulation name of the bound ones, each added to txSet as soon as it exists.
    static void CreateStrmBlkForL2RxLearning(const RxPortStreamBlockMap& rxPortMap,
                                             const EncapStreamBlockTable& encapStreamBlocks, StreamBlockSet& txSet,
                                             const DstEncapTable& dstEncap, const SrcEncapTable& srcEncap);
    // Learning frame, burst and load settings on txSet's stream blocks, which join createdSet; their
    // ports' generators saved and set for learning once each.
    static void SaveConfigGeneratorForL2RxLearning(std::uint32_t repeatCount, std::uint32_t rate,
                                                   const StreamBlockSet& txSet, StreamBlockSet& createdSet,
                                                   GeneratorConfigMap& savedGenerators);
    static void RefreshStreamBlockSet(const StreamBlockSet& streamBlocks);
    // Zeroes the two receive-side endpoint counters.
    static void ResetL2RxLearningSetup();

private:
    // The learning-common object's routines use the helper's checks and generator set-up.
    friend class CLearningCommon;
};

}  // namespace zel::arp
