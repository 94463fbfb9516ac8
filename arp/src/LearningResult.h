// What the IL learned for one stream block or interface, as the ARP cache update receives it: the
// source and target addresses of each resolution and the MAC learned for it, index-parallel.
#pragma once

#include "il/Learning1Types.h"

#include <common/CMacAddress.h>

#include <vector>

namespace zel::arp {

struct LearningResult {
    std::vector<learning_1_bll::targetAddress_t> sourceAddresses;
    std::vector<learning_1_bll::targetAddress_t> targetAddresses;
    std::vector<common::CMacAddress> learnedMacs;
};

}  // namespace zel::arp
