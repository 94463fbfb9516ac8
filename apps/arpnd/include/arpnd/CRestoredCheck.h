// What L2 learning must put back: the settings of the scenario's stream blocks (active flag, frame
// length, load, burst) and of each port's generator configuration (duration, load, burst, scheduling),
// taken when the check is made and compared with those the objects have when asked. Objects are found
// again by handle, so one that went in between reads as changed, never as freed memory.
#pragma once

#include "arpnd/CHostProject.h"
#include "arpnd/RunReport.h"

#include <framework/BaseTypes.h>

#include <string>
#include <utility>
#include <vector>

namespace zel::arpnd {

class CRestoredCheck {
public:
    explicit CRestoredCheck(const CHostProject& project);

    // Per stream block, then per port generator, in the scenario's order.
    std::vector<RestoredOutcome> Compare() const;

private:
    // Setting names with their values as text; empty when the object is gone.
    using Settings = std::vector<std::pair<std::string, std::string>>;

    struct Taken {
        RestoredOutcome outcome;  // object and name
        framework::StcHandle handle;  // the stream block's or the port's
        Settings settings;
    };

    static Settings Read(const Taken& taken);
    // "Load 10 -> 1000, Active true -> false"; empty when the same.
    static std::string Differences(const Settings& before, const Settings& after);

    std::vector<Taken> m_taken;
};

}  // namespace zel::arpnd
