/*
 * Turns frame text into header trees and header trees back into text, with pugixml in between.
 * Reading builds everything in local lists and moves it into the builder's list once nothing was
 * refused, so a refusal leaves no trace. Writing needs no builder state. At start-up a reader is
 * also installed with the packet container; it parses, copies the headers out and releases the
 * builder's own at once.
 */
#include <xmlpdu/XmlFrameBuilder.h>

#include <l2l3/CPduContainer.h>

#include <framework/CZelRunTimeError.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace zel::common {
namespace {

// Why a text is no frame; caught in ParseFrame.
struct FrameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text of an element is a child node too, so the node type decides: <dstMac>00:01</dstMac> has
// a child but no element child.
bool HasElementChild(const pugi::xml_node& node) {
    for (const pugi::xml_node& child : node.children())
        if (child.type() == pugi::node_element) return true;
    return false;
}

// A contained header has children or attributes; a field has neither.
bool IsContainedHeader(const pugi::xml_node& node) { return HasElementChild(node) || node.first_attribute(); }

// "ethernet:EthernetII" is looked up as "ethernet". Without a colon, find gives npos and substr
// keeps the whole text, so a contained "Vlan" is looked up as it stands.
void CheckModule(const std::string& type, const PduLib& lib) {
    const std::string module = type.substr(0, type.find(':'));
    if (!lib.FindPduDef(module)) throw FrameError("unknown PDU module \"" + module + "\"");
}

// Declared ahead because ReadHeader and ReadContent call each other, once for each level of
// nesting.
void ReadContent(const pugi::xml_node& node, ConfigPdu& pdu, const PduLib* strictLib);

ConfigPdu ReadHeader(const pugi::xml_node& node, std::string type, const PduLib* strictLib) {
    // pugixml reads an absent attribute as empty text, so a missing pdu attribute and an empty one
    // are refused alike.
    if (type.empty()) throw FrameError("a pdu element has no pdu type");
    if (strictLib) CheckModule(type, *strictLib);
    ConfigPdu pdu{node.attribute("name").value(), std::move(type), {}, {}};
    ReadContent(node, pdu, strictLib);
    return pdu;
}

void ReadContent(const pugi::xml_node& node, ConfigPdu& pdu, const PduLib* strictLib) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        // In <vlans><Vlan name="a"><id>5</id></Vlan></vlans>, "vlans" is a header for its element
        // child, "Vlan" for its attribute, and "id" becomes a field.
        if (IsContainedHeader(child))
            pdu.children.push_back(ReadHeader(child, child.name(), strictLib));
        else
            pdu.fields.emplace_back(child.name(), child.text().get());
    }
}

// A text without <modifiers> passes a null node here; it has no children, so the result is an
// empty set and no error.
ConfigModifierSet ReadModifiers(const pugi::xml_node& modifiers) {
    ConfigModifierSet read;
    for (const pugi::xml_node& modifier : modifiers.children()) {
        if (modifier.type() != pugi::node_element) continue;
        ConfigModifier& made = read.emplace_back(ConfigModifier{modifier.name(), {}});
        for (const pugi::xml_node& field : modifier.children())
            if (field.type() == pugi::node_element) made.fields.emplace_back(field.name(), field.text().get());
    }
    return read;
}

// Element names come from header types and field names; one that is no XML name would make text
// that reads back as something else.
const char* CheckedName(const std::string& name) {
    // Taken as unsigned char because std::isalnum is undefined for negative values, which bytes
    // above 127 can be in a plain char.
    const auto nameChar = [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
    };
    // "dstMac" and "ethernet:EthernetII" pass; an empty name, "1st", "-x" and "a b" do not.
    const bool valid = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) && name[0] != '-' &&
                       name[0] != '.' && std::all_of(name.begin(), name.end(), nameChar);
    if (!valid) throw framework::CZelRunTimeError("\"" + name + "\" cannot name an element of frame text");
    return name.c_str();
}

void WriteFields(pugi::xml_node& node, const std::vector<std::pair<std::string, std::string>>& fields) {
    for (const auto& [name, value] : fields) node.append_child(CheckedName(name)).text().set(value.c_str());
}

// Here the type becomes the element's name, where a top-level header carries it in its pdu
// attribute.
void WriteContained(pugi::xml_node& parent, const ConfigPdu& pdu) {
    pugi::xml_node node = parent.append_child(CheckedName(pdu.type));
    // Written even when the name is empty: the attribute is what lets IsContainedHeader tell a
    // header without children from an empty field.
    node.append_attribute("name").set_value(pdu.name.c_str());
    WriteFields(node, pdu.fields);
    for (const ConfigPdu& child : pdu.children) WriteContained(node, child);
}

}  // namespace

