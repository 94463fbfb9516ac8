// CL2LearningStartCommand ("L2LearningStartCommand"): teaches the device under test the MAC addresses
// of the user's streams. It transmits the user's stream blocks from their transmit ports (TX_ONLY),
// learning stream blocks with source and destination swapped from the receive ports (RX_ONLY), or both
// one after the other (TX_RX), and puts the user's configuration back after each phase.
//
// Every failure ends in state FAILURE with the text as status and empty members. A clean-up runs all of
// its restore steps even when one of them fails, so that nothing of the user's stays changed, and
// reports the failures together.
#pragma once

#include "learning/CLearningCommandHelper.h"
#include "model/ClassIds.h"

#include <framework/CCommand.h>
#include <framework/CTimer.h>

#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace zel::l2l3 {
class CGenerator;
}

namespace zel::arp {

class CL2LearningConfig;

class CL2LearningStartCommand : public framework::CCommand, protected CLearningCommandHelper {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::L2LearningStartCommand;
    static constexpr framework::PropId PROP_L2_LEARNING_OPTION = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_HANDLE_LIST = CLASS_ID + 0x06;
    static constexpr framework::PropId PROP_L2_LEARNING_STATE = CLASS_ID + 0x07;

    // "EnumL2LearningState"
    enum L2LearningState : std::uint8_t { IDLE = 0, CONFIGURING = 1, INPROGRESS = 2, SUCCESSFUL = 3, FAILURE = 4 };
    // "EnumL2LearningOption"
    enum L2LearningOption : std::uint16_t { TX_ONLY = 0, RX_ONLY = 1, TX_RX = 2 };

    template <typename T>
    using Collection = framework::CollectionProperty<T>;
    using PortHandleSet = std::set<std::uint32_t>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }
    // The command's reset, not the helper's.
    using framework::CCommand::Reset;

    void SetL2LearningOption(std::uint16_t option) { Set(PROP_L2_LEARNING_OPTION, option); }
    std::uint16_t GetL2LearningOption() const { return GetU16(PROP_L2_LEARNING_OPTION); }
    void SetL2LearningState(std::uint8_t state) { Set(PROP_L2_LEARNING_STATE, state); }
    std::uint8_t GetL2LearningState() const { return GetU8(PROP_L2_LEARNING_STATE); }
    Collection<std::uint32_t>& GetHandleList() { return GetCollection<std::uint32_t>(PROP_HANDLE_LIST); }
    const Collection<std::uint32_t>& GetHandleList() const { return GetConstHandleList(); }
    const Collection<std::uint32_t>& GetConstHandleList() const {
        return GetCollection<std::uint32_t>(PROP_HANDLE_LIST);
    }

protected:
    CL2LearningStartCommand();
    ~CL2LearningStartCommand() override;

    // Puts the active project's handle into HandleList: all active ports of the project.
    bool OnInit() override;
    bool DoReset() override;
    void DoRun() override;

    void StartL2LearningOnStreamBlockBasedOnOptions(const PortHandleSet& txPorts, const PortHandleSet& rxPorts);
    // The verification arguments have no effect.
    void L2TxRxLearningAndVerificationHanlder(std::uint32_t repeatCount, std::uint32_t rate,
                                              std::uint32_t verificationFrameCount,
                                              std::uint32_t verificationFrameRate, bool enableVerification,
                                              const PortHandleSet& txPorts, const PortHandleSet& rxPorts);
    void ClearL2LearningMapSet();
    // State FAILURE, the text as status, members emptied; throws CCommandErrorException.
    [[noreturn]] void CommandErrorWrapper(const std::ostringstream& errors);

