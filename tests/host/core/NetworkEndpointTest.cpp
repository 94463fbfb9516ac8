// The encapsulation names endpoints on the two sides of a stream are matched by.
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>

#include "support/ProjectBuilder.h"

#include <gtest/gtest.h>

namespace zel::core {
namespace {

TEST(NetworkEndpointTest, AnInterfaceIsNamedByItsStackAndMatchedByEveryLowerPartOfIt) {
    testsupport::ProjectBuilder builder;
    CEmulatedDevice& device = builder.AddDevice(builder.AddPort("//1/1/1"));
    const CIpv4If& tagged = builder.AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"),
                                                 common::CMacAddress("00:00:00:00:01:01"), 100);
    const CIpv6If& untagged =
        builder.AddIpv6Stack(device, common::CIpv6Address("2001:db8::2"), common::CIpv6Address("2001:db8::1"),
                             common::CMacAddress("00:00:00:00:01:02"));
    // The name joins the layer names with slashes, from the top layer down to the wire.
    EXPECT_EQ(tagged.GetEncapName(), "Ipv4If/VlanIf/EthIIIf");
    // Three layers give three names, each dropping one more layer from the top. Every name reaches
    // down to the wire, so Ipv4If/VlanIf is not among them. Both interfaces share EthIIIf, the
    // level at which a tagged and an untagged endpoint still match.
    EXPECT_EQ(tagged.GetEncapNames(), (std::set<std::string>{"EthIIIf", "Ipv4If/VlanIf/EthIIIf", "VlanIf/EthIIIf"}));
    EXPECT_EQ(untagged.GetEncapName(), "Ipv6If/EthIIIf");
    EXPECT_EQ(untagged.GetEncapNames(), (std::set<std::string>{"EthIIIf", "Ipv6If/EthIIIf"}));
}

}  // namespace
}  // namespace zel::core
