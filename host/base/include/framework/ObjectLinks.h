// The relation links of one scriptable, a part of CScriptable.
//
// Each link is kept at both ends, under (direction, relation id) as each end sees it, in the order the
// links were made; each end's entry knows its place in the other end's list, so a link is removed in
// constant time once found, and it is looked for from the end with fewer links of that kind. An object
// has links of a few kinds only: they lie in one block of the property pool, in key order, behind one
// pointer of the object's, a kind taking a cell of 16 B per link up to four links (a device's children
// and its interfaces are a few each). A kind that has had more keeps them in one pool block of their
// own with their counts (16 B a link), where a removal leaves a hole and the block is compacted once
// half of it is holes, so removing every link of a kind still costs in proportion to them.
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

    // The kind itself and its first link, in one cell of 16 B; the kind's other links held in place
    // follow it in cells of their own.
    class List {
    public:
        // The links of a kind that has had more than fit in place, in the order made, holes among them:
        // one block, these counts followed by room for capacity links, grown by doubling.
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
        static constexpr std::uint32_t IN_PLACE = 4;

        // A kind with its one link, or the cell of a link held in place after the kind's first.
        List(Key key, const Link& link);

        Key GetKey() const {
            return {static_cast<std::uint32_t>(m_word >> kDirectionShift), static_cast<RelationId>(m_word >> kIdShift)};
        }
        // Kinds in key order, the direction first: one comparison of these.
        std::uint64_t Order() const { return m_word >> kIdShift; }
        static std::uint64_t Order(Key key) { return std::uint64_t{key.first} << 32 | key.second; }
        // Places run from FirstPlace to PlaceCount, holes (a null other) among them.
        std::uint32_t FirstPlace() const { return Several() ? m_many->first : 0; }
        std::uint32_t PlaceCount() const { return Several() ? m_many->size : 1 + Followers(); }
        Link At(std::uint32_t place) const {
            if (Several()) return m_many->Links()[place];
            const List& cell = this[place];
            return Link{cell.m_only, static_cast<std::uint32_t>(cell.m_word & kPeerMask)};
        }
        void SetPeer(std::uint32_t place, std::uint32_t peer);
        std::size_t Size() const { return Several() ? m_many->size - m_many->holes : 1 + Followers(); }
        // The cells the kind takes in the block of kinds: links apart have no followers.
        std::uint32_t Cells() const { return 1 + Followers(); }
        // The place the next link of list (null when the kind is new) is given.
        static std::uint32_t NextPlace(const List* list);
        // Null while the kind's links are held in place.
        Many* GetMany() { return Several() ? m_many : nullptr; }

    private:
        friend class ObjectLinks;

        // m_word, from the top: the direction, the relation id, whether the kind's links are apart, how
        // many links held in place follow the first, and the first link's place in the other end's list.
        // A follower's word is that of a kind of one link, its own: a walk to a kind passes it as a kind
        // before the one looked for.
        static constexpr unsigned kDirectionShift = 63;
        static constexpr unsigned kIdShift = 31;
        static constexpr std::uint64_t kSeveral = std::uint64_t{1} << 30;
        static constexpr unsigned kFollowersShift = 28;
        static constexpr std::uint64_t kFollowers = std::uint64_t{3} << kFollowersShift;
        static constexpr std::uint64_t kPeerMask = (std::uint64_t{1} << kFollowersShift) - 1;
        static_assert(IN_PLACE - 1 <= kFollowers >> kFollowersShift);

        List(std::uint64_t word, CScriptable* only) : m_word(word), m_only(only) {}
        bool Several() const { return (m_word & kSeveral) != 0; }
        std::uint32_t Followers() const { return static_cast<std::uint32_t>((m_word & kFollowers) >> kFollowersShift); }
        void SetFollowers(std::uint32_t followers) {
            m_word = (m_word & ~kFollowers) | std::uint64_t{followers} << kFollowersShift;
        }
        // Writes link at place of a kind held in place.
        void Put(std::uint32_t place, const Link& link);
        // The links held in place moved to a block of their own with link after them; the followers'
        // cells are left to the caller to remove.
        void MoveApart(const Link& link);
        // Appends link to a kind whose links are apart.
        void AppendApart(const Link& link);

        std::uint64_t m_word;
        // The first link's other end while the links are held in place, then their block.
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
    // The block of an object's kinds: these counts followed by room for capacity cells.
    struct alignas(List) Kinds {
        std::uint32_t size;
        std::uint32_t capacity;

        List* begin() { return reinterpret_cast<List*>(this + 1); }
        List* end() { return begin() + size; }
        const List* begin() const { return reinterpret_cast<const List*>(this + 1); }
        const List* end() const { return begin() + size; }
        // A block of room for capacity cells holding the cells of from (none when null), which is freed.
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
    // Puts cell at index of the block of kinds, which grows when full.
    void InsertCell(std::size_t index, const List& cell);
    // Removes count cells from index; the block goes with the last.
    void EraseCells(std::size_t index, std::size_t count);
    std::size_t IndexOf(const List* cell) const { return static_cast<std::size_t>(cell - m_kinds->begin()); }
    // Leaves a hole at place in the list under key, or closes it up when the links are in place, and
    // drops or compacts the list when due.
    void Punch(Key key, std::uint32_t place);
    // Removes place from list, the one under key, its links held in place: those after it move up.
    void CloseUp(List& list, Key key, std::uint32_t place);
    static void Compact(List::Many& many, Key key);

    // Null while the object has no link.
    Kinds* m_kinds = nullptr;
};

}  // namespace zel::framework