XmlFrameBuilder& XmlFrameBuilder::Instance() {
    static XmlFrameBuilder builder;
    return builder;
}

bool XmlFrameBuilder::ParseFrame(const std::string& text, std::vector<ConfigPdu*>& pdus, ConfigModifierSet& modifiers,
                                 bool& strict, std::ostringstream* errors) {
    try {
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_string(text.c_str());
        if (!parsed)
            throw FrameError(std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
        // child() of a null node is null again, so a missing frame, config or pdus element ends at
        // the one check below.
        const pugi::xml_node config = doc.child("frame").child("config");
        const pugi::xml_node pduList = config.child("pdus");
        if (!pduList) throw FrameError("no <frame><config><pdus> element");
        // Filled before any output is touched: a FrameError in a later header then leaves pdus,
        // modifiers and m_parsed as they were.
        std::vector<ConfigPdu> read;
        for (const pugi::xml_node& node : pduList.children("pdu"))
            read.push_back(ReadHeader(node, node.attribute("pdu").value(), strict ? &m_pduLib : nullptr));
        ConfigModifierSet readModifiers = ReadModifiers(config.child("modifiers"));
        // A std::list does not move its elements when it grows or loses others, which keeps the
        // pointers handed out valid.
        for (ConfigPdu& pdu : read) pdus.push_back(&m_parsed.emplace_back(std::move(pdu)));
        modifiers.insert(modifiers.end(), readModifiers.begin(), readModifiers.end());
        return true;
    } catch (const FrameError& error) {
        if (errors) *errors << "Frame text refused: " << error.what() << '\n';
        return false;
    }
}

std::string XmlFrameBuilder::WriteFrame(const std::vector<ConfigPdu>& pdus, const ConfigModifierSet& modifiers) {
    pugi::xml_document doc;
    pugi::xml_node config = doc.append_child("frame").append_child("config");
    pugi::xml_node pduList = config.append_child("pdus");
    for (const ConfigPdu& pdu : pdus) {
        pugi::xml_node node = pduList.append_child("pdu");
        node.append_attribute("name").set_value(pdu.name.c_str());
        node.append_attribute("pdu").set_value(pdu.type.c_str());
        WriteFields(node, pdu.fields);
        for (const ConfigPdu& child : pdu.children) WriteContained(node, child);
    }
    // Left out when there are none; ReadModifiers takes the missing element as an empty set.
    if (!modifiers.empty()) {
        pugi::xml_node modifierList = config.append_child("modifiers");
        for (const ConfigModifier& modifier : modifiers) {
            pugi::xml_node node = modifierList.append_child(CheckedName(modifier.type));
            WriteFields(node, modifier.fields);
        }
    }
    std::ostringstream text;
    doc.save(text, "", pugi::format_raw | pugi::format_no_declaration);
    return text.str();
}

// Matches by address, not by content, so an equal header elsewhere, a null or a pointer given
// twice removes nothing more. The released headers are destroyed and their pointers dangle.
void XmlFrameBuilder::ReleasePdus(const std::vector<ConfigPdu*>& pdus) {
    for (const ConfigPdu* pdu : pdus) m_parsed.remove_if([pdu](const ConfigPdu& held) { return &held == pdu; });
}

namespace {

// What a container's frame text makes of its headers: the text's headers, none for text that is no frame.
std::vector<ConfigPdu> ReadFrameHeaders(const std::string& text) {
    XmlFrameBuilder& builder = XmlFrameBuilder::Instance();
    std::vector<ConfigPdu*> parsed;
    ConfigModifierSet modifiers;
    bool strict = false;
    // The result can be ignored: refused text appends nothing, so parsed stays empty and so does
    // the returned list.
    builder.ParseFrame(text, parsed, modifiers, strict, nullptr);
    std::vector<ConfigPdu> headers;
    // Copied before ReleasePdus destroys the originals.
    for (const ConfigPdu* header : parsed) headers.push_back(*header);
    builder.ReleasePdus(parsed);
    return headers;
}

// The comma expression installs the reader during static initialisation and yields true to
// initialise the flag, which exists for that effect alone.
[[maybe_unused]] const bool g_frameTextReaderInstalled =
    (l2l3::CPduContainer::SetFrameTextReader(&ReadFrameHeaders), true);

}  // namespace

}  // namespace zel::common
