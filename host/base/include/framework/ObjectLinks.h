// The relation links of one scriptable, a part of CScriptable.
//
// Each link is kept at both ends, under (direction, relation id) as each end sees it, in the order the
// links were made; each end's entry knows its place in the other end's list, so a link is removed in
// constant time once found, and it is looked for from the end with fewer links of that kind. An object
// has links of a few kinds only: their entries (16 B each) lie in one block of the property pool, in key
// order, behind one pointer of the object's. Most kinds have one link, held in the kind's entry; a kind
// that has had several keeps them in one pool block with their counts (16 B a link), where a removal
// leaves a hole and the block is compacted once half of it is holes, so removing every link of a kind
// still costs in proportion to them.
#pragma once

#include <framework/BaseTypes.h>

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
    // (direction, relation id) as seen from the object that holds the list.
    using Key = std::pair<std::uint32_t, RelationId>;

    // The links of one kind, and the kind itself: 16 B.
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

        // A kind with its one link.
        List(Key key, const Link& link);

        Key GetKey() const {
            return {static_cast<std::uint32_t>(m_word >> kDirectionShift), static_cast<RelationId>(m_word >> kIdShift)};
        }
        // Kinds in key order, the direction first: one comparison of these.
        std::uint64_t Order() const { return m_word >> kIdShift; }
        static std::uint64_t Order(Key key) { return std::uint64_t{key.first} << 32 | key.second; }
        // Places run from FirstPlace to PlaceCount, holes (a null other) among them.
        std::uint32_t FirstPlace() const { return Several() ? m_many->first : 0; }
        std::uint32_t PlaceCount() const { return Several() ? m_many->size : 1; }
        Link At(std::uint32_t place) const {
            return Several() ? m_many->Links()[place] : Link{m_only, static_cast<std::uint32_t>(m_word & kPeerMask)};
        }
        void SetPeer(std::uint32_t place, std::uint32_t peer);
        std::size_t Size() const { return Several() ? m_many->size - m_many->holes : 1; }
        void Append(const Link& link);
        // The place the next link of list (null when the kind is new) is given.
        static std::uint32_t NextPlace(const List* list);
        // Null while the kind has had one link only.
        Many* GetMany() { return Several() ? m_many : nullptr; }

    private:
        // m_word, from the top: the direction, the relation id, whether the kind has had several, and the
        // one link's place in the other end's list.
        static constexpr unsigned kDirectionShift = 63;
        static constexpr unsigned kIdShift = 31;
        static constexpr std::uint64_t kSeveral = std::uint64_t{1} << 30;
        static constexpr std::uint64_t kPeerMask = kSeveral - 1;

        bool Several() const { return (m_word & kSeveral) != 0; }

        std::uint64_t m_word;
        // The one link's other end until the kind has had several, then their block.
        union {
            CScriptable* m_only;
            Many* m_many;
        };
    };

    ObjectLinks() = default;
    ObjectLinks(const ObjectLinks&) = delete;
    ObjectLinks& operator=(const ObjectLinks&) = delete;
    ~ObjectLinks();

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
    // The block of an object's kinds: these counts followed by room for capacity kinds.
    struct alignas(List) Kinds {
        std::uint32_t size;
        std::uint32_t capacity;

        List* begin() { return reinterpret_cast<List*>(this + 1); }
        List* end() { return begin() + size; }
        const List* begin() const { return reinterpret_cast<const List*>(this + 1); }
        const List* end() const { return begin() + size; }
        // A block of room for capacity kinds holding the kinds of from (none when null), which is freed.
        static Kinds* Grown(Kinds* from, std::uint32_t capacity);
        static void Free(Kinds* kinds);
    };

    // The place in la of the link to bObject, looked for in the shorter of la and lb (the lists of the
    // two ends under one relation); nothing when the two are not linked.
    static std::optional<std::uint32_t> Locate(const List& la, const CScriptable& aObject, const List& lb,
                                               const CScriptable& bObject);
    // The other end's list of link, held in this object's list under key.
    static List& PeerListOf(const Link& link, Key key);

    // The first kind not below key; end() when there is none.
    List* Position(Key key) const;
    // The list under key; null when there is none.
    List* FindList(Key key) const;
    // Appends link to list, the one under key, or makes the kind with it when list is null.
    void Add(List* list, Key key, const Link& link);
    // Leaves a hole at place in the list under key, and drops or compacts the list when due.
    void Punch(Key key, std::uint32_t place);
    static void Compact(List::Many& many, Key key);

    // Null while the object has no link.
    Kinds* m_kinds = nullptr;
};

}  // namespace zel::framework
