// A stream block's frame as the chassis sends it, written from the block's headers with chassis/frames:
// Ethernet II with its VLAN tags, IPv4, IPv6 and custom bytes, in header order. An Ethernet II header
// followed by an IP header carries that header's EtherType, whatever its own field says; an IP header
// says nothing of what follows it (the generator fills the rest).
//
// Each field a modifier can vary is kept by its reference, the header's name, a dot and the field
// ("eth1.srcMac"), with where it lies in the frame and how its texts read.
#pragma once

#include <l2l3/PduScriptable.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chassis/frames/AnyIpAddress.h"
#include "chassis/frames/CEthernetHeader.h"

namespace zel::chassis {

class CStreamFrameWriter {
public:
    enum class FieldKind : std::uint8_t { Mac, Ipv4, Ipv6, Number };
    struct Field {
        std::size_t offset = 0;
        std::size_t width = 0;
        FieldKind kind = FieldKind::Number;
    };

    // CZelRunTimeError naming the header or field that cannot be written.
    explicit CStreamFrameWriter(const std::vector<l2l3::PduScriptable*>& headers);
    // The Ethernet II header (its EtherType that of the addresses), then the IP header from source to
    // destination; no field is kept. CZelRunTimeError when the addresses mix IPv4 and IPv6.
    CStreamFrameWriter(CEthernetHeader ethernet, const AnyIpAddress& source, const AnyIpAddress& destination);

    std::vector<std::uint8_t>& Bytes() noexcept { return m_bytes; }
    // CZelRunTimeError when the frame has no field of that reference.
    const Field& FieldOf(const std::string& reference) const;
    // The field's value read from text (a number in decimal), as the field's bytes; CZelRunTimeError
    // when the text is no value of the field.
    static std::vector<std::uint8_t> ValueBytes(const Field& field, const std::string& text);

private:
    void WriteEthernet(const l2l3::PduScriptable& header, const l2l3::PduScriptable* next);
    // An IP header of that address type, its addresses kept as fields at their places in it.
    template <typename Address>
    void WriteIp(const l2l3::PduScriptable& header, std::size_t sourceAt, std::size_t destinationAt, FieldKind kind);
    void WriteCustom(const l2l3::PduScriptable& header);
    void AppendIp(const AnyIpAddress& source, const AnyIpAddress& destination);
    void Keep(const l2l3::PduScriptable& header, const char* field, std::size_t offset, std::size_t width,
              FieldKind kind);

    std::vector<std::uint8_t> m_bytes;
    std::map<std::string, Field> m_fields;
};

}  // namespace zel::chassis
