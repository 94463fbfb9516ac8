// The result data set a data-set command names.
#pragma once

#include <core/CResultDataSet.h>

#include <cstdint>

namespace zel::core {

// CCommandErrorException for a handle that names no live result data set.
CResultDataSet& ResultDataSetOf(std::uint32_t handle);

}  // namespace zel::core
