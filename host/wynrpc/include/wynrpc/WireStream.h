// Reads an encoded message (WireCodec.h) in order without building its values: the reader takes each
// value as it comes, a member's name first, then the value's kind, then its payload, and every read
// checks what Decode checks (Rv_wire_error naming what was wrong and where). A read of another kind than
// the one that comes, or past the end of a struct or array, is a logic error of the caller's and raises
// Rv_exception.
#pragma once

#include <wynrpc/RVV.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace wynrpc {

namespace detail {
class WireInput;
}

class WireStream {
public:
    // Reads the message's start and its head. The bytes must outlive the stream.
    explicit WireStream(std::span<const std::uint8_t> bytes);
    ~WireStream();
    WireStream(const WireStream&) = delete;
    WireStream& operator=(const WireStream&) = delete;

    std::uint32_t seq_no() const noexcept { return m_seqNo; }
    std::int32_t msg_type() const noexcept { return m_type; }
    std::string_view request_name() const noexcept { return m_requestName; }

    // The next group, whose struct comes next, to open; none when every group was read.
    std::optional<std::int32_t> next_group();

    // The next value's kind: the first read of every value (after its member name, in a struct).
    RVV next_kind();
    // The name of the open struct's next member, which must have one left.
    std::string_view member_name();
    // The open struct's next member, which must have one left, read as member_name and next_kind read it:
    // its name, and its kind when the name is expected; a member named otherwise leaves its kind unread.
    struct MemberHead {
        std::string_view name;
        std::optional<RVV> kind;
    };
    MemberHead next_member(std::string_view expected);
    // How many of the innermost open prenamed struct's table names are expected's first ones, in order
    // (0 in a plain struct): counted once per table and list, which is known by its address and must
    // stay as it is while the stream reads.
    std::uint32_t known_names(std::span<const std::string_view> expected);
    // The open prenamed struct's next member, whose name the caller knows from known_names: its kind, as
    // next_member reads it, without comparing the name.
    RVV next_known_member();
    // The prenamed struct whose kind next_kind gave, read at once when it is a struct of bytes: of a table
    // read before whose first name known_names knows as names' first, of that one member, an array of
    // bytes.size() uint8 elements typed once in its head. Its bytes then go into bytes; any other struct
    // is left unread (false) for the reads one by one.
    bool read_byte_struct(std::span<const std::string_view> names, std::span<std::uint8_t> bytes);
    // Members or elements left in the innermost open struct or array.
    std::uint32_t left() const { return m_frames.empty() ? 0 : m_frames.back().left; }

    bool read_bool();
    std::uint8_t read_uint8();
    std::uint16_t read_uint16();
    std::int16_t read_int16();
    std::uint32_t read_uint32();
    std::int32_t read_int32();
    std::string_view read_string();
    // The kind every element of the innermost open array shares, which its head gives once; none for an
    // array marked mixed, an empty one, one of an unknown kind, or a struct.
    std::optional<RVV> element_kind() const;
    // Every element left in the innermost open array, whose element_kind must be their kind, each checked
    // as its single read checks it; values holds one per element left.
    void read_uint8s(std::span<std::uint8_t> values);
    void read_uint16s(std::span<std::uint16_t> values);
    void read_uint32s(std::span<std::uint32_t> values);
    // The array whose kind next_kind gave, read whole when it has no element (true); false, with nothing
    // read, for any other (open reads it, or refuses one nested too deep).
    bool read_empty_array();
    // Opens the struct or array whose kind next_kind gave; its member or element count.
    std::uint32_t open();
    // Closes the innermost open struct or array, read to its end.
    void close();
    // Checks that the message ends here: every group read, every name and table used, no byte left.
    void finish();

    // Where the stream stands, for errors.
    std::size_t offset() const;

private:
    // An open struct or array.
    struct Frame {
        std::uint32_t left;
        // The kind an array's elements share, which the wire then leaves out; -1 else.
        std::int32_t elementKind = -1;
        // Of an array marked mixed: its first element's kind, and whether another kind came.
        std::int32_t firstKind = -1;
        bool mixed = false;
        std::size_t at = 0;
        // A prenamed struct's table and its next member; -1 for a plain struct or an array.
        std::int64_t table = -1;
        std::uint32_t member = 0;
        bool isStruct = false;
    };

    Frame& Top(const char* operation) {
        if (m_frames.empty()) ThrowOutside(operation);
        return m_frames.back();
    }
    [[noreturn]] static void ThrowOutside(const char* operation);
    // member_name and next_kind, which next_member does at once; in line in the reads of WireStream.cpp.
    inline std::string_view MemberName();
    inline RVV NextKind();
    // The payload of the value whose kind next_kind gave, which must be kind.
    inline void Take(RVV kind);
    template <typename T>
    T Number(RVV kind, std::string_view what);
    template <typename T>
    void Numbers(RVV kind, std::string_view what, std::span<T> values);

    // The list a table's names were last matched against (known_names), by table.
    struct KnownNames {
        const std::string_view* expected = nullptr;
        std::size_t size = 0;
        std::uint32_t matching = 0;
    };

    std::unique_ptr<detail::WireInput> m_in;
    std::vector<Frame> m_frames;
    std::vector<KnownNames> m_known;
    // The kind of the value whose payload comes next; -1 when next_kind comes next.
    std::int32_t m_kind = -1;
    std::uint32_t m_seqNo = 0;
    std::int32_t m_type = 0;
    std::string_view m_requestName;
    std::uint32_t m_groupsLeft = 0;
    std::optional<std::int32_t> m_previousGroup;
};

}  // namespace wynrpc
