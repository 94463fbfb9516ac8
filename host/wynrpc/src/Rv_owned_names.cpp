#include <wynrpc/Rv_owned_names.h>

namespace wynrpc {

std::shared_ptr<const Rv_owned_names> own_names(const std::vector<std::string>& names) {
    auto owned = std::make_shared<Rv_owned_names>();
    owned->table.reserve(names.size() + 1);
    copy_names(
        *owned, names.size(), [&](std::size_t i) -> const std::string& { return names[i]; },
        [&](std::string_view copy) { owned->table.push_back(copy.data()); });
    owned->table.push_back(nullptr);
    return owned;
}

}  // namespace wynrpc
