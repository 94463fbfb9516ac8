// The relation links of one scriptable, a part of CScriptable.
//
// Each link is kept at both ends, under (direction, relation id) as each end sees it, in the order the
// links were made; each end's entry knows its place in the other end's list, so a link is removed in
// constant time once found, and it is looked for from the end with fewer links of that kind. An object
// has links of a few kinds only: they lie in one block of the property pool, in the order of their
// relations' small codes (RelationCodes), behind one pointer of the object's, a kind taking a cell of 8 B
// per link up to three links (a device's children and its interfaces are a few each), the other end kept
// by its number among the linked objects (LinkSlots). A kind that has had more keeps them in one pool block of
// their own with their counts (8 B a link), where a removal leaves a hole and the block is compacted once
// half of it is holes, so removing every link of a kind still costs in proportion to them.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/LinkSlots.h>
#include <framework/RelationCodes.h>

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

    // The kind itself and its first link, in one cell of 8 B; the kind's other links held in place
    // follow it in cells of their own, or the block of its links apart does.
    class List {
    public:
        // A link as a list keeps it: the other end by its number.
        struct Held {
            LinkSlots::Slot other;
            std::uint32_t peer;
        };
        // The links of a kind that has had more than fit in place, in the order made, holes among them:
        // one block, these counts followed by room for capacity links, grown by doubling.
        struct Many {
            std::uint32_t size = 0;
            std::uint32_t capacity = 0;
            std::uint32_t holes = 0;
            // No link before this place: the holes a removal from the front leaves are not walked again.
            std::uint32_t first = 0;

            Held* Links() { return reinterpret_cast<Held*>(this + 1); }
            const Held* Links() const { return reinterpret_cast<const Held*>(this + 1); }
            // A block of room for capacity links holding the links of from (none when null), which is freed.
            static Many* Grown(Many* from, std::uint32_t capacity);
            static void Free(Many* many);
        };
        static constexpr std::uint32_t IN_PLACE = 3;

        Key GetKey() const {
            return {Kind() >> kCodeBits, RelationCodes::IdOf(static_cast<RelationCodes::Code>(Kind()))};
        }
        // Keys in order, the direction first: one comparison of these.
        static std::uint64_t Order(Key key) { return std::uint64_t{key.first} << 32 | key.second; }
        // Places run from FirstPlace to PlaceCount, holes (a null other) among them.
        std::uint32_t FirstPlace() const { return Several() ? GetMany()->first : 0; }
        std::uint32_t PlaceCount() const { return Several() ? GetMany()->size : 1 + Followers(); }
        Link At(std::uint32_t place) const {
            const Held held = HeldAt(place);
            return Link{LinkSlots::At(held.other), held.peer};
        }
        Held HeldAt(std::uint32_t place) const {
            if (Several()) return GetMany()->Links()[place];
            const List& cell = this[place];
            return Held{cell.m_other, cell.m_word & kPeerMask};
        }
        void SetPeer(std::uint32_t place, std::uint32_t peer);
        std::size_t Size() const { return Several() ? GetMany()->size - GetMany()->holes : 1 + Followers(); }
        // The cells the kind takes in the block of kinds.
        std::uint32_t Cells() const { return Several() ? 2 : 1 + Followers(); }
        // The place the next link of list (null when the kind is new) is given.
        static std::uint32_t NextPlace(const List* list);
        // Null while the kind's links are held in place.
        Many* GetMany() const {
            if (!Several()) return nullptr;
            return reinterpret_cast<Many*>(std::uintptr_t{this[1].m_other} << 32 | m_other);
        }

    private:
        friend class ObjectLinks;

        // m_word, from the top: the kind (the direction, then the relation's code), how many links held in
        // place follow the first (or kApart when the links are in a block of their own, whose pointer the
        // m_other of this cell and the next hold), and the link's place in the other end's list. The cells
        // that follow carry the kind too, so that a walk to a kind passes them as kinds before the one
        // looked for: kinds lie in the order of their words' tops.
        static constexpr unsigned kCodeBits = 8;
        static constexpr unsigned kKindShift = 23;
        static constexpr unsigned kStateShift = 21;
        static constexpr std::uint32_t kState = std::uint32_t{3} << kStateShift;
        static constexpr std::uint32_t kApart = 3;
        static constexpr std::uint32_t kPeerMask = (std::uint32_t{1} << kStateShift) - 1;
        static_assert(IN_PLACE - 1 < kApart && IN_PLACE >= 2);
        static_assert(RelationCodes::CAPACITY == std::size_t{1} << kCodeBits && kKindShift + kCodeBits + 1 == 32);
        static_assert(sizeof(Many*) == 2 * sizeof(LinkSlots::Slot));

        // The cell of a link under kind (KindOf), the kind's first or one that follows it.
        List(std::uint32_t kind, const Held& held) : m_other(held.other), m_word(kind << kKindShift | held.peer) {}
        // The direction and the relation's code.
        static std::uint32_t KindOf(std::uint32_t direction, RelationCodes::Code code) {
            return direction << kCodeBits | code;
        }
        std::uint32_t Kind() const { return m_word >> kKindShift; }
        std::uint32_t State() const { return (m_word & kState) >> kStateShift; }
        bool Several() const { return State() == kApart; }
        std::uint32_t Followers() const { return Several() ? 0 : State(); }
        void SetState(std::uint32_t state) { m_word = (m_word & ~kState) | state << kStateShift; }
        // Its pointer split over the m_other of this cell and the next, whose word keeps the kind alone.
        void SetMany(Many* many) {
            const auto bits = reinterpret_cast<std::uintptr_t>(many);
            m_other = static_cast<LinkSlots::Slot>(bits);
            this[1] = List(Kind(), Held{static_cast<LinkSlots::Slot>(bits >> 32), 0});
        }
        // Writes held at place of a kind held in place.
        void Put(std::uint32_t place, const Held& held);
        // The links held in place moved to a block of their own with held after them, its pointer in this
        // cell and the next; the other followers' cells are left to the caller to remove.
        void MoveApart(const Held& held);
        // Appends held to a kind whose links are apart.
        void AppendApart(const Held& held);

        LinkSlots::Slot m_other;
        std::uint32_t m_word;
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
    // The block of an object's kinds: the object's number and these counts, followed by room for
    // capacity cells.
    struct alignas(List*) Kinds {
        // The object's number while it has links.
        LinkSlots::Slot self;
        std::uint16_t size;
        std::uint16_t capacity;

        List* begin() { return reinterpret_cast<List*>(this + 1); }
        List* end() { return begin() + size; }
        const List* begin() const { return reinterpret_cast<const List*>(this + 1); }
        const List* end() const { return begin() + size; }
        // A block of room for capacity cells holding the cells of from (none when null), which is freed.
        static Kinds* Grown(Kinds* from, std::uint16_t capacity);
        static void Free(Kinds* kinds);
    };

    // The place in la of the link to bObject, looked for in the shorter of la and lb (the lists of the
    // two ends under one relation); nothing when the two are not linked.
    static std::optional<std::uint32_t> Locate(const List& la, const CScriptable& aObject, const List& lb,
                                               const CScriptable& bObject);
    // The number of an object that has links.
    static LinkSlots::Slot SlotOf(const CScriptable& object);
    // The other end's list of held, held in this object's list under key.
    static List& PeerListOf(const List::Held& held, Key key);

    // Gives the object a number and a block of kinds when it has none.
    void Open(CScriptable& self);
    // Frees the block of kinds and the object's number once no kind is left.
    void CloseIfEmpty();
    // The first cell of a kind not below kind (List::KindOf); end() when there is none.
    List* Position(std::uint32_t kind) const;
    // The list under key; null when there is none.
    List* FindList(Key key) const;
    // The kind first in key order; the object has links.
    const List& FirstKind() const;
    // Appends held to list, the one under key, or makes the kind with it when list is null.
    void Add(List* list, Key key, RelationCodes::Code code, const List::Held& held);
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
