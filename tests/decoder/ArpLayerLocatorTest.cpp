// Where the viewer finds the ARP layer of a frame, and which frames it passes over.
#include <gtest/gtest.h>

#include <optional>

#include "ArpLayerLocator.h"
#include "EthernetFrame.h"

namespace {

EthernetFrame Frame(std::uint16_t type, std::vector<std::uint16_t> vlanIds = {})
{
    EthernetFrame frame;
    frame.type = type;
    frame.vlanIds = std::move(vlanIds);
    frame.payload.assign(28, 0);
    return frame;
}

TEST(ArpLayerLocator, FindsTheTypeFieldBehindVlanTags)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::optional<std::size_t> typeOffset;
    };
    // Bytes() writes 0x8100 for each tag, so the outer tag's type, at bytes 12 and 13 after the
    // two MACs, is changed to 0x88A8 by hand.
    std::vector<unsigned char> serviceTagged = Frame(0x0806, {5, 6}).Bytes();
    serviceTagged[12] = 0x88;
    serviceTagged[13] = 0xA8;
    const std::vector<unsigned char> arp = Frame(0x0806).Bytes();
    const std::vector<unsigned char> tagged = Frame(0x0806, {5}).Bytes();
    // The expected offset is 12 plus 4 for each tag, so two tags give 20. The cuts fall around the
    // type field: 13 bytes hold half of it, 14 end right after it, and 17 bytes of the tagged
    // frame hold only the first byte of the inner type at 16. The cut rows take both iterators
    // from one named vector, since two Bytes() calls would give unrelated ranges.
    const Case cases[] = {
        {"ARP", arp, 12},
        {"RARP", Frame(0x8035).Bytes(), 12},
        {"802.1Q", tagged, 16},
        {"802.1ad and 802.1Q", serviceTagged, 20},
        {"IPv4", Frame(0x0800).Bytes(), std::nullopt},
        {"IPv4 behind a tag", Frame(0x0800, {5}).Bytes(), std::nullopt},
        {"802.3 length", Frame(0x002E).Bytes(), std::nullopt},
        {"type field cut", {arp.begin(), arp.begin() + 13}, std::nullopt},
        {"type field alone", {arp.begin(), arp.begin() + 14}, 12},
        {"tag without inner type", {tagged.begin(), tagged.begin() + 17}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindArpTypeField(c.bytes.data(), c.bytes.size()), c.typeOffset);
    }
}

}  // namespace
