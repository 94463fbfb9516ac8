/*
 * Stores the tree as a flat vector in which items refer to each other by index, and a handle is
 * simply that index. Items are only ever appended, so handles stay valid as the tree grows. Each
 * insertion records the link both ways, in the item's parent and in the parent's child list, and
 * the walking queries follow those links.
 */
#include "CTreeCtrl.h"

#include <algorithm>

// Creates the hidden parent at index 0, so the first inserted item gets handle 1.
CTreeCtrl::CTreeCtrl() : m_items(1) {}

HTREEITEM CTreeCtrl::InsertItem(unsigned int mask, const char* text, int /*image*/, int /*selectedImage*/,
                                unsigned int /*state*/, unsigned int /*stateMask*/, std::uint32_t lParam,
                                HTREEITEM parent, HTREEITEM insertAfter)
{
    if (Find(parent) == nullptr || insertAfter != TVI_LAST) {
        return TVI_NULL;
    }
    const std::size_t parentIndex = IndexOf(parent);
    Item item;
    item.parent = parentIndex;
    if ((mask & TVIF_TEXT) != 0) {
        item.text += text;
    }
    if ((mask & TVIF_PARAM) != 0) {
        item.data = lParam;
    }
    m_items.push_back(std::move(item));
    const std::size_t index = m_items.size() - 1;
    // The parent is reached by index again because push_back may have moved every item, leaving
    // earlier pointers dangling.
    m_items[parentIndex].children.push_back(index);
    return HandleOf(index);
}

HTREEITEM CTreeCtrl::GetRootItem() const { return GetChildItem(TVI_ROOT); }

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    const Item* found = Find(item);
    if (found == nullptr || found->children.empty()) {
        return TVI_NULL;
    }
    return HandleOf(found->children.front());
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    const Item* found = Find(item);
    // The hidden parent appears in no child list, so the search below would miss it and step past
    // the end.
    if (found == nullptr || found == &m_items.front()) {
        return TVI_NULL;
    }
    const std::vector<std::size_t>& siblings = m_items[found->parent].children;
    auto next = std::find(siblings.begin(), siblings.end(), IndexOf(item)) + 1;
    return next == siblings.end() ? TVI_NULL : HandleOf(*next);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    const Item* found = Find(item);
    // A top-level item reports no parent, which keeps the hidden one from showing.
    if (found == nullptr || found->parent == 0) {
        return TVI_NULL;
    }
    return HandleOf(found->parent);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    const Item* found = Find(item);
    return found == nullptr ? CString() : found->text;
}

std::uint32_t CTreeCtrl::GetItemData(HTREEITEM item) const
{
    const Item* found = Find(item);
    return found == nullptr ? 0 : found->data;
}

unsigned int CTreeCtrl::GetCount() const { return static_cast<unsigned int>(m_items.size() - 1); }

// The pointer holds only until the next insertion.
const CTreeCtrl::Item* CTreeCtrl::Find(HTREEITEM item) const
{
    const std::size_t index = IndexOf(item);
    return index < m_items.size() ? &m_items[index] : nullptr;
}

std::size_t CTreeCtrl::IndexOf(HTREEITEM item)
{
    // The null handle is 0 and so reaches the hidden parent without a case of its own.
    return item == TVI_ROOT ? 0 : static_cast<std::size_t>(item);
}

HTREEITEM CTreeCtrl::HandleOf(std::size_t index) { return static_cast<HTREEITEM>(index); }
