// The generator's traffic port as the start, stop and wait commands use it, and the traffic results a
// traffic port keeps current.
#include <l2l3/CAnalyzerPortResults.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorStartCommand.h>
#include <l2l3/CGeneratorStopCommand.h>
#include <l2l3/CRxStreamBlockResults.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CStreamBlockStartCommand.h>
#include <l2l3/CTxStreamBlockResults.h>
#include <l2l3/ITrafficPort.h>

#include "support/ProjectBuilder.h"

#include <framework/CCommandErrorException.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zel::l2l3 {
namespace {

using framework::CCommand;
using framework::CScriptableCreator;
using framework::StcHandle;

// Records what it is asked to send; sends for as long as the test says.
class FakeTrafficPort : public ITrafficPort {
public:
    // A refusal is thrown before anything is recorded, so the starts count accepted calls only. An
    // empty list is recorded as a start but leaves the port not transmitting, which is how a
    // generator with nothing to send can be told apart.
    void Start(const std::vector<CStreamBlock*>& blocks) override {
        if (refusal) throw framework::CZelRunTimeError(refusal);
        std::vector<StcHandle>& started = starts.emplace_back();
        for (const CStreamBlock* block : blocks) started.push_back(block->GetObjectHandle());
        transmitting = !blocks.empty();
    }
    // Counts each call, even when nothing is being sent, so tests can tell a stop command from
    // traffic that ended by itself.
    void Stop() override {
        ++stops;
        transmitting = false;
    }
    bool IsTransmitting() override { return transmitting; }

    std::vector<std::vector<StcHandle>> starts;
    int stops = 0;
    bool transmitting = false;
    // Null means that starts are accepted. The text is not copied, so it must outlive the call;
    // the tests use a string literal.
    const char* refusal = nullptr;
};

class TrafficPortTest : public ::testing::Test {
protected:
    // The generators do not keep their traffic ports alive. The fixture's shared pointers do, and
    // one test drops its pointer to make a port disappear.
    void SetUp() override {
        generator1.SetTrafficPort(traffic1);
        generator2.SetTrafficPort(traffic2);
    }

    // Runs the command on the objects' handles (its list property); rethrows what it throws.
    template <typename Command>
    void Run(const std::vector<const framework::CScriptable*>& objects) {
        auto command = CScriptableCreator::CreateOwned<Command>();
        // The overloads of List choose the handle list by the command's type, so one template
        // serves both generator and stream block commands. The handles are added in the order
        // given, which matters to the tests that check sending order.
        for (const framework::CScriptable* object : objects) List(*command).Add(object->GetObjectHandle());
        command->Execute(false);
    }
    static auto& List(CGeneratorCommand& command) { return command.GetGeneratorList(); }
    static auto& List(CStreamBlockStartCommand& command) { return command.GetStreamBlockList(); }

