/*
 * Checks two small lookups the receive side builds on: finding the port an endpoint belongs to,
 * and telling a header's kind from its metaclass name. The port lookup runs on real devices,
 * interfaces and stream blocks in the fixture's project. The name tests need no project, so they
 * use header objects built around metaclasses made on the spot.
 */
#include "RxLearningFixture.h"

#include <framework/MetaClassInfo.h>

namespace zel::arp::test {
namespace {

using LearningEndpoints = RxLearningFixture;

TEST_F(LearningEndpoints, AnEndpointsPortIsFoundThroughItsAncestors) {
    core::CEmulatedDevice& device = Builder().AddDevice(RxPort());
    core::CIpv4If& interface = Builder().AddIpv4Stack(device, common::CIpAddress("10.0.0.2"),
                                                      common::CIpAddress("10.0.0.1"),
                                                      common::CMacAddress("02:10:92:00:00:0b"));
    l2l3::CStreamBlock& block = AddUserBlock();
    // A device is tied to its port by a relation, so removing that relation leaves an existing
    // device with no port to find. The lookup is then expected to give null, as it does for a null
    // object.
    core::CEmulatedDevice& unbound = Builder().AddDevice(RxPort());
    unbound.RemoveObject(RxPort(), {0, core::CEmulatedDevice::RELATION_DEVICE_PORT});
    struct Case {
        const char* name;
        const framework::CScriptable* object;
        const core::CPort* port;
    };
    const std::vector<Case> cases = {
        {"a port", &RxPort(), &RxPort()},
        {"a device's interface", &interface, &RxPort()},
        {"a device", &device, &RxPort()},
        {"an object under a port", &block, &TxPort()},
        {"a device without a port", &unbound, nullptr},
        {"nothing", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Learning::FindPortForEndPoint(c.object), c.port);
    }
    // One trace line is expected per call, six in all, including the calls that find no port or
    // are given null.
    EXPECT_EQ(Log().Count(kDevLog, framework::LOG_DEBUG, "FindPortForEndPoint"), cases.size());
}

// A header of a class of that name, not registered with the host.
class NamedPdu {
public:
    explicit NamedPdu(const std::string& name)
        : m_metaClass(Info(name), &l2l3::PduScriptable::GetMetaClassStatic(), nullptr, nullptr), m_pdu(m_metaClass) {}
    const l2l3::PduScriptable& Pdu() const { return m_pdu; }

private:
    // The id is the same whatever the name, so two headers made here differ in their name alone
    // and a test that went by id could not tell them apart.
    static framework::MetaClassInfo Info(const std::string& name) {
        framework::MetaClassInfo info;
        info.id = 0x17FFF000;
        info.name = name;
        return info;
    }
    // Has to be declared before the header: members are constructed in declaration order and
    // destroyed in reverse, and the header is built from this metaclass.
    framework::CMetaClass m_metaClass;
    l2l3::PduScriptable m_pdu;
};

TEST(LearningPduClasses, EachTestMatchesItsMetaclassNameExactly) {
    struct Case {
        std::string name;
        bool ethernet;
        bool wimax;
        bool ipv4;
        bool ipv6;
    };
    // Each valid name is paired with one that differs only in letter case and has to match
    // nothing. No name satisfies more than one of the four tests.
    const std::vector<Case> cases = {
        {"ethernet:EthernetII", true, false, false, false}, {"ethernet:ethernetii", false, false, false, false},
        {"wimax:wimax", false, true, false, false},         {"WiMAX:WiMAX", false, false, false, false},
        {"ipv4:IPv4", false, false, true, false},           {"ipv4:ipv4", false, false, false, false},
        {"ipv6:IPv6", false, false, false, true},           {"IPv6:IPv6", false, false, false, false},
        {"vlans", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NamedPdu pdu(c.name);
        EXPECT_EQ(Learning::IsEthernetIIPduScriptable(pdu.Pdu()), c.ethernet);
        EXPECT_EQ(Learning::IsWimaxPduScriptable(pdu.Pdu()), c.wimax);
        EXPECT_EQ(Learning::IsIPv4PduScriptable(pdu.Pdu()), c.ipv4);
        EXPECT_EQ(Learning::IsIPv6PduScriptable(pdu.Pdu()), c.ipv6);
    }
}

}  // namespace
}  // namespace zel::arp::test
