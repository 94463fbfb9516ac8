// l2l3::PduScriptable ("Pdu"): one header of a stream block's frame, a child of the stream block (a
// VLAN header: of its Ethernet II header's "vlans" container). Its fields are text properties, read and
// written by name.
//
// The header classes are those of PduClasses.h, all of plug-in id 0x17000000; each is a PduScriptable
// with its own metaclass. Field encodings, checksums and lengths are the chassis's, not modelled here.
#pragma once

#include <framework/CScriptable.h>

namespace zel::l2l3 {

struct ConfigPdu;
class PduFormatter;

class PduScriptable : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04003000;

    explicit PduScriptable(const framework::CMetaClass& metaClass) : m_metaClass(&metaClass) {}

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override { return *m_metaClass; }

    // A PDU object of the header's type with its name and fields, and its contained headers as children,
    // under no parent; null for a null header. Only stream blocks hold headers: another container class,
    // an unknown header type or field raises CZelRunTimeError. The formatter and the flag are unused.
    static PduScriptable* MakeFromPdu(const ConfigPdu* pdu, PduFormatter* formatter,
                                      framework::ClassId containerClassId, bool flag);

    // The header made as the container's last child; CZelRunTimeError as MakeFromPdu.
    static PduScriptable* MakeChild(const ConfigPdu& pdu, framework::CScriptable& container);

private:
    static PduScriptable* Make(const ConfigPdu& pdu, framework::CScriptable* parent);

    const framework::CMetaClass* m_metaClass;
};

}  // namespace zel::l2l3
