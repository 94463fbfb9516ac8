#include <wynrpc/Rv_name_pool.h>

#include <functional>
#include <unordered_set>

namespace wynrpc {

namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

}  // namespace

const std::string* pooled_name(std::string_view name) {
    static std::unordered_set<std::string, NameHash, std::equal_to<>> pool;
    const auto known = pool.find(name);
    if (known != pool.end()) return &*known;
    if (pool.size() >= MAX_POOLED_NAMES) return nullptr;
    return &*pool.emplace(name).first;
}

}  // namespace wynrpc
