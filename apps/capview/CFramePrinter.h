// Prints a decoded ARP frame for the terminal: the packet-list line, then the tree, one item per line
// indented by depth, each with the packet offset and size its data word holds.
#pragma once

#include <cstdint>
#include <ostream>

#include "CGbkConverter.h"
#include "DecodedArp.h"

class CFramePrinter {
public:
    explicit CFramePrinter(std::ostream& out);

    void Print(std::uint64_t frameNumber, const DecodedArp& decoded);

private:
    void PrintItems(const CTreeCtrl& tree, HTREEITEM first, int depth);

    std::ostream& m_out;
    CGbkConverter m_gbk;
};
