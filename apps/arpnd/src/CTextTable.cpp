/*
 * Keeps rows of text cells and prints them as columns: the first row fixes the column count, and
 * every row is measured before the first line is written.
 */
#include "arpnd/CTextTable.h"

#include <utility>

namespace zel::arpnd {

CTextTable::CTextTable(std::vector<std::string> header) { m_rows.push_back(std::move(header)); }

void CTextTable::AddRow(std::vector<std::string> cells) {
    // Fits the row to the header's width: short rows gain empty cells, and cells beyond it are
    // dropped.
    cells.resize(m_rows.front().size());
    m_rows.push_back(std::move(cells));
}

void CTextTable::Print(std::ostream& out) const {
    std::vector<std::size_t> widths(m_rows.front().size(), 0);
    for (const auto& row : m_rows) Widen(widths, row);
    std::string line;
    for (const auto& row : m_rows) PrintLine(out, widths, row, line);
}

}  // namespace zel::arpnd
