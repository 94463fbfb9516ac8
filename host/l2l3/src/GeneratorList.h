// The generators a generator command's list names, in list order.
#pragma once

#include <l2l3/CGenerator.h>

#include <framework/CollectionProperty.h>

#include <cstdint>
#include <vector>

namespace zel::l2l3 {

// CCommandErrorException for a handle that names no live generator.
std::vector<CGenerator*> GeneratorsOf(const framework::CollectionProperty<std::uint32_t>& handles);

}  // namespace zel::l2l3
