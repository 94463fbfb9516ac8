/*
 * Builds, encodes, decodes and prints IPv6 neighbour solicitations and advertisements, and derives
 * the multicast addresses they are sent to. A built message is serialized and then handed as bytes
 * to CIpv6Packet::Icmpv6, which computes the checksum. Decoding checks structure, while the
 * protocol rules that depend on the IP header are in CNdValidator.
 */
#include "chassis/frames/CNdMessage.h"

#include <ostream>
#include <string>

#include "chassis/frames/CByteReader.h"
#include "chassis/frames/CFrameError.h"
#include "common/ByteOrder.h"

namespace zel::chassis {
namespace {
// The flags are the top three bits of a 32-bit word; solicited with override gives 0x60000000.
constexpr std::uint32_t FLAG_ROUTER = 0x80000000u;
constexpr std::uint32_t FLAG_SOLICITED = 0x40000000u;
constexpr std::uint32_t FLAG_OVERRIDE = 0x20000000u;
}  // namespace

CNdMessage CNdMessage::Solicitation(const common::CIpv6Address& target, const common::CMacAddress& sourceMac) {
    CNdMessage ns;
    ns.type = TYPE_NS;
    ns.target = target;
    ns.options.push_back(LinkLayerOption(OPTION_SOURCE_LINK_LAYER, sourceMac));
    return ns;
}

// Pass solicited as true when answering a solicitation. Override is set in either case, telling
// receivers to replace a cached link-layer address.
CNdMessage CNdMessage::Advertisement(const common::CIpv6Address& target, const common::CMacAddress& targetMac,
                                     bool solicited) {
    CNdMessage na;
    na.type = TYPE_NA;
    na.solicited = solicited;
    na.override = true;
    na.target = target;
    na.options.push_back(LinkLayerOption(OPTION_TARGET_LINK_LAYER, targetMac));
    return na;
}

CNdMessage::Option CNdMessage::LinkLayerOption(std::uint8_t type, const common::CMacAddress& mac) {
    // The length is in units of 8 bytes and counts the type and length bytes: 2 + 6 = 8, so 1
    // unit.
    return Option{type, 1, std::vector<std::uint8_t>(mac.Data(), mac.Data() + common::CMacAddress::SIZE)};
}

// Returns the first option of that type with enough bytes for a MAC and passes over shorter ones,
// so the read cannot run past the value.
std::optional<common::CMacAddress> CNdMessage::LinkLayerAddress(std::uint8_t optionType) const {
    for (const Option& option : options) {
        if (option.type == optionType && option.value.size() >= common::CMacAddress::SIZE) {
            return common::CMacAddress::FromBytes(option.value.data());
        }
    }
    return std::nullopt;
}

// Keeps the low 24 bits of the address under a fixed prefix: fe80::211:22ff:fe33:4455 gives
// ff02::1:ff33:4455.
common::CIpv6Address CNdMessage::SolicitedNodeAddress(const common::CIpv6Address& address) {
    common::CIpv6Address::Bytes_t bytes{0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xFF};
    bytes[13] = address.GetBytes()[13];
    bytes[14] = address.GetBytes()[14];
    bytes[15] = address.GetBytes()[15];
    return common::CIpv6Address(bytes);
}

// Puts 33:33 before the group's last four bytes, so ff02::1:ff33:4455 maps to 33:33:ff:33:44:55.
common::CMacAddress CNdMessage::MulticastMac(const common::CIpv6Address& group) {
    const auto& g = group.GetBytes();
    return common::CMacAddress(common::CMacAddress::Bytes_t{0x33, 0x33, g[12], g[13], g[14], g[15]});
}

void CNdMessage::Serialize(std::vector<std::uint8_t>& out) const {
    out.push_back(type);
    out.push_back(code);
    // Written as stored; the sum is not computed here because it needs the IPv6 addresses.
    common::append_be(out, checksum);
    const std::uint32_t flags =
        (router ? FLAG_ROUTER : 0u) | (solicited ? FLAG_SOLICITED : 0u) | (override ? FLAG_OVERRIDE : 0u);
    common::append_be(out, flags);
    out.insert(out.end(), target.Data(), target.Data() + common::CIpv6Address::SIZE);
    for (const Option& option : options) {
        out.push_back(option.type);
        // Length and value are written independently, so an option must keep value at lengthUnits
        // * 8 - 2 bytes or a reader will lose its place.
        out.push_back(option.lengthUnits);
        out.insert(out.end(), option.value.begin(), option.value.end());
    }
}

CNdMessage CNdMessage::Deserialize(std::span<const std::uint8_t> bytes) {
    CByteReader in(bytes);
    CNdMessage message;
    message.type = in.U8("ICMPv6 type");
    if (message.type != TYPE_NS && message.type != TYPE_NA) {
        throw CFrameError(FrameErrorReason::UnsupportedProtocol, "ICMPv6 type " + std::to_string(message.type));
    }
    message.code = in.U8("ICMPv6 code");
    message.checksum = in.U16("ICMPv6 checksum");
    const std::uint32_t flags = in.U32("ND flags");
    message.router = (flags & FLAG_ROUTER) != 0;
    message.solicited = (flags & FLAG_SOLICITED) != 0;
    message.override = (flags & FLAG_OVERRIDE) != 0;
    message.target = in.Ipv6("ND target");
    // Options fill the rest of the message. Each accepted one takes at least 8 bytes, so the loop
    // ends.
    while (in.Remaining() > 0) {
        Option option;
        option.type = in.U8("ND option type");
        option.lengthUnits = in.U8("ND option length");
        const std::size_t length = option.lengthUnits * 8u;
        // Zero is tested first: it is not a valid length, and length - 2 would wrap around. One
        // unit gives length 8 and leaves 6 bytes of value to read.
        if (length == 0 || length - 2 > in.Remaining()) {
            throw CFrameError(FrameErrorReason::BadNdOption,
                              "option " + std::to_string(option.type) + " of length " + std::to_string(length) +
                                  " with " + std::to_string(in.Remaining() + 2) + " bytes left");
        }
        const auto value = in.Bytes(length - 2, "ND option value");
        option.value.assign(value.begin(), value.end());
        message.options.push_back(std::move(option));
    }
    return message;
}

void CNdMessage::Print(std::ostream& os) const {
    os << "nd " << (type == TYPE_NS ? "ns" : "na") << " target " << target;
    if (type == TYPE_NA) {
        os << " flags " << (router ? "R" : "") << (solicited ? "S" : "") << (override ? "O" : "");
    }
    if (code != 0) {
        os << " code " << unsigned(code);
    }
    for (const Option& option : options) {
        const bool linkLayer = option.type == OPTION_SOURCE_LINK_LAYER || option.type == OPTION_TARGET_LINK_LAYER;
        // A link-layer option too short for a MAC falls to the generic type/length form.
        if (linkLayer && option.value.size() >= common::CMacAddress::SIZE) {
            os << (option.type == OPTION_SOURCE_LINK_LAYER ? " sll " : " tll ");
            os << common::CMacAddress::FromBytes(option.value.data());
        } else {
            os << " opt " << unsigned(option.type) << "/" << unsigned(option.lengthUnits);
        }
    }
}

}  // namespace zel::chassis
