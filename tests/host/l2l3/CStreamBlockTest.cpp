// What the learning engine reads and writes on stream blocks: the ARP/ND outcome that leaves the object
// state alone, the apply flag, bindings and the project-level to port-level relation.
#include <l2l3/CStreamBlock.h>

#include "support/ProjectBuilder.h"

#include <gtest/gtest.h>

namespace zel::l2l3 {
namespace {

using framework::CScriptable;

// The defaults are read straight after creation, before any setter runs, so a changed initial
// value shows up here first.
TEST(StreamBlockTest, DefaultsAndIndexes) {
    testsupport::ProjectBuilder builder;
    core::CPort& port = builder.AddPort("//1/1/1");
    CStreamBlock& first = builder.AddStreamBlock(port);
    CStreamBlock& second = builder.AddStreamBlock(port);
    EXPECT_EQ(first.GetStreamBlockIndex(), 0u);
    EXPECT_EQ(second.GetStreamBlockIndex(), 1u);
    // The stream index is the block's own object handle, while the stream block index counts from
    // 0 as blocks are added, so the two must not be swapped.
    EXPECT_EQ(first.GetStreamIndex(), first.GetObjectHandle());
    EXPECT_EQ(first.GetState(), 0u);
    EXPECT_EQ(first.GetStreamCount(), 1u);
    EXPECT_FALSE(first.GetIsArpResolved());
    EXPECT_FALSE(first.GetArpAlarm());
    EXPECT_FALSE(first.IsBound());
    EXPECT_TRUE(first.GetActive());
}

TEST(StreamBlockTest, TheArpOutcomeDoesNotMakeTheBlockNeedAnApply) {
    testsupport::ProjectBuilder builder;
    CStreamBlock& block = builder.AddStreamBlock(builder.AddPort("//1/1/1"));
    EXPECT_TRUE(block.NeedApply());
    // A new block already needs an apply, so the flag is cleared first; otherwise the ARP setters
    // could not be shown to leave it alone.
    CScriptable::MarkAllApplied();
    EXPECT_FALSE(block.NeedApply());
    block.SetIsArpResolved(true);
    block.RaiseArpAlarm();
    block.ClearArpAlarm();
    EXPECT_TRUE(block.GetIsArpResolved());
    EXPECT_EQ(block.GetObjectState(), CScriptable::STATE_CLEAN);
    block.SetStreamCount(8);
    EXPECT_TRUE(block.NeedApply());
    // The same check from the other side: on a modified block the alarm must not put the state
    // back to clean either.
    block.RaiseArpAlarm();
    EXPECT_TRUE(block.GetArpAlarm());
    EXPECT_EQ(block.GetObjectState(), CScriptable::STATE_MODIFIED);
}

TEST(StreamBlockTest, ProjectLevelBlocksReachTheirPortLevelBlocks) {
    testsupport::ProjectBuilder builder;
    CStreamBlock& a = builder.AddStreamBlock(builder.AddPort("//1/1/1"));
    CStreamBlock& b = builder.AddStreamBlock(builder.AddPort("//1/1/2"));
    CStreamBlock& project = builder.AddProjectStreamBlock({&a, &b});
    framework::ScriptableVec blocks;
    project.GetPortStreamBlocks(blocks);
    EXPECT_EQ(blocks, (framework::ScriptableVec{&a, &b}));
    EXPECT_EQ(project.GetParent(), &builder.Project());
    a.AddSourceBinding(b);
    EXPECT_TRUE(a.IsBound());
    // Deleting b has to drop it from two relations at once: as a port-level block of the project
    // block and as the source binding of a. It was the only binding of a, so a ends unbound.
    b.MarkDelete();
    blocks.clear();
    project.GetPortStreamBlocks(blocks);
    EXPECT_EQ(blocks, framework::ScriptableVec{&a});
    EXPECT_FALSE(a.IsBound());
}

}  // namespace
}  // namespace zel::l2l3
