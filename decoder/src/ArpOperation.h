// Names of the ARP and RARP operation codes, indexed by min(code, 5).
#pragma once

#include <cstdint>

struct ArpOperation {
    int index;
    const char* name;  // GBK
};

ArpOperation ArpOperationOf(std::uint16_t code);
