/*
 * Exercises RoutineHelper::CloneStreamBlockSet, which hands the handles of a set of stream blocks
 * to a clone command, runs it and checks the copies. The success test compares each original with
 * its copy through Settings, a text of everything the test wants preserved. The failure tests use
 * a null entry, a deleted source, a command that returns too few copies and a missing command.
 * After a failure they check that no clone is left on the port, or that the command was never
 * filled or run.
 */
#include "ModRoutinesFixture.h"

#include <core/CIpv4If.h>
#include <framework/CCloneCommand.h>
#include <framework/CHandleRegistry.h>

#include <gtest/gtest.h>

#include <sstream>

namespace zel::arp::test {
namespace {

using framework::CCloneCommand;
using l2l3::CStreamBlock;

// Ties a block to the port expected to receive it. Settings queries the same relation, so a clone
// that loses the tie gives a different text.
constexpr framework::RelationType kExpectedRxPort{0, CStreamBlock::RELATION_EXPECTED_RX_PORT};

// Every setting of a block: its properties, load and traffic paths, headers, modifiers and the objects
// it is related to, by name.
std::string Settings(const CStreamBlock& block) {
    // The class chain is walked from the block's own class up to the root, so inherited properties
    // are compared too.
    std::ostringstream text;
    for (const framework::CMetaClass* cls = &block.GetMetaClass(); cls; cls = cls->GetParent())
        for (const framework::CMetaProperty* property : cls->GetProperties())
            text << property->GetName() << "=" << block.GetString(property->GetPropertyId()) << "\n";
    text << "load=" << block.GetLoad() << " paths=" << block.GetTrafficPaths().size() << "\n";
    text << FrameTextOf(block) << "\n" << DescribeModifiers(block) << "\n";
    for (const framework::RelationId relation : {CStreamBlock::RELATION_EXPECTED_RX_PORT,
                                                 CStreamBlock::RELATION_SOURCE_BINDING,
                                                 CStreamBlock::RELATION_DESTINATION_BINDING}) {
        // Related objects are written by name after the relation's number. The same port under a
        // different relation therefore gives a different text.
        framework::ScriptableVec related;
        block.GetObjects(related, 0, {0, relation});
        for (const framework::CScriptable* object : related) text << relation << ":" << object->GetName() << " ";
    }
    return text.str();
}

// A host whose clone run makes one copy fewer than asked.
class ShortClone : public CCloneCommand {
public:
    // Built with new because the creator, given the clone command's class id, would make the
    // ordinary command. InitScriptable then has to be called by hand.
    static ShortClone& Make() {
        auto* clone = new ShortClone;
        clone->InitScriptable(0, true, nullptr, true);
        return *clone;
    }

protected:
    void DoRun() override {
        // The real run comes first, as there must be copies to take away. For two sources it
        // returns two handles. The object of the last one is deleted and then its handle removed,
        // in that order because the handle is read from the list. One handle remains for two
        // sources.
        CCloneCommand::DoRun();
        framework::CollectionProperty<std::uint32_t>& copies = GetReturnList();
        framework::CHandleRegistry::Instance().Find(copies.GetAt(copies.Count() - 1))->MarkDelete();
        copies.Remove(copies.Count() - 1);
    }
};

class CloneSet : public ModRoutinesFixture {
protected:
    void SetUp() override {
        ModRoutinesFixture::SetUp();
        m_port = &MakePort("Tx");
        m_clone = &dynamic_cast<CCloneCommand&>(
            *framework::CScriptableCreator::Create(CCloneCommand::CLASS_ID, nullptr, true, true, 0));
    }

public:
    CStreamBlock& Block(const std::string& name) { return MakeStreamBlock(*m_port, name); }
    std::size_t BlocksOnPort() const {
        framework::ScriptableVec blocks;
        m_port->GetObjects(blocks, CStreamBlock::CLASS_ID);
        return blocks.size();
    }
    // Copies the handles the routine gave to the command. An empty result means that it stopped
    // before handing over anything.
    std::vector<std::uint32_t> Sources() const {
        std::vector<std::uint32_t> handles;
        m_clone->GetSrcList().Get(handles);
        return handles;
    }
    core::CPort& Port() { return *m_port; }
    CCloneCommand& Clone() { return *m_clone; }

private:
    core::CPort* m_port = nullptr;
    CCloneCommand* m_clone = nullptr;
};

TEST_F(CloneSet, EveryBlockOfTheSetIsClonedWithEverySetting) {
    core::CPort& rxPort = MakePort("Rx");
    CStreamBlock& first = Block("First");
    // The first block carries the properties, headers, modifiers and expected port, while the
    // second carries the traffic path. Between them they fill the parts that Settings writes.
    first.SetActive(false);
    first.SetFrameLengthMode(CStreamBlock::FRAME_LENGTH_INCR);
    first.SetMinFrameLength(96);
    first.SetBurstSize(12);
    first.SetLoadUnit(CStreamBlock::LOAD_FRAMES_PER_SECOND);
    first.SetLoad(250);
    first.SetFrameConfig("<frame><config><pdus/></config></frame>");
    framework::CScriptable& ethernet =
        AddHeader(first, "ethernet:EthernetII", {{"srcMac", "02:00:00:00:01:01"}, {"dstMac", "02:00:00:00:01:02"}});
    AddHeader(AddHeader(ethernet, "vlans"), "Vlan", {{"id", "42"}});
    AddHeader(first, "ipv4:IPv4", {{"sourceAddr", "10.0.0.2"}, {"destAddr", "10.0.1.2"}});
    // The MAC modifier is the head of the chain and the IP modifier, made as the argument, follows
    // it. DescribeModifiers writes the head as "eth1.srcMac 02:00:00:00:01:01/00:00:00:00:00:01/8
    // > ip_1.sourceAddr; ".
    AddRangeModifier(first, "eth1.srcMac", "02:00:00:00:01:01", "00:00:00:00:00:01", 8)
        .AddChainedModifier(AddRangeModifier(first, "ip_1.sourceAddr", "10.0.0.2", "0.0.0.1", 8));
    first.AddObject(rxPort, kExpectedRxPort);
    CStreamBlock& second = Block("Second");
    auto& source = Make<core::CIpv4If>(&MakeDevice(Port(), "Source"), "IPv4 source");
    auto& destination = Make<core::CIpv4If>(&MakeDevice(rxPort, "Destination"), "IPv4 destination");
    second.AddTrafficPath(source, destination);
    CLearningCommandHelper::StreamBlockSet set{&first, &second};

    RoutineHelper::CloneStreamBlockSet(set, &Clone());

    // Stops the test on a wrong count, since the loop below reads the list at 0 and 1.
    ASSERT_EQ(Clone().GetReturnList().Count(), 2u);
    EXPECT_EQ(Sources(), (std::vector<std::uint32_t>{first.GetObjectHandle(), second.GetObjectHandle()}));
    // The clone count is the number of copies per source, so 1 with two sources gives the two
    // returned handles.
    EXPECT_EQ(Clone().GetCloneCount(), 1u);
    for (std::size_t i = 0; i < 2; ++i) {
        const CStreamBlock& original = i == 0 ? first : second;
        // Copies are matched by position: the handle at 0 belongs to the first source and the one
        // at 1 to the second.
        auto* copy = dynamic_cast<CStreamBlock*>(
            framework::CHandleRegistry::Instance().Find(Clone().GetReturnList().GetAt(i)));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, &original);
        EXPECT_EQ(copy->GetParent(), &Port());
        EXPECT_EQ(Settings(*copy), Settings(original));
        // Settings describes a chained modifier only by its offset reference, so a clone still
        // chained to the original's modifier would give an equal text. The parent check tells the
        // two apart.
        for (const l2l3::CModifier* modifier : copy->GetModifiers())
            for (const l2l3::CModifier* next : modifier->GetChainedModifiers())
                EXPECT_EQ(next->GetParent(), copy) << "the clone's modifiers chain among themselves";
    }
    EXPECT_EQ(Lines(kDevLog, LOG_DEBUG), std::vector<std::string>{"CloneStreamBlockSet"});
}

TEST_F(CloneSet, ANullEntryFailsBeforeAnyHandleGoesToTheCommand) {
    CStreamBlock& block = Block("Block");
    // The valid block beside the null entry matters: its handle must not reach the command either,
    // so the whole set is checked before the source list is filled.
    CLearningCommandHelper::StreamBlockSet set{&block, nullptr};
    const std::string text = "LearningCommandHelper:CloneStreamBlockSet: streamBlock object is NULL\n";

    ExpectRunTimeError([&] { RoutineHelper::CloneStreamBlockSet(set, &Clone()); }, text);

    EXPECT_TRUE(Sources().empty());
    // The initial state shows that the command was never run.
    EXPECT_EQ(Clone().GetState(), framework::CCommand::COMMAND_STATE_INIT);
    EXPECT_EQ(Lines(kDevLog, LOG_ERROR), std::vector<std::string>{"Error: " + text});
}

TEST_F(CloneSet, AFailedOrShortCloneRunFailsAndLeavesNoClone) {
    struct Case {
        const char* text;
        // A function rather than a command, so that the short clone is made only when its case is
        // reached.
        CCloneCommand& (*command)(CloneSet&);
        // Makes the run fail.
        void (*spoil)(CStreamBlock&);
    };
    // The first case deletes one source, so the run itself does not complete. The second leaves
    // both sources intact and lets the run complete with one copy for two blocks, which only the
    // comparison of counts can find.
    const Case cases[] = {
        {"LearningCommandHelper:CloneStreamBlockSet: Clone streamBlock status incomplete\n",
         [](CloneSet& t) -> CCloneCommand& { return t.Clone(); }, [](CStreamBlock& block) { block.MarkDelete(); }},
        {"LearningCommandHelper:CloneStreamBlockSet: Number of cloned streamBlock is not correct\n",
         [](CloneSet&) -> CCloneCommand& { return ShortClone::Make(); }, [](CStreamBlock&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CStreamBlock& kept = Block("Kept");
        CStreamBlock& other = Block("Other");
        CLearningCommandHelper::StreamBlockSet set{&kept, &other};
        c.spoil(other);
        // Counted after the spoiling, so that the block deleted by the first case is not taken for
        // an effect of the routine. Blocks of the earlier case stay on the port and are part of
        // the number.
        const std::size_t before = BlocksOnPort();
        CCloneCommand& clone = c.command(*this);
        ClearLog();

        ExpectRunTimeError([&] { RoutineHelper::CloneStreamBlockSet(set, &clone); }, c.text);

        EXPECT_EQ(BlocksOnPort(), before);
        // The handles of deleted copies must not stay in the list, where the caller would look
        // them up in vain.
        EXPECT_EQ(clone.GetReturnList().Count(), 0u);
        EXPECT_FALSE(clone.IsDeleted()) << "the command stays with the caller";
        EXPECT_EQ(Lines(kDevLog, LOG_ERROR), std::vector<std::string>{std::string("Error: ") + c.text});
    }
}

TEST_F(CloneSet, AMissingCloneCommandFailsWithTheRoutinesText) {
    CStreamBlock& block = Block("Block");
    CLearningCommandHelper::StreamBlockSet set{&block};
    ExpectRunTimeError([&] { RoutineHelper::CloneStreamBlockSet(set, nullptr); },
                       "LearningCommandHelper:CloneStreamBlockSet: clone command object is NULL\n");
    // The one block is the original, so nothing was cloned.
    EXPECT_EQ(BlocksOnPort(), 1u);
}

}  // namespace
}  // namespace zel::arp::test
