// The --pcap directory: made ready before anything runs, so that a run never ends for want of a place
// to write its captures. A path that is no directory, cannot be created or cannot be written is refused
// with a CScenarioError naming the path and the fault.
#pragma once

#include <string>

namespace zel::arpnd {

class CCaptureDirectory {
public:
    static void Prepare(const std::string& path);
};

}  // namespace zel::arpnd
