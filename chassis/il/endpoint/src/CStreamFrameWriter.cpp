/*
 * Writes the bytes of a test frame, either from a list of headers or from an Ethernet header and
 * two IP addresses. Headers are appended in list order, and while they are written the place,
 * width and kind of their modifiable fields are noted under the header's name and the field's
 * name. A caller can then find a field with FieldOf, encode a new value for it with ValueBytes and
 * change the bytes in place. Input that cannot be encoded is refused with a run-time error.
 */
#include "chassis/il/CStreamFrameWriter.h"

#include <framework/CMetaClass.h>
#include <framework/CZelRunTimeError.h>
#include <l2l3/PduClasses.h>

#include <charconv>
#include <optional>

#include "chassis/frames/CEthernetHeader.h"
#include "chassis/frames/CIpv4Header.h"
#include "chassis/frames/CIpv6Packet.h"

namespace zel::chassis {
namespace {

using l2l3::PduScriptable;
namespace pduclass = l2l3::pduclass;

// What an IPv6 test stream carries: nothing the receiver reads as a next header.
constexpr std::uint8_t NO_NEXT_HEADER = 59;
constexpr std::uint8_t STREAM_HOP_LIMIT = 64;
constexpr std::size_t MAC_AT = 0;
constexpr std::size_t SOURCE_MAC_AT = 6;
// Two 6-byte MACs and the tag's 2-byte type come before the bytes that hold the VLAN id: 6 + 6 + 2
// = 14.
constexpr std::size_t FIRST_TAG_AT = 14;
constexpr std::size_t TAG_SIZE = 4;
// The address offsets count from the start of the IP header, and WriteIp adds the header's own
// position in the frame.
constexpr std::size_t IPV4_SOURCE_AT = 12;
constexpr std::size_t IPV4_DESTINATION_AT = 16;
constexpr std::size_t IPV6_SOURCE_AT = 8;
constexpr std::size_t IPV6_DESTINATION_AT = 24;

// Declared as not returning, so functions that must return a value can end with this call.
[[noreturn]] void Refuse(const PduScriptable& header, const std::string& what) {
    throw framework::CZelRunTimeError("Header " + header.GetName() + ": " + what);
}

std::optional<std::uint64_t> ParseNumber(const std::string& text, int base, std::uint64_t most) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text has to be digits of the base. Empty text, "12x" and, in base 16, "0x10" are
    // refused, as is a number too large for 64 bits or above the given limit.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > most) return std::nullopt;
    return value;
}

std::uint64_t NumberField(const PduScriptable& header, const char* field, int base, std::uint64_t most) {
    const std::string text = header.Get(field);
    if (const auto value = ParseNumber(text, base, most)) return *value;
    Refuse(header, std::string(field) + " \"" + text + "\" is not a number of at most " + std::to_string(most));
}

template <typename Address>
Address AddressField(const PduScriptable& header, const char* field) {
    const std::string text = header.Get(field);
    if (const auto address = Address::TryParse(text)) return *address;
    Refuse(header, std::string(field) + " \"" + text + "\" is no address");
}

// The cast is unchecked, so classId must name a header class derived from PduScriptable.
std::vector<const PduScriptable*> Contained(const PduScriptable& header, framework::ClassId classId) {
    framework::ScriptableVec children;
    header.GetObjects(children, classId);
    std::vector<const PduScriptable*> contained;
    for (const framework::CScriptable* child : children) contained.push_back(static_cast<const PduScriptable*>(child));
    return contained;
}

// Tags sit two levels down, inside container objects. The order in which they are found is the
// order in which they go into the frame.
std::vector<const PduScriptable*> VlanHeaders(const PduScriptable& ethernet) {
    std::vector<const PduScriptable*> vlans;
    for (const PduScriptable* container : Contained(ethernet, pduclass::VLANS))
        for (const PduScriptable* vlan : Contained(*container, pduclass::VLAN)) vlans.push_back(vlan);
    return vlans;
}

// The limits are those of the tag's bits: three for the priority, one for the CFI, twelve for the
// id. The type is read as hex, so "8100" means 0x8100, while the other fields are decimal.
CVlanTag Tag(const PduScriptable& vlan) {
    return CVlanTag{static_cast<std::uint16_t>(NumberField(vlan, "type", 16, 0xFFFF)),
                    static_cast<std::uint8_t>(NumberField(vlan, "pri", 10, 7)), NumberField(vlan, "cfi", 10, 1) != 0,
                    static_cast<std::uint16_t>(NumberField(vlan, "id", 10, 4095))};
}

// An IP header that follows decides the type, and the Ethernet header's own text is then not even
// read. That text counts when the header is last or something other than IP comes next.
std::uint16_t EtherTypeBefore(const PduScriptable& ethernet, const PduScriptable* next) {
    if (next && next->GetClassId() == pduclass::IPV4) return CEthernetHeader::ETHERTYPE_IPV4;
    if (next && next->GetClassId() == pduclass::IPV6) return CEthernetHeader::ETHERTYPE_IPV6;
    return static_cast<std::uint16_t>(NumberField(ethernet, "etherType", 16, 0xFFFF));
}

}  // namespace

