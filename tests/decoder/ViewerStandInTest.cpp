// The viewer's tree control and text stand-ins: what a decoder's calls leave in them.
#include <gtest/gtest.h>

#include "CString.h"
#include "CTreeCtrl.h"

namespace {

// Builds small trees and one byte string, then reads them back through the same query calls. Each
// tree test starts from an empty control and keeps the handles that insertion returns, since
// siblings, children, text and data are looked up by handle. A parent has to be inserted before
// its children, and TVI_NULL serves both as the answer of a refused insertion and as the end of a
// sibling or child chain.
HTREEITEM AddLast(CTreeCtrl& tree, const char* text, std::uint32_t data, HTREEITEM parent)
{
    return tree.InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, data, parent, TVI_LAST);
}

TEST(ViewerTreeCtrl, ItemsKeepInsertionOrderUnderTheirParent)
{
    CTreeCtrl tree;
    const HTREEITEM first = AddLast(tree, "first", 1, TVI_ROOT);
    // A parent of TVI_NULL means the top level just as TVI_ROOT does, so this item becomes the
    // next sibling of the first.
    const HTREEITEM second = AddLast(tree, "second", 2, TVI_NULL);
    const HTREEITEM childA = AddLast(tree, "a", 3, first);
    const HTREEITEM childB = AddLast(tree, "b", 4, first);

    EXPECT_EQ(tree.GetCount(), 4u);
    EXPECT_EQ(tree.GetRootItem(), first);
    EXPECT_EQ(tree.GetNextSiblingItem(first), second);
    EXPECT_EQ(tree.GetNextSiblingItem(second), TVI_NULL);
    EXPECT_EQ(tree.GetChildItem(first), childA);
    EXPECT_EQ(tree.GetNextSiblingItem(childA), childB);
    EXPECT_EQ(tree.GetNextSiblingItem(childB), TVI_NULL);
    EXPECT_EQ(tree.GetChildItem(second), TVI_NULL);
    EXPECT_EQ(tree.GetParentItem(childB), first);
    EXPECT_EQ(tree.GetParentItem(first), TVI_NULL);
    EXPECT_STREQ(tree.GetItemText(childB).GetString(), "b");
    EXPECT_EQ(tree.GetItemData(childB), 4u);
}

TEST(ViewerTreeCtrl, MaskSelectsWhatTheItemKeeps)
{
    struct Case {
        unsigned int mask;
        const char* text;
        std::uint32_t data;
    };
    // The same label and data are passed for every mask; a part whose flag is missing reads back
    // as empty text or 0.
    const Case cases[] = {
        {TVIF_TEXT | TVIF_PARAM, "label", 0xDEADBEEF},
        {TVIF_TEXT, "label", 0},
        {TVIF_PARAM, "", 0xDEADBEEF},
        {0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        CTreeCtrl tree;
        const HTREEITEM item = tree.InsertItem(c.mask, "label", 1, 2, 3, 4, 0xDEADBEEF, TVI_ROOT, TVI_LAST);
        EXPECT_STREQ(tree.GetItemText(item).GetString(), c.text);
        EXPECT_EQ(tree.GetItemData(item), c.data);
    }
}

TEST(ViewerTreeCtrl, RefusedInsertionsReturnNullAndAddNothing)
{
    CTreeCtrl tree;
    const HTREEITEM item = AddLast(tree, "item", 0, TVI_ROOT);
    // With one item in the tree, 2 names no item. The last two rows have a valid parent but an
    // unusable insertAfter.
    const struct {
        HTREEITEM parent;
        HTREEITEM insertAfter;
    } cases[] = {
        {static_cast<HTREEITEM>(2), TVI_LAST},
        {TVI_LAST, TVI_LAST},
        {TVI_ROOT, item},
        {TVI_ROOT, TVI_ROOT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tree.InsertItem(TVIF_TEXT, "x", 0, 0, 0, 0, 0, c.parent, c.insertAfter), TVI_NULL);
    }
    EXPECT_EQ(tree.GetCount(), 1u);
}

TEST(ViewerTreeCtrl, QueriesOnUnknownItemsGiveNullEmptyAndZero)
{
    CTreeCtrl tree;
    AddLast(tree, "item", 7, TVI_ROOT);
    for (HTREEITEM unknown : {static_cast<HTREEITEM>(2), TVI_LAST}) {
        EXPECT_EQ(tree.GetChildItem(unknown), TVI_NULL);
        EXPECT_EQ(tree.GetNextSiblingItem(unknown), TVI_NULL);
        EXPECT_EQ(tree.GetParentItem(unknown), TVI_NULL);
        EXPECT_TRUE(tree.GetItemText(unknown).IsEmpty());
        EXPECT_EQ(tree.GetItemData(unknown), 0u);
    }
}

TEST(ViewerString, AppendsBytesAndIgnoresNull)
{
    CString text("ab");
    text += "\xC7\xEB";
    text += nullptr;
    text += "";

    EXPECT_STREQ(text.GetString(), "ab\xC7\xEB");
    // Length counts bytes, not characters: two ASCII bytes plus one two-byte GBK character make 4.
    EXPECT_EQ(text.GetLength(), 4);
    EXPECT_TRUE(CString(nullptr).IsEmpty());
}

}  // namespace
