// The ARP cache view of each port as the ARP cache update command leaves it: the ArpCacheData lines of
// the port's ArpCache, each "port TAB device or stream block TAB address TAB target TAB MAC". Read
// through the host's object model by class and property name, as a script reads it.
#pragma once

#include "arpnd/RunReport.h"

#include <framework/CScriptable.h>

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace zel::arpnd {

class CArpCacheView {
public:
    // The port's lines; none for a port without an ArpCache.
    static std::vector<std::string> Lines(const framework::CScriptable& port);
    // The "ARP cache" table of every port's lines, split at the tabs; nothing when no port has any.
    static void PrintTable(const RunReport& report, std::ostream& out);
    // Gives each port entry of the document (one per report port, in order) its lines as "arpCache".
    static void AddJson(const RunReport& report, nlohmann::ordered_json& ports);
};

}  // namespace zel::arpnd