CStreamFrameWriter::CStreamFrameWriter(const std::vector<PduScriptable*>& headers) {
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const PduScriptable& header = *headers[i];
        switch (header.GetClassId()) {
            case pduclass::ETHERNET_II:
                WriteEthernet(header, i + 1 < headers.size() ? headers[i + 1] : nullptr);
                break;
            case pduclass::IPV4:
                WriteIp<common::CIpAddress>(header, IPV4_SOURCE_AT, IPV4_DESTINATION_AT, FieldKind::Ipv4);
                break;
            case pduclass::IPV6:
                WriteIp<common::CIpv6Address>(header, IPV6_SOURCE_AT, IPV6_DESTINATION_AT, FieldKind::Ipv6);
                break;
            case pduclass::CUSTOM:
                WriteCustom(header);
                break;
            default:
                Refuse(header, "a " + header.GetMetaClass().GetName() + " header is not sent");
        }
    }
}

CStreamFrameWriter::CStreamFrameWriter(CEthernetHeader ethernet, const AnyIpAddress& source,
                                       const AnyIpAddress& destination) {
    // AppendIp picks the IP version from the source alone, so a mixed pair must be stopped here,
    // before it asks the destination for the wrong address type.
    if (IsIpv6(source) != IsIpv6(destination))
        throw framework::CZelRunTimeError("The frame from " + ToString(source) + " to " + ToString(destination) +
                                          " mixes IPv4 and IPv6");
    ethernet.etherType = IsIpv6(source) ? CEthernetHeader::ETHERTYPE_IPV6 : CEthernetHeader::ETHERTYPE_IPV4;
    ethernet.Serialize(m_bytes);
    AppendIp(source, destination);
}

void CStreamFrameWriter::Keep(const PduScriptable& header, const char* field, std::size_t offset, std::size_t width,
                              FieldKind kind) {
    // If two headers share a name, the later one takes over the entry.
    m_fields[header.GetName() + "." + field] = Field{offset, width, kind};
}

void CStreamFrameWriter::WriteEthernet(const PduScriptable& header, const PduScriptable* next) {
    // The position is taken before anything is appended, because recorded offsets count from the
    // start of the frame.
    const std::size_t at = m_bytes.size();
    CEthernetHeader ethernet{AddressField<common::CMacAddress>(header, "dstMac"),
                             AddressField<common::CMacAddress>(header, "srcMac"),
                             {},
                             EtherTypeBefore(header, next)};
    const std::vector<const PduScriptable*> vlans = VlanHeaders(header);
    for (std::size_t i = 0; i < vlans.size(); ++i) {
        ethernet.tags.push_back(Tag(*vlans[i]));
        // Each further tag lies four bytes on: in a header at the start of the frame the second id
        // is at 0 + 14 + 1 * 4 = 18.
        Keep(*vlans[i], "id", at + FIRST_TAG_AT + i * TAG_SIZE, 2, FieldKind::Number);
    }
    ethernet.Serialize(m_bytes);
    Keep(header, "dstMac", at + MAC_AT, common::CMacAddress::SIZE, FieldKind::Mac);
    Keep(header, "srcMac", at + SOURCE_MAC_AT, common::CMacAddress::SIZE, FieldKind::Mac);
}

