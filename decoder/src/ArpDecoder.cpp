#include "ArpDecoder.h"

#include <cstdint>
#include <optional>
#include <string>

#include "ArpField.h"
#include "CArpHeader.h"

namespace {

constexpr unsigned int kItemMask = TVIF_TEXT | TVIF_PARAM;

// A tree item's data word: the field's size in the high half, its packet offset in the low half. Built
// from unsigned values, so a length of 32768 or more, or a negative one, cannot overflow.
std::uint32_t ItemData(std::uint32_t size, std::uint32_t packetOffset)
{
    return (size << 16) | (packetOffset & 0xFFFFu);
}

HTREEITEM InsertLast(CTreeCtrl& tree, HTREEITEM parent, const std::string& text, std::uint32_t data)
{
    return tree.InsertItem(kItemMask, text.c_str(), 0, 0, 0, 0, data, parent, TVI_LAST);
}

void AddItems(CTreeCtrl& tree, HTREEITEM parent, const CArpHeader& header, int length,
              std::uint32_t layerOffset)
{
    const HTREEITEM root =
        InsertLast(tree, parent, kArpRootText, ItemData(static_cast<std::uint32_t>(length), layerOffset));
    if (root == TVI_NULL) {
        return;
    }
    // Field offsets count from behind the layer's two-byte type field.
    const std::uint32_t headerOffset = layerOffset + 2u;
    for (const ArpField& field : kArpFields) {
        if (header.Covers(field)) {
            InsertLast(tree, root, header.FieldText(field), ItemData(field.size, headerOffset + field.offset));
        }
    }
    // The note covers the two length fields.
    if (const std::optional<std::string> note = header.LengthNote()) {
        InsertLast(tree, root, *note,
                   ItemData(kArpHardwareSizeField.size + kArpProtocolSizeField.size,
                            headerOffset + kArpHardwareSizeField.offset));
    }
}

}  // namespace

extern "C" int Parse(CTreeCtrl* tree, HTREEITEM parent, const unsigned char* data, int length, int* offset)
{
    if (offset == nullptr) {
        return kArpHeaderLength;
    }
    // Unsigned arithmetic: an offset near the int limit wraps instead of overflowing.
    const auto layerOffset = static_cast<std::uint32_t>(*offset);
    *offset = static_cast<int>(layerOffset + 2u);
    if (tree != nullptr && data != nullptr) {
        AddItems(*tree, parent, CArpHeader(data, length), length, layerOffset);
    }
    return kArpHeaderLength;
}

extern "C" int ParseBriefing(const unsigned char* data, int /*second*/, CString* protocol, CString* info)
{
    if (protocol != nullptr) {
        *protocol += kArpRootText;
    }
    if (data != nullptr && info != nullptr) {
        *info += CArpHeader(data, kArpHeaderLength).Summary().c_str();
    }
    return kArpHeaderLength;
}
