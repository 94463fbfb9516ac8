// The relation links of one scriptable, a part of CScriptable.
//
// Each link is kept at both ends, under (direction, relation id) as each end sees it, in the order the
// links were made; each end's entry knows its place in the other end's list, so a link is removed in
// constant time once found, and it is looked for from the end with fewer links of that kind. An object
// has links of a few kinds only: their lists are kept in a flat map rather than a tree node each, and
// each list is one vector (16 B a link, no node): a removal leaves a hole, and the list is compacted
// once half of it is holes, so removing every link of a kind still costs in proportion to them.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/FlatMap.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zel::framework {

class CScriptable;

class ObjectLinks {
public:
    struct Link {
        // Null in a hole that a removal left, until the list is compacted.
        CScriptable* other;
        // The place of this link in the other end's list.
        std::uint32_t peer;
    };
    // The links of one kind, holes among them.
    struct List {
        std::vector<Link> links;
        std::uint32_t holes = 0;
        // No link before this place: the holes a removal from the front leaves are not walked again.
        std::uint32_t first = 0;

        std::size_t Size() const { return links.size() - holes; }
    };
    // (direction, relation id) as seen from the object that holds the list.
    using Key = std::pair<std::uint32_t, RelationId>;

    static Key Reverse(Key key) { return {1 - key.first, key.second}; }

    // Null when there is no link under key.
    const List* Find(Key key) const;
    // The kinds of link the object has, in key order.
    std::vector<Key> Keys() const;
    bool Contains(const CScriptable& self, Key key, const ObjectLinks& otherLinks, const CScriptable& other) const;
    // One (key, other end) of this object's links, the oldest of its first kind; nothing when unlinked.
    std::optional<std::pair<Key, CScriptable*>> GetFirst() const;

    static void Connect(ObjectLinks& a, CScriptable& aObject, Key key, ObjectLinks& b, CScriptable& bObject);
    // Removes the link between a and b under key (as a sees it); false when there is none.
    static bool Disconnect(ObjectLinks& a, const CScriptable& aObject, Key key, ObjectLinks& b,
                           const CScriptable& bObject);

private:
    // The place in la of the link to bObject, looked for in the shorter of la and lb (the lists of the
    // two ends under one relation); nothing when the two are not linked.
    static std::optional<std::uint32_t> Locate(const List& la, const CScriptable& aObject, const List& lb,
                                               const CScriptable& bObject);
    // The other end's entry of link, held in this object's list under key.
    static Link& PeerOf(const Link& link, Key key);

    // The list under key; null when there is none.
    List* FindList(Key key);
    // Leaves a hole at place in the list under key, and drops or compacts the list when due.
    void Punch(Key key, std::uint32_t place);
    static void Compact(List& list, Key key);

    FlatMap<Key, List> m_lists;
};

}  // namespace zel::framework