// Behind an untagged Ethernet header of 14 bytes, the IPv4 source is recorded at 14 + 12 = 26 and
// the destination at 14 + 16 = 30.
template <typename Address>
void CStreamFrameWriter::WriteIp(const PduScriptable& header, std::size_t sourceAt, std::size_t destinationAt,
                                 FieldKind kind) {
    const std::size_t at = m_bytes.size();
    AppendIp(AddressField<Address>(header, "sourceAddr"), AddressField<Address>(header, "destAddr"));
    Keep(header, "sourceAddr", at + sourceAt, Address::SIZE, kind);
    Keep(header, "destAddr", at + destinationAt, Address::SIZE, kind);
}

void CStreamFrameWriter::AppendIp(const AnyIpAddress& source, const AnyIpAddress& destination) {
    if (IsIpv6(source)) {
        CIpv6Packet ipv6;
        ipv6.nextHeader = NO_NEXT_HEADER;
        ipv6.hopLimit = STREAM_HOP_LIMIT;
        ipv6.source = std::get<common::CIpv6Address>(source);
        ipv6.destination = std::get<common::CIpv6Address>(destination);
        ipv6.Serialize(m_bytes);
    } else {
        CIpv4Header ipv4;
        ipv4.source = std::get<common::CIpAddress>(source);
        ipv4.destination = std::get<common::CIpAddress>(destination);
        ipv4.Serialize(m_bytes, 0);
    }
}

// Two hex digits make one byte, so "0aFF" appends 0x0A and 0xFF, and an empty pattern appends
// nothing. No field is recorded, so a modifier cannot refer to a custom header.
void CStreamFrameWriter::WriteCustom(const PduScriptable& header) {
    const std::string pattern = header.Get("pattern");
    if (pattern.size() % 2 != 0) Refuse(header, "pattern \"" + pattern + "\" is not whole bytes in hex");
    for (std::size_t i = 0; i < pattern.size(); i += 2) {
        const auto byte = ParseNumber(pattern.substr(i, 2), 16, 0xFF);
        if (!byte) Refuse(header, "pattern \"" + pattern + "\" is not whole bytes in hex");
        m_bytes.push_back(static_cast<std::uint8_t>(*byte));
    }
}

// The reference points into m_fields and must not outlive the writer.
const CStreamFrameWriter::Field& CStreamFrameWriter::FieldOf(const std::string& reference) const {
    const auto found = m_fields.find(reference);
    if (found == m_fields.end()) throw framework::CZelRunTimeError("The frame has no field \"" + reference + "\"");
    return found->second;
}

namespace {

template <typename Address>
std::optional<std::vector<std::uint8_t>> AddressBytes(const std::string& text) {
    const auto address = Address::TryParse(text);
    if (!address) return std::nullopt;
    return std::vector<std::uint8_t>(address->GetBytes().begin(), address->GetBytes().end());
}

std::optional<std::vector<std::uint8_t>> NumberBytes(const std::string& text, std::size_t width) {
    // Two bytes allow up to (1 << 16) - 1 = 65535. From eight bytes on the limit is written out
    // directly, since shifting a 64-bit value by 64 is undefined.
    const std::uint64_t most =
        width >= sizeof(std::uint64_t) ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
    const std::optional<std::uint64_t> parsed = ParseNumber(text, 10, most);
    if (!parsed) return std::nullopt;
    std::uint64_t value = *parsed;
    std::vector<std::uint8_t> bytes(width, 0);
    // Filled from the last byte backwards: 258 in four bytes becomes 00 00 01 02. The loop can
    // stop once the value is used up, because the bytes start as zero.
    for (std::size_t i = width; i-- > 0 && value != 0;) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> CStreamFrameWriter::ValueBytes(const Field& field, const std::string& text) {
    std::optional<std::vector<std::uint8_t>> bytes;
    switch (field.kind) {
        case FieldKind::Mac:
            bytes = AddressBytes<common::CMacAddress>(text);
            break;
        case FieldKind::Ipv4:
            bytes = AddressBytes<common::CIpAddress>(text);
            break;
        case FieldKind::Ipv6:
            bytes = AddressBytes<common::CIpv6Address>(text);
            break;
        case FieldKind::Number:
            break;
    }
    // Text that is no address of the field's kind may still be a plain decimal number, which lets
    // a step be given as a count: "1" for a MAC field becomes 00 00 00 00 00 01. The result is as
    // wide as the field, which the maker relies on when it reads the low bytes.
    if (!bytes) bytes = NumberBytes(text, field.width);
    if (!bytes) throw framework::CZelRunTimeError("\"" + text + "\" is no value of the field");
    return *bytes;
}

}  // namespace zel::chassis
