// A table of text for a terminal: a header row and rows, each column as wide as its widest cell,
// columns two spaces apart.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zel::arpnd {

class CTextTable {
public:
    explicit CTextTable(std::vector<std::string> header);

    void AddRow(std::vector<std::string> cells);
    void Print(std::ostream& out) const;

private:
    std::vector<std::vector<std::string>> m_rows;
};

}  // namespace zel::arpnd
