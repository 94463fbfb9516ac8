/*
 * Resolves a command's handle list to generator pointers, keeping order and duplicates.
 */
#include "GeneratorList.h"

#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>

namespace zel::l2l3 {

std::vector<CGenerator*> GeneratorsOf(const framework::CollectionProperty<std::uint32_t>& handles) {
    std::vector<CGenerator*> generators;
    for (std::size_t i = 0; i < handles.Count(); ++i) {
        auto* generator = dynamic_cast<CGenerator*>(framework::CHandleRegistry::Instance().Find(handles.GetAt(i)));
        // One bad handle rejects the whole list: the throw discards the generators collected so
        // far, so the caller never sees a partial result.
        if (!generator || generator->IsDeleted())
            throw framework::CCommandErrorException("Invalid generator handle ( " + std::to_string(handles.GetAt(i)) +
                                                    " )");
        generators.push_back(generator);
    }
    return generators;
}

}  // namespace zel::l2l3
