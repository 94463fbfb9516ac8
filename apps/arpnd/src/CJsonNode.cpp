/*
 * Wraps a JSON value together with its file name and its JSON pointer, so that a mistake in a
 * scenario is reported with its exact place. Each typed reader checks the value's type first and
 * raises a CScenarioError through Fail when it does not fit. Child nodes are made by Find,
 * Elements and ForEachMember, which extend the pointer by one step.
 */
#include "arpnd/CJsonNode.h"

#include "arpnd/CScenarioError.h"

#include <framework/ValueText.h>

#include <algorithm>
#include <utility>

namespace zel::arpnd {

namespace {

std::string TypeName(const nlohmann::json& value) { return value.type_name(); }

}  // namespace

CJsonNode::CJsonNode(const nlohmann::json& value, const std::string& file, std::string pointer)
    : m_value(value), m_file(file), m_pointer(std::move(pointer)) {}

void CJsonNode::Fail(const std::string& message) const { throw CScenarioError(m_file, m_pointer, message); }

void CJsonNode::ExpectObject(std::initializer_list<std::string_view> allowedKeys) const {
    if (!m_value.is_object()) Fail("expected an object, found " + TypeName(m_value));
    for (const auto& [key, value] : m_value.items()) {
        // The error is raised from a node made for the unknown key, so its pointer leads to that
        // key and not just to the object around it.
        if (std::find(allowedKeys.begin(), allowedKeys.end(), key) == allowedKeys.end())
            CJsonNode(value, m_file, m_pointer + "/" + Escape(key)).Fail("unknown key \"" + key + "\"");
    }
}

CJsonNode CJsonNode::Member(const std::string& key) const {
    const auto member = Find(key);
    // Fail throws, so the dereference below is reached only with a value present.
    if (!member) Fail("missing key \"" + key + "\"");
    return *member;
}

std::optional<CJsonNode> CJsonNode::Find(const std::string& key) const {
    // A missing key is a normal result here, but asking a value that is not an object for a key is
    // an error.
    if (!m_value.is_object()) Fail("expected an object, found " + TypeName(m_value));
    const auto found = m_value.find(key);
    if (found == m_value.end()) return std::nullopt;
    return CJsonNode(*found, m_file, m_pointer + "/" + Escape(key));
}

std::vector<CJsonNode> CJsonNode::Elements() const {
    if (!m_value.is_array()) Fail("expected an array, found " + TypeName(m_value));
    std::vector<CJsonNode> elements;
    elements.reserve(m_value.size());
    // The index is the pointer step: the second element of "/ports" becomes "/ports/1".
    for (std::size_t i = 0; i < m_value.size(); ++i)
        elements.emplace_back(m_value[i], m_file, m_pointer + "/" + std::to_string(i));
    return elements;
}

void CJsonNode::ForEachMember(const std::function<void(const std::string&, const CJsonNode&)>& visit) const {
    if (!m_value.is_object()) Fail("expected an object, found " + TypeName(m_value));
    for (const auto& [key, value] : m_value.items()) visit(key, CJsonNode(value, m_file, m_pointer + "/" + Escape(key)));
}

std::string CJsonNode::String() const {
    if (!m_value.is_string()) Fail("expected a string, found " + TypeName(m_value));
    return m_value.get<std::string>();
}

bool CJsonNode::Bool() const {
    if (!m_value.is_boolean()) Fail("expected true or false, found " + TypeName(m_value));
    return m_value.get<bool>();
}

std::uint32_t CJsonNode::Unsigned(std::uint32_t max) const {
    // A negative number or one written with a fraction, even 1.0, is refused here. The message
    // shows the value itself, since its type name would only say "number".
    if (!m_value.is_number_unsigned()) Fail("expected an unsigned integer, found " + m_value.dump());
    // The value is read as 64 bits and compared before it is narrowed; otherwise 4294967296 would
    // wrap to 0 and pass the limit.
    const auto value = m_value.get<std::uint64_t>();
    if (value > max) Fail(std::to_string(value) + " is more than " + std::to_string(max));
    return static_cast<std::uint32_t>(value);
}

double CJsonNode::Number() const {
    if (!m_value.is_number()) Fail("expected a number, found " + TypeName(m_value));
    return m_value.get<double>();
}

std::string CJsonNode::ScalarText() const {
    if (m_value.is_string()) return m_value.get<std::string>();
    // For these types the JSON text is already the wanted form, such as true or 42, while dumping
    // a string would add quotes.
    if (m_value.is_boolean() || m_value.is_number()) return m_value.dump();
    Fail("expected a string, number or boolean, found " + TypeName(m_value));
}

std::string CJsonNode::PropertyText() const {
    if (!m_value.is_array()) return ScalarText();
    std::vector<std::string> texts;
    // Each element must be a scalar, so a nested array or object fails with the pointer of that
    // element.
    for (const CJsonNode& element : Elements()) texts.push_back(element.ScalarText());
    return framework::valuetext::JoinList(texts);
}

// String runs first, so a value of the wrong JSON type is reported as such, and only real text
// gets the "is not an address" message with the given kind.
template <typename Address>
Address CJsonNode::ParseAddress(const char* kind) const {
    const std::string text = String();
    const auto address = Address::TryParse(text);
    if (!address) Fail("\"" + text + "\" is not " + kind);
    return *address;
}

common::CIpAddress CJsonNode::Ipv4() const { return ParseAddress<common::CIpAddress>("an IPv4 address"); }
common::CIpv6Address CJsonNode::Ipv6() const { return ParseAddress<common::CIpv6Address>("an IPv6 address"); }
chassis::AnyIpAddress CJsonNode::AnyIp() const {
    const std::string text = String();
    if (const auto ipv4 = common::CIpAddress::TryParse(text)) return *ipv4;
    if (const auto ipv6 = common::CIpv6Address::TryParse(text)) return *ipv6;
    Fail("\"" + text + "\" is not an IPv4 or IPv6 address");
}

common::CMacAddress CJsonNode::Mac() const { return ParseAddress<common::CMacAddress>("a MAC address"); }

// JSON pointers use "/" as separator and "~" as escape sign, so both must be replaced inside a
// key: "a/b~c" becomes "a~1b~0c". Working one character at a time keeps the "~" of a new "~1" from
// being escaped again.
std::string CJsonNode::Escape(const std::string& key) {
    std::string escaped;
    for (const char c : key) {
        if (c == '~') escaped += "~0";
        else if (c == '/') escaped += "~1";
        else escaped += c;
    }
    return escaped;
}

}  // namespace zel::arpnd
