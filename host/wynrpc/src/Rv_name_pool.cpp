#include <wynrpc/Rv_name_pool.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_set>

namespace wynrpc {

namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

// The pooled name last found for a text at an address: most names come from the same few places every
// time (a writer's literals, the bytes a reply is received into), so a name is mostly known by where its
// text is and compared, not hashed and looked up. The text is compared all the same, as the bytes at an
// address may have changed since.
class RecentNames {
public:
    const std::string* Find(std::string_view name) const noexcept {
        const Recent& recent = m_recent[SlotOf(name.data())];
        if (recent.at != name.data() || recent.pooled == nullptr || recent.pooled->size() != name.size() ||
            std::memcmp(recent.pooled->data(), name.data(), name.size()) != 0) {
            return nullptr;
        }
        return recent.pooled;
    }

    void Note(std::string_view name, const std::string* pooled) noexcept {
        m_recent[SlotOf(name.data())] = {name.data(), pooled};
    }

private:
    static constexpr int SLOT_BITS = 8;

    static std::size_t SlotOf(const char* at) noexcept {
        constexpr std::uint64_t MIX = 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(at) * MIX) >> (64 - SLOT_BITS));
    }

    struct Recent {
        const char* at = nullptr;
        const std::string* pooled = nullptr;
    };
    std::array<Recent, std::size_t{1} << SLOT_BITS> m_recent{};
};

const std::string* PooledByText(std::string_view name) {
    static std::unordered_set<std::string, NameHash, std::equal_to<>> pool;
    const auto known = pool.find(name);
    if (known != pool.end()) return &*known;
    if (pool.size() >= MAX_POOLED_NAMES) return nullptr;
    return &*pool.emplace(name).first;
}

}  // namespace

const std::string* pooled_name(std::string_view name) {
    static RecentNames recent;
    if (const std::string* known = recent.Find(name)) return known;
    const std::string* pooled = PooledByText(name);
    if (pooled != nullptr) recent.Note(name, pooled);
    return pooled;
}

}  // namespace wynrpc
