// The relation links of one scriptable, a part of CScriptable.
//
// Each link is kept at both ends, under (direction, relation id) as each end sees it, in the order the
// links were made; each end's entry knows its place in the other end's list, so a link is removed in
// constant time once found, and it is looked for from the end with fewer links of that kind. An object
// has links of a few kinds only: their lists are kept in a flat map rather than a tree node each. Most
// kinds have one link, held in place; a kind that has had several keeps them in one block with their
// counts (16 B a link, no node), where a removal leaves a hole and the block is compacted once half of
// it is holes, so removing every link of a kind still costs in proportion to them.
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
    // The links of one kind; 16 B, so that a kind's entry in the object's map is 24 B.
    class List {
    public:
        // The links of a kind that has had several, in the order made, holes among them: one block,
        // these counts followed by room for capacity links, grown by doubling.
        struct alignas(Link) Many {
            std::uint32_t size = 0;
            std::uint32_t capacity = 0;
            std::uint32_t holes = 0;
            // No link before this place: the holes a removal from the front leaves are not walked again.
            std::uint32_t first = 0;

            Link* Links() { return reinterpret_cast<Link*>(this + 1); }
            const Link* Links() const { return reinterpret_cast<const Link*>(this + 1); }
            // A block of room for capacity links holding the links of from (none when null), which is freed.
            static Many* Grown(Many* from, std::uint32_t capacity);
            static void Free(Many* many);
        };

        // Moved in line: the object's map moves its entries whenever a kind comes or goes.
        List() = default;
        List(List&& other) noexcept { Take(other); }
        List& operator=(List&& other) noexcept {
            if (this != &other) {
                Release();
                Take(other);
            }
            return *this;
        }
        ~List() { Release(); }

        // Places run from FirstPlace to PlaceCount, holes (a null other) among them.
        std::uint32_t FirstPlace() const { return m_several ? m_many->first : 0; }
        std::uint32_t PlaceCount() const { return m_several ? m_many->size : 1; }
        Link At(std::uint32_t place) const { return m_several ? m_many->Links()[place] : Link{m_only, m_peer}; }
        void SetPeer(std::uint32_t place, std::uint32_t peer) {
            (m_several ? m_many->Links()[place].peer : m_peer) = peer;
        }
        std::size_t Size() const { return m_several ? m_many->size - m_many->holes : 1; }
        // The place link is given.
        std::uint32_t Append(const Link& link);
        // Null while the kind has had one link only.
        Many* Several() { return m_several ? m_many : nullptr; }

    private:
        // What other held is this list's now; other is left with no link.
        void Take(List& other) {
            if (other.m_several)
                m_many = other.m_many;
            else
                m_only = other.m_only;
            m_peer = other.m_peer;
            m_several = std::exchange(other.m_several, false);
            other.m_only = nullptr;
        }
        void Release() {
            if (m_several) Many::Free(m_many);
            m_several = false;
        }

        // The one link's other end until the kind has had several, then their vector.
        union {
            CScriptable* m_only = nullptr;
            Many* m_many;
        };
        // The one link's place in the other end's list; unused once the kind has had several.
        std::uint32_t m_peer = 0;
        bool m_several = false;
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

    // a and b are the links of two objects.
    static void Connect(ObjectLinks& a, CScriptable& aObject, Key key, ObjectLinks& b, CScriptable& bObject);
    // Removes the link between a and b under key (as a sees it); false when there is none.
    static bool Disconnect(ObjectLinks& a, const CScriptable& aObject, Key key, ObjectLinks& b,
                           const CScriptable& bObject);

private:
    // The place in la of the link to bObject, looked for in the shorter of la and lb (the lists of the
    // two ends under one relation); nothing when the two are not linked.
    static std::optional<std::uint32_t> Locate(const List& la, const CScriptable& aObject, const List& lb,
                                               const CScriptable& bObject);
    // The other end's list of link, held in this object's list under key.
    static List& PeerListOf(const Link& link, Key key);

    // The list under key; null when there is none.
    List* FindList(Key key);
    // The list under key, made empty when there is none.
    List& ListToAppendTo(Key key);
    // Leaves a hole at place in the list under key, and drops or compacts the list when due.
    void Punch(Key key, std::uint32_t place);
    static void Compact(List::Many& many, Key key);

    FlatMap<Key, List> m_lists;
};

}  // namespace zel::framework
