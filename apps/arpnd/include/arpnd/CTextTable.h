// A table of text for a terminal: a header row and rows, each column as wide as its widest cell,
// columns two spaces apart.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zel::arpnd {

class CTextTable {
public:
    explicit CTextTable(std::vector<std::string> header);

    void AddRow(std::vector<std::string> cells);
    void Print(std::ostream& out) const;

    // Prints the header and a row of cellsOf(item) for each item without keeping the rows: the items
    // are read twice, once for the column widths and once for the lines. For tables of one row per
    // interface, whose texts the items already hold.
    template <std::size_t Columns, typename Items, typename CellsOf>
    static void PrintEach(const std::array<std::string_view, Columns>& header, const Items& items,
                          const CellsOf& cellsOf, std::ostream& out) {
        std::vector<std::size_t> widths(Columns, 0);
        Widen(widths, header);
        for (const auto& item : items) Widen(widths, cellsOf(item));
        std::string line;
        PrintLine(out, widths, header, line);
        for (const auto& item : items) PrintLine(out, widths, cellsOf(item), line);
    }

private:
    template <typename Cells>
    static void Widen(std::vector<std::size_t>& widths, const Cells& cells) {
        for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], std::size(cells[i]));
    }
    // line is the room the line is put together in, kept from one line to the next.
    template <typename Cells>
    static void PrintLine(std::ostream& out, const std::vector<std::size_t>& widths, const Cells& cells,
                          std::string& line) {
        line.clear();
        for (std::size_t i = 0; i < widths.size(); ++i) {
            line += cells[i];
            if (i + 1 < widths.size()) line.append(widths[i] - std::size(cells[i]) + 2, ' ');
        }
        // An empty last cell leaves no padding behind.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    }

    std::vector<std::vector<std::string>> m_rows;
};

}  // namespace zel::arpnd
