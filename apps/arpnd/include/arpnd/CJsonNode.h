// One value of a scenario file with its JSON pointer: typed reads that refuse a wrong type, an
// out-of-range number, a bad address or an unknown key with a CScenarioError naming the file and the
// place.
#pragma once

#include <chassis/frames/AnyIpAddress.h>
#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::arpnd {

class CJsonNode {
public:
    CJsonNode(const nlohmann::json& value, const std::string& file, std::string pointer);

    const std::string& Pointer() const noexcept { return m_pointer; }
    [[noreturn]] void Fail(const std::string& message) const;

    // An object whose keys are all among the allowed ones.
    void ExpectObject(std::initializer_list<std::string_view> allowedKeys) const;
    CJsonNode Member(const std::string& key) const;  // required
    std::optional<CJsonNode> Find(const std::string& key) const;
    std::vector<CJsonNode> Elements() const;  // of an array
    // The members of an object, in the order of their keys.
    void ForEachMember(const std::function<void(const std::string& key, const CJsonNode& value)>& visit) const;

    std::string String() const;
    bool Bool() const;
    std::uint32_t Unsigned(std::uint32_t max) const;
    // Any JSON number, whole or not.
    double Number() const;
    // The value the string names; refused, naming what it is, for a name not among them.
    template <typename T>
    T Named(const std::map<std::string, T>& names, const std::string& what) const {
        const std::string name = String();
        const auto found = names.find(name);
        if (found == names.end()) Fail("unknown " + what + " \"" + name + "\"");
        return found->second;
    }
    // A string, number or boolean as the host's property text; an array as a host list of them.
    std::string PropertyText() const;
    common::CIpAddress Ipv4() const;
    common::CIpv6Address Ipv6() const;
    // An IPv4 or an IPv6 address.
    chassis::AnyIpAddress AnyIp() const;
    common::CMacAddress Mac() const;

    // The member's value, or fallback when the key is absent.
    template <typename T>
    T Get(const std::string& key, T (CJsonNode::*read)() const, T fallback) const {
        const auto member = Find(key);
        return member ? ((*member).*read)() : fallback;
    }

private:
    template <typename Address>
    Address ParseAddress(const char* kind) const;
    std::string ScalarText() const;
    static std::string Escape(const std::string& key);

    const nlohmann::json& m_value;
    const std::string& m_file;
    std::string m_pointer;
};

}  // namespace zel::arpnd
