#include <framework/ObjectLinks.h>

#include <framework/CScriptable.h>
#include <framework/CZelRunTimeError.h>
#include <framework/PropertyPool.h>

#include <algorithm>
#include <new>

namespace zel::framework {
namespace {

constexpr std::uint32_t kFirstCells = 3;
// Links moved apart from their kind's cells make room for as many again.
constexpr std::uint32_t kFirstApart = 2 * ObjectLinks::List::IN_PLACE;

template <typename Block, typename Item>
Block* NewBlock(std::uint32_t capacity) {
    return new (PropertyPool::Instance().Allocate(sizeof(Block) + capacity * sizeof(Item))) Block;
}

template <typename Block, typename Item>
void FreeBlock(Block* block) {
    if (block) PropertyPool::Instance().Free(block, sizeof(Block) + block->capacity * sizeof(Item));
}

}  // namespace

static_assert(sizeof(ObjectLinks::List) == 16, "a cell of the kinds grew past 16 B");

ObjectLinks::List::List(Key key, const Link& link) : List(Order(key) << kIdShift | link.peer, link.other) {}

void ObjectLinks::List::SetPeer(std::uint32_t place, std::uint32_t peer) {
    if (Several()) {
        m_many->Links()[place].peer = peer;
        return;
    }
    List& cell = this[place];
    cell.m_word = (cell.m_word & ~kPeerMask) | peer;
}

void ObjectLinks::List::Put(std::uint32_t place, const Link& link) {
    this[place].m_only = link.other;
    SetPeer(place, link.peer);
}

ObjectLinks::List::Many* ObjectLinks::List::Many::Grown(Many* from, std::uint32_t capacity) {
    Many* grown = NewBlock<Many, Link>(capacity);
    grown->capacity = capacity;
    if (from) {
        grown->size = from->size;
        grown->holes = from->holes;
        grown->first = from->first;
        std::copy(from->Links(), from->Links() + from->size, grown->Links());
        Free(from);
    }
    return grown;
}

void ObjectLinks::List::Many::Free(Many* many) { FreeBlock<Many, Link>(many); }

void ObjectLinks::List::MoveApart(const Link& link) {
    Many* many = Many::Grown(nullptr, kFirstApart);
    for (std::uint32_t place = 0; place < PlaceCount(); ++place) many->Links()[many->size++] = At(place);
    m_many = many;
    SetFollowers(0);
    m_word |= kSeveral;
    AppendApart(link);
}

void ObjectLinks::List::AppendApart(const Link& link) {
    if (m_many->size == m_many->capacity) m_many = Many::Grown(m_many, m_many->capacity * 2);
    m_many->Links()[m_many->size++] = link;
}

std::uint32_t ObjectLinks::List::NextPlace(const List* list) {
    const std::uint32_t place = list ? list->PlaceCount() : 0;
    // A place is kept in the bits a kind's one link leaves for it.
    if (place > kPeerMask)
        throw CZelRunTimeError("An object cannot hold more than " + std::to_string(kPeerMask + 1) +
                               " links of one kind");
    return place;
}

ObjectLinks::Kinds* ObjectLinks::Kinds::Grown(Kinds* from, std::uint32_t capacity) {
    Kinds* grown = NewBlock<Kinds, List>(capacity);
    grown->capacity = capacity;
    grown->size = 0;
    if (from) {
        grown->size = from->size;
        std::copy(from->begin(), from->end(), grown->begin());
        Free(from);
    }
    return grown;
}

void ObjectLinks::Kinds::Free(Kinds* kinds) { FreeBlock<Kinds, List>(kinds); }

ObjectLinks::~ObjectLinks() {
    if (!m_kinds) return;
    for (List* list = m_kinds->begin(); list != m_kinds->end(); list += list->Cells())
        List::Many::Free(list->GetMany());
    Kinds::Free(m_kinds);
}

ObjectLinks::List* ObjectLinks::Position(Key key) const {
    // An object has links of a few kinds: a walk costs less than a binary search.
    const std::uint64_t wanted = List::Order(key);
    List* at = m_kinds->begin();
    while (at != m_kinds->end() && at->Order() < wanted) ++at;
    return at;
}

ObjectLinks::List* ObjectLinks::FindList(Key key) const {
    if (!m_kinds) return nullptr;
    List* at = Position(key);
    return at != m_kinds->end() && at->Order() == List::Order(key) ? at : nullptr;
}

const ObjectLinks::List* ObjectLinks::Find(Key key) const { return FindList(key); }

bool ObjectLinks::Contains(const CScriptable& self, Key key, const ObjectLinks& otherLinks,
                           const CScriptable& other) const {
    const List* mine = Find(key);
    const List* theirs = otherLinks.Find(Reverse(key));
    return mine && theirs && Locate(*mine, self, *theirs, other).has_value();
}

std::vector<ObjectLinks::Key> ObjectLinks::Keys() const {
    std::vector<Key> keys;
    if (m_kinds)
        for (const List* list = m_kinds->begin(); list != m_kinds->end(); list += list->Cells())
            keys.push_back(list->GetKey());
    return keys;
}

std::optional<std::pair<ObjectLinks::Key, CScriptable*>> ObjectLinks::GetFirst() const {
    if (!m_kinds) return std::nullopt;
    // A list is dropped with its last link, and its first place is never a hole.
    const List& list = *m_kinds->begin();
    return std::make_pair(list.GetKey(), list.At(list.FirstPlace()).other);
}

void ObjectLinks::Add(List* list, Key key, const Link& link) {
    if (!list) {
        InsertCell(m_kinds ? IndexOf(Position(key)) : 0, List(key, link));
        return;
    }
    if (list->GetMany()) {
        list->AppendApart(link);
        return;
    }
    const std::uint32_t followers = list->Followers();
    if (followers + 1 == List::IN_PLACE) {
        list->MoveApart(link);
        EraseCells(IndexOf(list) + 1, followers);
        return;
    }
    const std::size_t index = IndexOf(list);
    // The block may move as it grows: the kind is found again by its place. Counted once the cell is
    // there, so that running out of memory leaves the links as they were.
    InsertCell(index + 1 + followers, List(key, link));
    m_kinds->begin()[index].SetFollowers(followers + 1);
}

void ObjectLinks::InsertCell(std::size_t index, const List& cell) {
    // Objects mostly have links of a few kinds (a parent, its interfaces, what they stack on): room for
    // them at the first, then for one more at a time.
    if (!m_kinds)
        m_kinds = Kinds::Grown(nullptr, kFirstCells);
    else if (m_kinds->size == m_kinds->capacity)
        m_kinds = Kinds::Grown(m_kinds, m_kinds->capacity + 1);
    List* at = m_kinds->begin() + index;
    std::copy_backward(at, m_kinds->end(), m_kinds->end() + 1);
    ++m_kinds->size;
    *at = cell;
}

void ObjectLinks::EraseCells(std::size_t index, std::size_t count) {
    List* at = m_kinds->begin() + index;
    std::copy(at + count, m_kinds->end(), at);
    m_kinds->size -= static_cast<std::uint32_t>(count);
    if (m_kinds->size == 0) {
        Kinds::Free(m_kinds);
        m_kinds = nullptr;
    }
}

void ObjectLinks::Connect(ObjectLinks& a, CScriptable& aObject, Key key, ObjectLinks& b, CScriptable& bObject) {
    List* la = a.FindList(key);
    List* lb = b.FindList(Reverse(key));
    // Both places are known before either end changes, so that a refusal leaves both as they were.
    const std::uint32_t inA = List::NextPlace(la);
    const std::uint32_t inB = List::NextPlace(lb);
    // a and b are two objects (no object links to itself): adding to one moves nothing of the other's.
    a.Add(la, key, Link{&bObject, inB});
    b.Add(lb, Reverse(key), Link{&aObject, inA});
}

bool ObjectLinks::Disconnect(ObjectLinks& a, const CScriptable& aObject, Key key, ObjectLinks& b,
                             const CScriptable& bObject) {
    const List* la = a.FindList(key);
    const List* lb = b.FindList(Reverse(key));
    if (!la || !lb) return false;
    const auto inA = Locate(*la, aObject, *lb, bObject);
    if (!inA) return false;
    const std::uint32_t inB = la->At(*inA).peer;
    a.Punch(key, *inA);
    b.Punch(Reverse(key), inB);
    return true;
}

void ObjectLinks::Punch(Key key, std::uint32_t place) {
    List* list = FindList(key);
    if (list->Size() == 1) {
        List::Many::Free(list->GetMany());
        EraseCells(IndexOf(list), 1);
        return;
    }
    if (!list->GetMany()) {
        CloseUp(*list, key, place);
        return;
    }
    List::Many& many = *list->GetMany();
    Link* links = many.Links();
    links[place].other = nullptr;
    ++many.holes;
    while (!links[many.first].other) ++many.first;
    if (many.holes * 2 > many.size) Compact(many, key);
}

void ObjectLinks::CloseUp(List& list, Key key, std::uint32_t place) {
    const std::uint32_t last = list.PlaceCount() - 1;
    for (std::uint32_t to = place; to < last; ++to) {
        const Link moved = list.At(to + 1);
        list.Put(to, moved);
        PeerListOf(moved, key).SetPeer(moved.peer, to);
    }
    list.SetFollowers(last - 1);
    EraseCells(IndexOf(&list) + last, 1);
}

void ObjectLinks::Compact(List::Many& many, Key key) {
    Link* links = many.Links();
    std::uint32_t kept = 0;
    for (std::uint32_t place = 0; place < many.size; ++place) {
        const Link link = links[place];
        if (!link.other) continue;
        PeerListOf(link, key).SetPeer(link.peer, kept);
        links[kept++] = link;
    }
    many.size = kept;
    many.holes = 0;
    many.first = 0;
}

ObjectLinks::List& ObjectLinks::PeerListOf(const Link& link, Key key) {
    return *link.other->m_links.FindList(Reverse(key));
}

std::optional<std::uint32_t> ObjectLinks::Locate(const List& la, const CScriptable& aObject, const List& lb,
                                                  const CScriptable& bObject) {
    const bool fromA = la.Size() <= lb.Size();
    const List& searched = fromA ? la : lb;
    const CScriptable& wanted = fromA ? bObject : aObject;
    for (std::uint32_t place = searched.FirstPlace(); place < searched.PlaceCount(); ++place)
        if (const Link link = searched.At(place); link.other == &wanted) return fromA ? place : link.peer;
    return std::nullopt;
}

}  // namespace zel::framework
