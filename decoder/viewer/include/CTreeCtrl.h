// Stand-in for the capture viewer's tree control: a tree of items, each with a text and a 32-bit data
// word, that a decoder fills and the viewer reads back. Models the nine-argument InsertItem (of which it
// keeps the text and data word the mask asks for) and walking the tree; leaves out images, states,
// sorting, selection, drawing and insertion anywhere but at the end of the parent's children.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CString.h"

// Handle of a tree item. Items are numbered from 1; the null handle names no item.
enum class HTREEITEM : std::uint32_t {};

inline constexpr HTREEITEM TVI_NULL{0};
// As a parent: the top level of the tree (as is the null handle).
inline constexpr HTREEITEM TVI_ROOT{0xFFFFFF00u};
// As insert-after: behind the parent's last child.
inline constexpr HTREEITEM TVI_LAST{0xFFFFFF01u};

// InsertItem mask bits: which of text and data word the item takes.
inline constexpr unsigned int TVIF_TEXT = 0x1u;
inline constexpr unsigned int TVIF_PARAM = 0x2u;

class CTreeCtrl {
public:
    CTreeCtrl();

    // Returns the new item, or the null handle when parent names no item or insertAfter is not TVI_LAST.
    // image, selectedImage, state and stateMask are accepted and not kept.
    HTREEITEM InsertItem(unsigned int mask, const char* text, int image, int selectedImage,
                         unsigned int state, unsigned int stateMask, std::uint32_t lParam,
                         HTREEITEM parent, HTREEITEM insertAfter);

    // The walking queries return the null handle where there is no such item.
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;

    // Empty text and data word 0 for an unknown item or one inserted without the mask bit.
    CString GetItemText(HTREEITEM item) const;
    std::uint32_t GetItemData(HTREEITEM item) const;

    // Number of items, the top level's hidden parent not counted.
    unsigned int GetCount() const;

private:
    struct Item {
        std::size_t parent = 0;
        CString text;
        std::uint32_t data = 0;
        std::vector<std::size_t> children;
    };

    // Index 0 is the hidden parent of the top level; TVI_ROOT and the null handle name it.
    const Item* Find(HTREEITEM item) const;
    static std::size_t IndexOf(HTREEITEM item);
    static HTREEITEM HandleOf(std::size_t index);

    std::vector<Item> m_items;
};
