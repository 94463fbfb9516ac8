/*
 * Writes a summary line for the frame, a note if its header was cut short, and then the decoder's
 * tree, with texts converted from GBK to UTF-8.
 */
#include "CFramePrinter.h"

#include <string>

namespace {

constexpr std::size_t kArpHeaderLength = 28;

}  // namespace

CFramePrinter::CFramePrinter(std::ostream& out) : m_out(out) {}

void CFramePrinter::Print(std::uint64_t frameNumber, const DecodedArp& decoded)
{
    m_out << "Frame " << frameNumber << ": " << m_gbk.ToUtf8(decoded.protocol.GetString()) << ' '
          << m_gbk.ToUtf8(decoded.info.GetString()) << '\n';
    if (decoded.capturedHeaderBytes < kArpHeaderLength) {
        m_out << "  (only " << decoded.capturedHeaderBytes << " of " << kArpHeaderLength
              << " header bytes captured)\n";
    }
    PrintItems(decoded.tree, decoded.tree.GetRootItem(), 1);
}

void CFramePrinter::PrintItems(const CTreeCtrl& tree, HTREEITEM first, int depth)
{
    // Siblings are handled by the loop and children by recursion, so each item's subtree is
    // printed before its next sibling.
    for (HTREEITEM item = first; item != TVI_NULL; item = tree.GetNextSiblingItem(item)) {
        const std::uint32_t data = tree.GetItemData(item);
        // The low 16 bits are the offset and the high 16 the size: 0x0006000E prints as offset 14,
        // size 6.
        m_out << std::string(2 * static_cast<std::size_t>(depth), ' ')
              << m_gbk.ToUtf8(tree.GetItemText(item).GetString()) << " [offset " << (data & 0xFFFFu)
              << ", size " << (data >> 16) << "]\n";
        PrintItems(tree, tree.GetChildItem(item), depth + 1);
    }
}