    // ---- phases. Side 1 is the transmit side, any other the receive side; phases 1 TX_ONLY, 2 RX_ONLY,
    // 3 and 4 the halves of TX_RX, 5 none.
    void StartL2LearningHandler(std::uint32_t repeatCount, std::uint32_t rate, int side, int phase);
    void ConfigForL2Learning(std::uint32_t repeatCount, std::uint32_t rate, int side);
    void TransmitStrmBlkSet(int phase);
    void WaitForGeneratorFinish(const PortHandleSet& ports, int phase);
    void L2LearningCleanUpWrapper(int phase);
    void RecoverGeneratorConfig();
    void RecoverStreamBlockConfig();
    void DeleteCreatedStreamBlocksForL2Learning();
    void SaveActiveStateOfAllStrmBlksOnAllPorts();
    void RecoverAllOriginalStrmBlkActiveOnAllPorts();
    void DisableAllOriginalStrmBlksOnAllPorts(int phase);
    void ApplyToIL();
    void GetNumberOfActiveInactiveSb(int phase);

    // ---- verification by stream-block counters; nothing of the run calls them.
    void L2LearningVerificationHandler(const StreamBlockSet& blocks, std::uint32_t frameCount, std::uint32_t rate);
    void SubscribeStreamBlockHandler(core::CResultDataSet* dataSet, core::CResultQuery* txQuery,
                                     core::CResultQuery* rxQuery);
    void UnSubscribeStreamBlockHandler(core::CResultDataSet* dataSet);
    void VerificationOnStreamBlockHandler(const StreamBlockSet& blocks, std::uint32_t frameCount, std::uint32_t rate);
    void UpdateTransmitForL2LearningVerification(std::uint32_t currentCount, std::uint32_t currentRate,
                                                 std::uint32_t newCount, std::uint32_t newRate);

private:
    // The six save and restore steps.
    enum class Step { RecoverGenerators, RecoverFrameSettings, DeleteCreated, SaveActive, RecoverActive, Disable };

    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();

    // The project's configuration, or null.
    static CL2LearningConfig* FindL2LearningConfig();
    // The configuration; a missing one fails the run with the text.
    CL2LearningConfig& RequireL2LearningConfig();
    // Runs the clean-up of the phase, then fails once with errors and what the clean-up added.
    [[noreturn]] void FailAfterCleanUp(int phase, std::ostringstream& errors);
    // Every restore step of the phase, each one's failure appended to errors.
    void CleanUp(int phase, std::ostringstream& errors);
    // One transmit or receive phase: set-up, transmission, the wait unless simulated, the cancel check
    // and the clean-up.
    void RunPhase(std::uint32_t repeatCount, std::uint32_t rate, int side, int phase, const PortHandleSet& ports,
                  const char* cancelText);
    void CheckCancelled(const PortHandleSet& ports, int phase, const char* cancelText);
    // The step's start and completion lines and its routine; a failure is appended to errors.
    void RunStep(Step step, std::ostringstream& errors);
    // The same, failing the run on its own failure.
    void RunStepAlone(Step step);
    // The learning stream blocks made from the tables, their ports' generators set up. A failure leaves
    // every one already made with the created stream blocks, for the clean-up to delete.
    void CreateRxStreamBlocks(std::uint32_t repeatCount, std::uint32_t rate, const RxLearningTables& tables,
                              std::ostringstream& errors);
    // The waiting set of the ports' generators; a port or generator missing fails the phase.
    HandleOrderedSet<l2l3::CGenerator> GeneratorsToWaitFor(const PortHandleSet& ports, int phase);
    // Polls until the generators stop, the run is cancelled or the wait times out; true for a time-out.
    bool PollGenerators(HandleOrderedSet<l2l3::CGenerator>& waiting, int phase);
    void SetReceiveAnalyzerFlags(const PortHandleSet& rxPorts);
    int CurrentPhase(int side) const;
    // Fails the run with the text, when there is one.
    void FailOn(const std::string& errors);

    std::unique_ptr<framework::CTimer> m_waitTimer;
    std::uint16_t m_option = TX_ONLY;
    StreamBlockSet m_createdStreamBlocks;
    GeneratorConfigMap m_savedGeneratorConfigs;
    StreamBlockConfigMap m_savedFrameSettings;
    StreamBlockActiveStateMap m_savedActiveStates;
    StreamBlockSet m_transmitStreamBlocks;
    PortStreamBlockSetMap m_transmitPortMap;
};

}  // namespace zel::arp
