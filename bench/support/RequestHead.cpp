/*
 * Walks the encoded bytes once from the front, with a cursor that each read advances, until the
 * request name is reached. The fields have no fixed offsets, since the names and tables before
 * them vary in length, so the reads in ReadRequestHead must keep the order of the wire.
 */
#include "support/RequestHead.h"

#include <wynrpc/WireCodec.h>

#include <cstddef>
#include <stdexcept>

namespace zel::bench {
namespace {

constexpr std::uint8_t kMagic[] = {'W', 'Y', 'N', 'R'};

// Reads forward, refusing any read past the end.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::span<const std::uint8_t> Take(std::size_t count) {
        // Compared with what is left rather than by adding count to m_at, as a huge length from a
        // varint could make that sum wrap around. m_at never exceeds the size, so the subtraction
        // cannot.
        if (count > m_bytes.size() - m_at) throw std::runtime_error("null IL: a request ends before its head");
        const std::span<const std::uint8_t> taken = m_bytes.subspan(m_at, count);
        m_at += count;
        return taken;
    }
    std::uint8_t Byte() { return Take(1)[0]; }
    std::uint64_t Varint() {
        std::uint64_t value = 0;
        // Seven bits a byte, lowest first, the top bit meaning that more follow: AC 02 gives 0x2C
        // + (2 << 7) = 300. After ten bytes without an end it throws.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t byte = Byte();
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        throw std::runtime_error("null IL: a varint runs past 64 bits");
    }
    std::span<const std::uint8_t> Text() { return Take(Varint()); }
    // count varints or texts in turn.
    void SkipVarints(std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) Varint();
    }
    void SkipTexts(std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) Text();
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

void ExpectStart(Cursor& in) {
    const std::span<const std::uint8_t> magic = in.Take(sizeof kMagic);
    for (std::size_t i = 0; i < sizeof kMagic; ++i)
        if (magic[i] != kMagic[i]) throw std::runtime_error("null IL: a request is not a message");
    if (in.Byte() != wynrpc::WIRE_VERSION) throw std::runtime_error("null IL: a request of another wire version");
}

}  // namespace

RequestHead ReadRequestHead(std::span<const std::uint8_t> bytes) {
    Cursor in(bytes);
    ExpectStart(in);
    in.SkipTexts(in.Varint());
    // Each table begins with its own count of varints, which is read before that many are skipped.
    for (std::uint64_t tables = in.Varint(); tables > 0; --tables) in.SkipVarints(in.Varint());
    RequestHead head;
    // Most significant byte first: 01 02 03 04 becomes 0x01020304.
    for (const std::uint8_t byte : in.Take(4)) head.seqNo = head.seqNo << 8 | byte;
    in.Byte();    // discard-eligible flag
    in.Varint();  // message type
    const std::span<const std::uint8_t> name = in.Text();
    head.name = std::string_view(reinterpret_cast<const char*>(name.data()), name.size());
    return head;
}

}  // namespace zel::bench
