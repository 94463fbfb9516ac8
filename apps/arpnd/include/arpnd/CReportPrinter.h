// Prints a run's report: as readable tables (ports, interfaces, commands) or as one JSON document with
// the same content.
#pragma once

#include "arpnd/RunReport.h"

#include <ostream>

namespace zel::arpnd {

class CReportPrinter {
public:
    static void PrintTables(const RunReport& report, std::ostream& out);
    // With the ping output, the document ends with "pingOutput".
    static void PrintJson(const RunReport& report, std::ostream& out, bool withPingOutput = false);
    // Each ping program's output under a line naming its device and port, after the tables.
    static void PrintPingOutput(const RunReport& report, std::ostream& out);
};

}  // namespace zel::arpnd
