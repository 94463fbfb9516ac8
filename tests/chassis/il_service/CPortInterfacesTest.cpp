// The names the port's tools know their interfaces by, and finding an interface by its name.
#include "chassis/il/CPortInterfaces.h"

#include <gtest/gtest.h>

#include "chassis/il/CIlRequestError.h"

namespace zel::chassis {
namespace {

using common::CIpAddress;

InterfaceStack Block(std::vector<std::uint16_t> vlanIds, std::uint32_t count) {
    InterfaceStack stack;
    for (const std::uint16_t id : vlanIds) stack.vlans.push_back(CVlanTag{CVlanTag::TPID_8021Q, 0, false, id});
    stack.address = CIpAddress("10.0.0.2");
    stack.addressStep = CIpAddress("0.0.0.1");
    stack.count = count;
    return stack;
}

class PortInterfacesTest : public ::testing::Test {
protected:
    // The first block gets handle 1 and the second handle 2; the tests use these numbers directly.
    void SetUp() override { m_handles = m_interfaces.Add({Block({}, 1), Block({100, 20}, 3)}); }
    CPortInterfaces m_interfaces;
    std::vector<std::uint32_t> m_handles;
};

TEST_F(PortInterfacesTest, NamesFollowTheHandleTheVlansAndTheBlockIndex) {
    // Handles and indexes are read in pairs. Index 0 gets no suffix, so a block's first interface
    // is named like a single one.
    EXPECT_EQ(m_interfaces.Names({1, 2, 2}, {0, 0, 2}),
              (std::vector<std::string>{"eth1", "eth2.100.20", "eth2.100.20:2"}));
    const std::optional<NamedInterface> third = m_interfaces.Find("eth2.100.20:2");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->address, AnyIpAddress(CIpAddress("10.0.0.4")));
    EXPECT_TRUE(m_interfaces.Find("eth1"));
}

TEST_F(PortInterfacesTest, NamesThatFitNoInterfaceFindNothing) {
    // Near misses: the VLANs must be exactly those of the block, the index must stay below the
    // count of 3, and a leading zero or a second index is not accepted.
    for (const char* name : {"", "eth", "eth3", "eth1.100", "eth2", "eth2.100.20:3", "eth2.100.20:", "eth2.100.20:x",
                             "lo1", "eth01", "eth2.100.20:1:1"}) {
        EXPECT_FALSE(m_interfaces.Find(name)) << name;
    }
}

// Names throws on a bad request, while Find answers with an empty result.
TEST_F(PortInterfacesTest, NamesAreRefusedForUnknownHandlesIndexesPastTheBlockAndListsOfOtherLengths) {
    EXPECT_THROW(m_interfaces.Names({3}, {0}), CIlRequestError);
    EXPECT_THROW(m_interfaces.Names({2}, {3}), CIlRequestError);
    EXPECT_THROW(m_interfaces.Names({1, 2}, {0}), CIlRequestError);
    // The handle was good before, so the refusal below comes from the removal.
    m_interfaces.Remove({1});
    EXPECT_THROW(m_interfaces.Names({1}, {0}), CIlRequestError);
    EXPECT_FALSE(m_interfaces.Find("eth1"));
}

}  // namespace
}  // namespace zel::chassis
