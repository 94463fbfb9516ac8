#include <wynrpc/Rv_owned_names.h>

namespace wynrpc {

std::shared_ptr<const Rv_owned_names> own_names(const std::vector<std::string>& names) {
    auto owned = std::make_shared<Rv_owned_names>();
    std::size_t size = 0;
    for (const std::string& name : names) size += name.size() + 1;
    owned->text.reserve(size);
    for (const std::string& name : names) owned->text.append(name).push_back('\0');
    owned->table.reserve(names.size() + 1);
    const char* name = owned->text.data();
    for (const std::string& copied : names) {
        owned->table.push_back(name);
        name += copied.size() + 1;
    }
    owned->table.push_back(nullptr);
    return owned;
}

}  // namespace wynrpc
