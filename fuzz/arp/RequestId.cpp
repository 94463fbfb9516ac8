#include "RequestId.h"

#include <cstddef>
#include <cstdlib>

namespace zel::fuzz {
namespace {

// The front of the codec's message form: magic, version, name table, table of tables, then the body's
// sequence number, discard flag, type and request name.
class FrontReader {
public:
    explicit FrontReader(std::span<const std::uint8_t> bytes) : m_rest(bytes) {}

    std::span<const std::uint8_t> Take(std::size_t count)
    {
        if (count > m_rest.size()) std::abort();
        const std::span<const std::uint8_t> taken = m_rest.first(count);
        m_rest = m_rest.subspan(count);
        return taken;
    }
    std::uint64_t Varint()
    {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t byte = Take(1).front();
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        std::abort();
    }
    std::span<const std::uint8_t> Text() { return Take(Varint()); }

private:
    std::span<const std::uint8_t> m_rest;
};

constexpr std::size_t kMagicAndVersion = 5;

}  // namespace

RequestId ReadRequestId(std::span<const std::uint8_t> request)
{
    FrontReader reader(request);
    reader.Take(kMagicAndVersion);
    for (std::uint64_t names = reader.Varint(); names > 0; --names) reader.Text();
    for (std::uint64_t tables = reader.Varint(); tables > 0; --tables) {
        for (std::uint64_t names = reader.Varint(); names > 0; --names) reader.Varint();
    }
    RequestId id;
    for (const std::uint8_t byte : reader.Take(sizeof(std::uint32_t))) id.seqNo = id.seqNo << 8 | byte;
    reader.Take(1);  // discard_eligible
    reader.Varint();  // type
    const std::span<const std::uint8_t> name = reader.Text();
    id.name.assign(name.begin(), name.end());
    return id;
}

}  // namespace zel::fuzz
