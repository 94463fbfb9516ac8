// The host objects of a scenario's project by their scenario names, for the tests that change or read
// them directly.
#pragma once

#include "arpnd/CHostProject.h"

#include <l2l3/CGenerator.h>
#include <l2l3/CStreamBlock.h>

#include <stdexcept>
#include <string>

namespace zel::arpnd {

// std::out_of_range for a name that is no live stream block of the project.
inline l2l3::CStreamBlock& StreamBlockNamed(const CHostProject& project, const std::string& name) {
    for (const CHostProject::StreamBlockEntry& entry : project.StreamBlocks()) {
        if (entry.name != name) continue;
        if (l2l3::CStreamBlock* block = CHostProject::LiveBlock(entry.handle)) return *block;
        break;
    }
    throw std::out_of_range(name);
}

inline l2l3::CGenerator& GeneratorOf(const CHostProject& project, const std::string& port) {
    return *l2l3::CGenerator::OfPort(project.PortNamed(port));
}

}  // namespace zel::arpnd