    testsupport::ProjectBuilder builder;
    core::CPort& port1 = builder.AddPort("//1/1/1");
    core::CPort& port2 = builder.AddPort("//1/1/2");
    CGenerator& generator1 = *CGenerator::OfPort(port1);
    CGenerator& generator2 = *CGenerator::OfPort(port2);
    // The traffic ports are declared after the builder and so are destroyed before it. The
    // generators therefore outlive their traffic ports for a moment at teardown.
    std::shared_ptr<FakeTrafficPort> traffic1 = std::make_shared<FakeTrafficPort>();
    std::shared_ptr<FakeTrafficPort> traffic2 = std::make_shared<FakeTrafficPort>();
};

TEST_F(TrafficPortTest, AGeneratorStartSendsThePortsActiveBlocksAndAStreamBlockStartExactlyTheListedOnes) {
    CStreamBlock& a = builder.AddStreamBlock(port1);
    CStreamBlock& inactive = builder.AddStreamBlock(port1);
    CStreamBlock& c = builder.AddStreamBlock(port1);
    CStreamBlock& other = builder.AddStreamBlock(port2);
    // An inactive block is left out when the whole generator starts, but it is still sent when it
    // is listed by itself below.
    inactive.SetActive(false);

    Run<CGeneratorStartCommand>({&generator1});
    ASSERT_EQ(traffic1->starts.size(), 1u);
    EXPECT_EQ(traffic1->starts[0], (std::vector<StcHandle>{a.GetObjectHandle(), c.GetObjectHandle()}));
    EXPECT_TRUE(traffic2->starts.empty());

    // The blocks of port 1 are sent in list order, inactive before a, although a was created
    // first. This differs from the start handlers, which get their objects in handle order.
    Run<CStreamBlockStartCommand>({&inactive, &other, &a});
    ASSERT_EQ(traffic1->starts.size(), 2u) << "a generator listed through two blocks starts once";
    EXPECT_EQ(traffic1->starts[1], (std::vector<StcHandle>{inactive.GetObjectHandle(), a.GetObjectHandle()}));
    ASSERT_EQ(traffic2->starts.size(), 1u);
    EXPECT_EQ(traffic2->starts[0], (std::vector<StcHandle>{other.GetObjectHandle()}));
    EXPECT_TRUE(generator1.IsRunning());
    EXPECT_TRUE(generator2.IsRunning());
}

void RefuseStart(CGenerator::ObjectSet) { throw framework::CZelRunTimeError("link down"); }

TEST_F(TrafficPortTest, AHandlersExceptionStartsNoTraffic) {
    // With a block ready to send, an empty record of starts can come only from the handler's
    // exception.
    builder.AddStreamBlock(port1);
    const CGenerator::StartDelegate refuse(fastdelegate::MakeDelegate(&RefuseStart));
    CGenerator::RegisterOnStartGenerator(refuse);
    EXPECT_THROW(Run<CGeneratorStartCommand>({&generator1}), framework::CZelRunTimeError);
    // Handlers are registered for all generators through a static call, so this one must not stay
    // behind for later tests.
    CGenerator::UnregisterOnStartGenerator(refuse);
    EXPECT_TRUE(traffic1->starts.empty());
    EXPECT_FALSE(generator1.IsRunning());
}

TEST_F(TrafficPortTest, ARefusedStartStopsTheGeneratorsStartedBeforeAndPassesTheError) {
    builder.AddStreamBlock(port1);
    builder.AddStreamBlock(port2);
    traffic2->refusal = "Port 2 is offline";
    // Generators start in list order: the first is running when the second refuses.
    try {
        Run<CGeneratorStartCommand>({&generator1, &generator2});
        FAIL() << "the second port refuses";
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_STREQ(error.what(), "Port 2 is offline");
    }
    // The first port did start once and was then stopped once, so the failed command leaves no
    // traffic running. The second never started and needs no stop. The port's own error text
    // reaches the caller unchanged.
    EXPECT_EQ(traffic1->starts.size(), 1u);
    EXPECT_EQ(traffic1->stops, 1);
    EXPECT_FALSE(generator1.IsRunning());
    EXPECT_FALSE(generator2.IsRunning());
}

TEST_F(TrafficPortTest, AGeneratorWithNothingToSendStaysStoppedAndAStopStopsItsTrafficPort) {
    Run<CGeneratorStartCommand>({&generator1});
    // The traffic port is asked to start even with an empty list. It then does not transmit, and
    // the generator takes its state from that.
    EXPECT_EQ(traffic1->starts.size(), 1u);
    EXPECT_FALSE(generator1.IsRunning()) << "the port has no active block";

    builder.AddStreamBlock(port1);
    Run<CGeneratorStartCommand>({&generator1});
    EXPECT_TRUE(generator1.IsRunning());
    Run<CGeneratorStopCommand>({&generator1});
    EXPECT_EQ(traffic1->stops, 1);
    EXPECT_FALSE(traffic1->transmitting);
    EXPECT_FALSE(generator1.IsRunning());
}

TEST_F(TrafficPortTest, TheTrafficPortEndsTheGenerator) {
    builder.AddStreamBlock(port1);
    Run<CGeneratorStartCommand>({&generator1});
    // Here the news comes from the traffic port, so the generator only updates its state. Calling
    // Stop on the port in return would raise the count to 1.
    generator1.OnTrafficEnded();
    EXPECT_FALSE(generator1.IsRunning());
    EXPECT_EQ(traffic1->stops, 0) << "the port itself ended its traffic";
}

TEST_F(TrafficPortTest, AGeneratorWhoseTrafficPortIsGoneFailsToStartWhileOneWithoutAnyKeepsItsState) {
    builder.AddStreamBlock(port1);
    builder.AddStreamBlock(port2);
    // This releases the object the generator was given. The generator must notice that the port
    // has gone and must not count as running without sending anything.
    traffic1.reset();
    try {
        Run<CGeneratorStartCommand>({&generator1});
        FAIL() << "the traffic port that was installed is gone";
    } catch (const framework::CCommandErrorException& error) {
        EXPECT_EQ(error.what(),
                  "The generator of port " + port1.GetName() + " has lost its traffic port: the port is not connected");
    }
    EXPECT_FALSE(generator1.IsRunning());

    // The second project never had a traffic port installed. A generator has to tell this case,
    // where it only keeps its state, from a port that was installed and then lost, which is an
    // error.
    testsupport::ProjectBuilder unconnected;
    CGenerator& alone = *CGenerator::OfPort(unconnected.AddPort("//2/1/1"));
    Run<CGeneratorStartCommand>({&alone});
    EXPECT_TRUE(alone.IsRunning()) << "with no traffic port ever installed, the generator keeps its state only";
    alone.Stop();
}

TEST(TrafficResultsTest, ABlocksTransmitResultsAndEachPortsReceiveResultsAreMadeOnceAndFoundAgain) {
    testsupport::ProjectBuilder builder;
    core::CPort& port1 = builder.AddPort("//1/1/1");
    core::CPort& port2 = builder.AddPort("//1/1/2");
    core::CPort& port3 = builder.AddPort("//1/1/3");
    // This block takes index 0, so the one under test gets 1. Otherwise a block id that was never
    // set could pass as a correct 0.
    builder.AddStreamBlock(port1);
    CStreamBlock& block = builder.AddStreamBlock(port1);
    EXPECT_EQ(block.GetObject(CTxStreamBlockResults::CLASS_ID), nullptr) << "made when the block first sends";

    // The first call creates the results under the block. Later calls must find the same object,
    // or the counts would be split over several results.
    CTxStreamBlockResults& tx = CTxStreamBlockResults::OfBlock(block);
    EXPECT_EQ(block.GetObject(CTxStreamBlockResults::CLASS_ID), &tx);
    EXPECT_EQ(tx.GetBlockId(), 1u) << "the block's stream-block index";
    EXPECT_EQ(&CTxStreamBlockResults::OfBlock(block), &tx);

    // Port 3 is asked for before port 2, which shows that the receive results keep the order of
    // first request and are not sorted by port.
    CRxStreamBlockResults& at3 = tx.RxResultsOf(port3.GetObjectHandle());
    CRxStreamBlockResults& at2 = tx.RxResultsOf(port2.GetObjectHandle());
    EXPECT_EQ(&tx.RxResultsOf(port3.GetObjectHandle()), &at3);
    EXPECT_EQ(tx.GetRxResults(), (std::vector<CRxStreamBlockResults*>{&at3, &at2}));
    EXPECT_EQ(at3.GetPortHandle(), port3.GetObjectHandle());
    EXPECT_EQ(at2.GetPortHandle(), port2.GetObjectHandle());

    EXPECT_EQ(CAnalyzerPortResults::OfPort(port2), port2.GetObject(CAnalyzerPortResults::CLASS_ID));
    // Needed beside the comparison above, which would also hold if both sides were null.
    EXPECT_NE(CAnalyzerPortResults::OfPort(port2), nullptr);
}

}  // namespace
}  // namespace zel::l2l3
