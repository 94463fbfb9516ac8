// A port's stream index leads back to its stream block, and only on that port.
#include <l2l3/CStreamIndexManager.h>

#include <l2l3/CStreamBlock.h>

#include "support/ProjectBuilder.h"

#include <framework/CSafePoint.h>

#include <gtest/gtest.h>

namespace zel::l2l3 {
namespace {

TEST(StreamIndexManagerTest, AnIndexNamesItsBlockOnItsOwnPortOnly) {
    testsupport::ProjectBuilder builder;
    core::CPort& port = builder.AddPort("//1/1/1");
    core::CPort& other = builder.AddPort("//1/1/2");
    CStreamBlock& block = builder.AddStreamBlock(port);
    const std::uint32_t index = block.GetStreamIndex();
    EXPECT_EQ(CStreamIndexManager::GetBlockHandle(port.GetObjectHandle(), index), block.GetObjectHandle());
    // Handle 0 is the lookup's answer for "no such block here"; callers have to test for it.
    EXPECT_EQ(CStreamIndexManager::GetBlockHandle(other.GetObjectHandle(), index), 0u);
    EXPECT_EQ(CStreamIndexManager::GetBlockHandle(port.GetObjectHandle(), port.GetObjectHandle()), 0u)
        << "a handle of another class is no stream index";
    // A project-level block sits under the project and not under a port, so its index gives 0 even
    // on the port that holds its port-level block.
    CStreamBlock& projectLevel = builder.AddProjectStreamBlock({&block});
    EXPECT_EQ(CStreamIndexManager::GetBlockHandle(port.GetObjectHandle(), projectLevel.GetStreamIndex()), 0u);
    block.MarkDelete(true, true);
    // The index stops resolving as soon as the block is marked deleted, before Collect has run. It
    // was copied to a local earlier, so the deleted block need not be read.
    EXPECT_EQ(CStreamIndexManager::GetBlockHandle(port.GetObjectHandle(), index), 0u);
    framework::CSafePoint::Collect();
}

}  // namespace
}  // namespace zel::l2l3
