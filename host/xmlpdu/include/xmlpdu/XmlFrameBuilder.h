// common::XmlFrameBuilder: reads and writes frame text, a stream block's FrameConfig:
//   <frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII"><dstMac>..</dstMac>...</pdu>...
//   </pdus><modifiers><RangeModifier><OffsetReference>eth1.dstMac</OffsetReference>...</RangeModifier>
//   </modifiers></config></frame>
// A header's fields are its child elements with text; a contained header (an Ethernet II header's
// "vlans", the container's "Vlan" tags) is a child element with children of its own (a "Vlan" has a
// name attribute). Values are escaped on writing, so any text reads back as it was written.
//
// The builder owns the headers ParseFrame hands out: they stay valid until ReleasePdus or the end of
// the process. One instance, not thread-safe.
#pragma once

#include <xmlpdu/ConfigModifier.h>
#include <xmlpdu/PduLib.h>

#include <l2l3/ConfigPdu.h>

#include <cstddef>
#include <list>
#include <sstream>
#include <string>
#include <vector>

namespace zel::common {

using ConfigPdu = l2l3::ConfigPdu;

class XmlFrameBuilder {
public:
    static XmlFrameBuilder& Instance();

    // Appends the text's headers to pdus and its modifiers to modifiers. With strict set, a header of a
    // module the library does not know is refused. Text that is no frame gives false, nothing appended,
    // and the reason in errors (when given).
    bool ParseFrame(const std::string& text, std::vector<ConfigPdu*>& pdus, ConfigModifierSet& modifiers, bool& strict,
                    std::ostringstream* errors);
    // CZelRunTimeError for a header type, field name or modifier type that is no XML name.
    static std::string WriteFrame(const std::vector<ConfigPdu>& pdus, const ConfigModifierSet& modifiers = {});
    // Frees headers ParseFrame handed out; others are left alone.
    void ReleasePdus(const std::vector<ConfigPdu*>& pdus);
    // How many headers handed out by ParseFrame are not released yet.
    std::size_t GetHeldPduCount() const { return m_parsed.size(); }

    const PduLib& GetPduLib() const { return m_pduLib; }

private:
    XmlFrameBuilder() = default;

    PduLib m_pduLib;
    std::list<ConfigPdu> m_parsed;
};

}  // namespace zel::common
