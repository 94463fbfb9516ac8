/*
 * Takes ARP cache lines from a port's "ArpCache" object and puts those held in a run report into a
 * text table or JSON. A line is one tab-separated string: the table splits it into cells, while
 * the JSON keeps it whole.
 */
#include "arpnd/CArpCacheView.h"

#include "arpnd/CTextTable.h"

#include <sstream>

namespace zel::arpnd {
namespace {

const std::vector<std::string> kHeader = {"Port", "Device or stream block", "Address", "Target", "MAC"};

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    // An empty last field yields no cell, so "a\tb\t" gives two; resizing pads short lines and
    // cuts long ones to the header's five.
    cells.resize(kHeader.size());
    return cells;
}

}  // namespace

std::vector<std::string> CArpCacheView::Lines(const framework::CScriptable& port) {
    const framework::CScriptable* cache = port.GetObject("ArpCache");
    if (!cache) return {};
    return cache->GetCollection<std::string>(cache->GetPropertyId("ArpCacheData")).GetVector();
}

void CArpCacheView::PrintTable(const RunReport& report, std::ostream& out) {
    CTextTable table(kHeader);
    bool any = false;
    for (const PortOutcome& port : report.ports) {
        for (const std::string& line : port.arpCache) {
            table.AddRow(Cells(line));
            any = true;
        }
    }
    if (!any) return;
    out << "ARP cache\n";
    table.Print(out);
    out << '\n';
}

void CArpCacheView::AddJson(const RunReport& report, nlohmann::ordered_json& ports) {
    // Reports and JSON entries are paired by position, so both lists must hold the ports in the
    // same order.
    for (std::size_t i = 0; i < report.ports.size() && i < ports.size(); ++i)
        ports[i]["arpCache"] = report.ports[i].arpCache;
}

}  // namespace zel::arpnd
