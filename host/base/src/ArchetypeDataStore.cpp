/*
 * Rebuilds the cached property layout from the ids of the store's own properties, in the order
 * GetOwnProperties yields them.
 */
#include <framework/ArchetypeDataStore.h>

#include <vector>

namespace zel::framework {

const PropertyLayout& ArchetypeDataStore::Relayout() const {
    const auto& defaults = GetOwnProperties();
    std::vector<PropId> ids;
    ids.reserve(defaults.size());
    for (const Entry& entry : defaults) ids.push_back(entry.Id());
    m_layout.Build(ids);
    return m_layout;
}

}  // namespace zel::framework
