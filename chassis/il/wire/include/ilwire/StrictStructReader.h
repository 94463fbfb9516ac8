// Reads the members of one struct strictly: each call takes the next member, which must carry the name
// asked for and be of the kind asked for; Finish checks that no member is left over. So a member that is
// missing, renamed, moved or of another kind fails with a typed exception (WireFormatError, or wynrpc's
// type mismatch) naming where.
#pragma once

#include <wynrpc/RVV.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_struct.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace chassis::il::wire {

class StrictStructReader {
public:
    // kind: RVV_PRENAMED_STRUCT for the plug-in's structs, RVV_STRUCT for unions and member groups.
    StrictStructReader(const wynrpc::Rv_struct& source, std::string what, wynrpc::RVV kind = wynrpc::RVV_PRENAMED_STRUCT);

    bool Bool(std::string_view name) { return m_source.get_member_bool(Next(name)); }
    std::uint8_t U8(std::string_view name) { return m_source.get_member_uint8(Next(name)); }
    std::uint16_t U16(std::string_view name) { return m_source.get_member_uint16(Next(name)); }
    std::int16_t I16(std::string_view name) { return m_source.get_member_int16(Next(name)); }
    std::uint32_t U32(std::string_view name) { return m_source.get_member_uint32(Next(name)); }
    std::int32_t I32(std::string_view name) { return m_source.get_member_int32(Next(name)); }
    const std::string& Text(std::string_view name) { return m_source.get_member_string(Next(name)); }
    const wynrpc::Rv_array& Array(std::string_view name) { return *m_source.get_member_array(Next(name)); }
    const wynrpc::Rv_struct& Struct(std::string_view name) { return *m_source.get_member_struct(Next(name)); }

    // WireFormatError when members are left.
    void Finish() const;
    const std::string& What() const { return m_what; }

private:
    // The name of the next member, after checking that it is name.
    std::string_view Next(std::string_view name);

    const wynrpc::Rv_struct& m_source;
    std::string m_what;
    int m_next = 0;
};

}  // namespace chassis::il::wire
