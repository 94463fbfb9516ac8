#include <wynrpc/Rv_owned_names.h>

namespace wynrpc {

std::shared_ptr<const Rv_owned_names> own_names(std::vector<std::string> names) {
    auto owned = std::make_shared<Rv_owned_names>();
    owned->names = std::move(names);
    owned->table.reserve(owned->names.size() + 1);
    for (const std::string& name : owned->names) owned->table.push_back(name.c_str());
    owned->table.push_back(nullptr);
    return owned;
}

}  // namespace wynrpc
