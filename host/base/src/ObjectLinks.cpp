/*
 * Keeps the links between objects, each recorded at both ends. An object's links lie in one block
 * of cells sorted by kind; a kind with more links than fit in cells moves them to a block of its
 * own, a Many. A held link names the other object's slot and its peer, the place of the same link
 * in the other object's list, so the other end is reached without a search. Whatever moves a link
 * must therefore correct the peer at the other end. Connect and Disconnect change both ends
 * together.
 */
#include <framework/ObjectLinks.h>

#include <framework/CScriptable.h>
#include <framework/CZelRunTimeError.h>
#include <framework/PropertyPool.h>

#include <algorithm>
#include <new>
#include <string>

namespace zel::framework {
namespace {

constexpr std::uint16_t kFirstCells = 3;
// Links moved apart from their kind's cells make room for as many again.
constexpr std::uint32_t kFirstApart = 2 * ObjectLinks::List::IN_PLACE;

template <typename Block, typename Item>
Block* NewBlock(std::uint32_t capacity) {
    // The items follow the header in the same allocation. FreeBlock works out the size from
    // capacity, so each caller sets capacity right after this.
    return new (PropertyPool::Instance().Allocate(sizeof(Block) + capacity * sizeof(Item))) Block;
}

template <typename Block, typename Item>
void FreeBlock(Block* block) {
    if (block) PropertyPool::Instance().Free(block, sizeof(Block) + block->capacity * sizeof(Item));
}

}  // namespace

static_assert(sizeof(ObjectLinks::List) == 8, "a cell of the kinds grew past 8 B");
// Every kind of an object, each in its most cells, fits a block's count of cells.
static_assert(2 * RelationCodes::CAPACITY * ObjectLinks::List::IN_PLACE <= UINT16_MAX);

void ObjectLinks::List::SetPeer(std::uint32_t place, std::uint32_t peer) {
    if (Several()) {
        GetMany()->Links()[place].peer = peer;
        return;
    }
    List& cell = this[place];
    // m_word holds more than the peer, so the other bits are kept. NextPlace has made sure that
    // the peer fits the mask.
    cell.m_word = (cell.m_word & ~kPeerMask) | peer;
}

// For links held in cells only, as it counts cells from this one.
void ObjectLinks::List::Put(std::uint32_t place, const Held& held) {
    this[place].m_other = held.other;
    SetPeer(place, held.peer);
}

// Frees the old block, so the caller must put the result in its place at once. Holes are copied
// along: every link keeps its place and no peer needs correcting.
ObjectLinks::List::Many* ObjectLinks::List::Many::Grown(Many* from, std::uint32_t capacity) {
    Many* grown = NewBlock<Many, Held>(capacity);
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

void ObjectLinks::List::Many::Free(Many* many) { FreeBlock<Many, Held>(many); }

void ObjectLinks::List::MoveApart(const Held& held) {
    Many* many = Many::Grown(nullptr, kFirstApart);
    // The links are read before SetState and SetMany change what the cells mean. Each keeps its
    // place, so the peers at the other ends stay right.
    for (std::uint32_t place = 0; place < PlaceCount(); ++place) many->Links()[many->size++] = HeldAt(place);
    SetState(kApart);
    SetMany(many);
    AppendApart(held);
}

void ObjectLinks::List::AppendApart(const Held& held) {
    Many* many = GetMany();
    if (many->size == many->capacity) {
        many = Many::Grown(many, many->capacity * 2);
        SetMany(many);
    }
    many->Links()[many->size++] = held;
}

std::uint32_t ObjectLinks::List::NextPlace(const List* list) {
    // Holes count as places: a new link goes after the last place, not into a hole.
    const std::uint32_t place = list ? list->PlaceCount() : 0;
    // A place is kept in the bits a kind's first link leaves for it.
    if (place > kPeerMask)
        throw CZelRunTimeError("An object cannot hold more than " + std::to_string(kPeerMask + 1) +
                               " links of one kind");
    return place;
}

// A new block has no self yet; Open fills it in.
ObjectLinks::Kinds* ObjectLinks::Kinds::Grown(Kinds* from, std::uint16_t capacity) {
    Kinds* grown = NewBlock<Kinds, List>(capacity);
    grown->capacity = capacity;
    grown->size = 0;
    if (from) {
        grown->self = from->self;
        grown->size = from->size;
        std::copy(from->begin(), from->end(), grown->begin());
        Free(from);
    }
    return grown;
}

void ObjectLinks::Kinds::Free(Kinds* kinds) { FreeBlock<Kinds, List>(kinds); }

ObjectLinks::~ObjectLinks() {
    if (!m_kinds) return;
    // Cells() steps over a whole kind at once. GetMany is null for links held in cells, and
    // FreeBlock ignores null.
    for (List* list = m_kinds->begin(); list != m_kinds->end(); list += list->Cells())
        List::Many::Free(list->GetMany());
    // Set to zero so that CloseIfEmpty gives the slot back and frees the block.
    m_kinds->size = 0;
    CloseIfEmpty();
}

void ObjectLinks::Open(CScriptable& self) {
    if (m_kinds) return;
    Kinds* kinds = Kinds::Grown(nullptr, kFirstCells);
    try {
        kinds->self = LinkSlots::Take(self);
    } catch (...) {
        Kinds::Free(kinds);
        throw;
    }
    // Set only once the block and the slot are both there, so a throw leaves the object without
    // links, as it was.
    m_kinds = kinds;
}

// Outside Connect, an object has a block exactly while it has links; this keeps that true after a
// removal or a failed Connect.
void ObjectLinks::CloseIfEmpty() {
    if (!m_kinds || m_kinds->size != 0) return;
    LinkSlots::Give(m_kinds->self);
    Kinds::Free(m_kinds);
    m_kinds = nullptr;
}

// Returns the first cell of the kind or, if there is none, the place where it belongs. The further
// cells of a kind carry the kind too, so going cell by cell meets them in order.
ObjectLinks::List* ObjectLinks::Position(std::uint32_t kind) const {
    // An object has links of a few kinds: a walk costs less than a binary search.
    List* at = m_kinds->begin();
    while (at != m_kinds->end() && at->Kind() < kind) ++at;
    return at;
}

ObjectLinks::List* ObjectLinks::FindList(Key key) const {
    if (!m_kinds) return nullptr;
    // Known gives no new code: a relation without one has not been linked yet.
    const auto code = RelationCodes::Known(key.second);
    if (!code) return nullptr;
    const std::uint32_t kind = List::KindOf(key.first, *code);
    List* at = Position(kind);
    return at != m_kinds->end() && at->Kind() == kind ? at : nullptr;
}

// Picks the kind that comes first by List::Order, not by its place in the block, so GetFirst
// agrees with the front of Keys.
const ObjectLinks::List& ObjectLinks::FirstKind() const {
    const List* first = m_kinds->begin();
    for (const List* list = first; list != m_kinds->end(); list += list->Cells())
        if (List::Order(list->GetKey()) < List::Order(first->GetKey())) first = list;
    return *first;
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
    // The block is in the order of the relations' codes, given as they were first linked.
    std::sort(keys.begin(), keys.end(), [](Key a, Key b) { return List::Order(a) < List::Order(b); });
    return keys;
}

std::optional<std::pair<ObjectLinks::Key, CScriptable*>> ObjectLinks::GetFirst() const {
    if (!m_kinds) return std::nullopt;
    // A list is dropped with its last link, and its first place is never a hole.
    const List& list = FirstKind();
    return std::make_pair(list.GetKey(), list.At(list.FirstPlace()).other);
}

void ObjectLinks::Add(List* list, Key key, RelationCodes::Code code, const List::Held& held) {
    if (!list) {
        const std::uint32_t kind = List::KindOf(key.first, code);
        InsertCell(IndexOf(Position(kind)), List(kind, held));
        return;
    }
    if (list->Several()) {
        list->AppendApart(held);
        return;
    }
    const std::uint32_t followers = list->Followers();
    if (followers + 1 == List::IN_PLACE) {
        list->MoveApart(held);
        // A kind with a Many keeps two cells. With 4 links in cells, followers is 3 and the last 2
        // cells go.
        EraseCells(IndexOf(list) + 2, followers - 1);
        return;
    }
    const std::size_t index = IndexOf(list);
    // The block may move as it grows: the kind is found again by its place. Counted once the cell is
    // there, so that running out of memory leaves the links as they were.
    InsertCell(index + 1 + followers, List(list->Kind(), held));
    m_kinds->begin()[index].SetState(followers + 1);
}

void ObjectLinks::InsertCell(std::size_t index, const List& cell) {
    // Objects mostly have links of a few kinds (a parent, its interfaces, what they stack on): room for
    // them at the first, then for one more at a time.
    if (m_kinds->size == m_kinds->capacity)
        m_kinds = Kinds::Grown(m_kinds, static_cast<std::uint16_t>(m_kinds->capacity + 1));
    List* at = m_kinds->begin() + index;
    // Copied from the back, as the two ranges overlap.
    std::copy_backward(at, m_kinds->end(), m_kinds->end() + 1);
    ++m_kinds->size;
    *at = cell;
}

// Erasing the last cell also closes the object, so a caller must not use its list or m_kinds
// afterwards.
void ObjectLinks::EraseCells(std::size_t index, std::size_t count) {
    List* at = m_kinds->begin() + index;
    std::copy(at + count, m_kinds->end(), at);
    m_kinds->size = static_cast<std::uint16_t>(m_kinds->size - count);
    CloseIfEmpty();
}

void ObjectLinks::Connect(ObjectLinks& a, CScriptable& aObject, Key key, ObjectLinks& b, CScriptable& bObject) {
    List* la = a.FindList(key);
    List* lb = b.FindList(Reverse(key));
    // Both places and the code are known before either end changes, so that a refusal leaves both as
    // they were.
    const std::uint32_t inA = List::NextPlace(la);
    const std::uint32_t inB = List::NextPlace(lb);
    const RelationCodes::Code code = RelationCodes::CodeOf(key.second);
    // Opening leaves la and lb valid: an object that has a block keeps it, and for one without a
    // block the list is null.
    a.Open(aObject);
    try {
        b.Open(bObject);
    } catch (...) {
        a.CloseIfEmpty();
        throw;
    }
    // a and b are two objects (no object links to itself): adding to one moves nothing of the other's.
    a.Add(la, key, code, List::Held{b.m_kinds->self, inB});
    // The places are crossed: each end stores the place the link takes at the other.
    b.Add(lb, Reverse(key), code, List::Held{a.m_kinds->self, inA});
}

bool ObjectLinks::Disconnect(ObjectLinks& a, const CScriptable& aObject, Key key, ObjectLinks& b,
                             const CScriptable& bObject) {
    const List* la = a.FindList(key);
    const List* lb = b.FindList(Reverse(key));
    if (!la || !lb) return false;
    const auto inA = Locate(*la, aObject, *lb, bObject);
    if (!inA) return false;
    // Read first, as a.Punch may move or drop the entry. That call changes places in a alone, so
    // inB still names the right link in b.
    const std::uint32_t inB = la->HeldAt(*inA).peer;
    a.Punch(key, *inA);
    b.Punch(Reverse(key), inB);
    return true;
}

void ObjectLinks::Punch(Key key, std::uint32_t place) {
    List* list = FindList(key);
    if (list->Size() == 1) {
        // The last link takes its whole kind with it, so a list that is present is never empty.
        List::Many::Free(list->GetMany());
        EraseCells(IndexOf(list), list->Cells());
        return;
    }
    List::Many* many = list->GetMany();
    if (!many) {
        CloseUp(*list, key, place);
        return;
    }
    List::Held* links = many->Links();
    // Leaves a hole instead of moving the later links down, since each move means a change in
    // another object.
    links[place].other = LinkSlots::NONE;
    // The loop below keeps first on a live link. It ends because another link is left: a single
    // one was handled above.
    ++many->holes;
    while (links[many->first].other == LinkSlots::NONE) ++many->first;
    // With 10 places the sixth hole triggers this, so the cost of moving links is spread over many
    // removals.
    if (many->holes * 2 > many->size) Compact(*many, key);
}

// Moves each later link down by one and tells its other end. With 4 links and place 1 removed, 2
// goes to 1 and 3 to 2.
void ObjectLinks::CloseUp(List& list, Key key, std::uint32_t place) {
    const std::uint32_t last = list.PlaceCount() - 1;
    for (std::uint32_t to = place; to < last; ++to) {
        const List::Held moved = list.HeldAt(to + 1);
        list.Put(to, moved);
        PeerListOf(moved, key).SetPeer(moved.peer, to);
    }
    // The state of links in cells is the number after the first: of 4 links 3 are left, so last is
    // 3 and the state 2. The cell at index 3 is then spare.
    list.SetState(last - 1);
    EraseCells(IndexOf(&list) + last, 1);
}

// Closes the holes in place and keeps the order of the links. kept never passes place, so no link
// is overwritten before it is read. The capacity stays as it was.
void ObjectLinks::Compact(List::Many& many, Key key) {
    List::Held* links = many.Links();
    std::uint32_t kept = 0;
    for (std::uint32_t place = 0; place < many.size; ++place) {
        const List::Held held = links[place];
        if (held.other == LinkSlots::NONE) continue;
        PeerListOf(held, key).SetPeer(held.peer, kept);
        links[kept++] = held;
    }
    many.size = kept;
    many.holes = 0;
    many.first = 0;
}

// The object must have a block. Locate may rely on that, because its callers have found a list in
// both objects.
LinkSlots::Slot ObjectLinks::SlotOf(const CScriptable& object) { return object.m_links.m_kinds->self; }

// The list is there as long as the link is recorded at both ends, which is why the result of
// FindList is used directly.
ObjectLinks::List& ObjectLinks::PeerListOf(const List::Held& held, Key key) {
    return *LinkSlots::At(held.other)->m_links.FindList(Reverse(key));
}

// Returns the place in la, whichever list is searched. With 2 links in la and 500 in lb, la is
// searched; the other way round lb is, and the peer of the link found there is its place in la.
std::optional<std::uint32_t> ObjectLinks::Locate(const List& la, const CScriptable& aObject, const List& lb,
                                                  const CScriptable& bObject) {
    const bool fromA = la.Size() <= lb.Size();
    const List& searched = fromA ? la : lb;
    const LinkSlots::Slot wanted = SlotOf(fromA ? bObject : aObject);
    for (std::uint32_t place = searched.FirstPlace(); place < searched.PlaceCount(); ++place)
        if (const List::Held held = searched.HeldAt(place); held.other == wanted) return fromA ? place : held.peer;
    return std::nullopt;
}

}  // namespace zel::framework
