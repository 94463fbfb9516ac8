#include <framework/ObjectLinks.h>

#include <framework/CScriptable.h>

#include <algorithm>
#include <new>

namespace zel::framework {
namespace {

constexpr std::size_t kFirstKinds = 3;
// A kind's second link makes room for two: most kinds that have several have a few.
constexpr std::uint32_t kFirstSeveral = 2;

}  // namespace

static_assert(sizeof(std::pair<ObjectLinks::Key, ObjectLinks::List>) <= 24, "a kind's entry grew past 24 B");

const ObjectLinks::List* ObjectLinks::Find(Key key) const {
    const auto found = m_lists.find(key);
    return found == m_lists.end() ? nullptr : &found->second;
}

ObjectLinks::List* ObjectLinks::FindList(Key key) {
    const auto found = m_lists.find(key);
    return found == m_lists.end() ? nullptr : &found->second;
}

bool ObjectLinks::Contains(const CScriptable& self, Key key, const ObjectLinks& otherLinks,
                           const CScriptable& other) const {
    const List* mine = Find(key);
    const List* theirs = otherLinks.Find(Reverse(key));
    return mine && theirs && Locate(*mine, self, *theirs, other).has_value();
}

std::vector<ObjectLinks::Key> ObjectLinks::Keys() const {
    std::vector<Key> keys;
    for (const auto& entry : m_lists) keys.push_back(entry.first);
    return keys;
}

std::optional<std::pair<ObjectLinks::Key, CScriptable*>> ObjectLinks::GetFirst() const {
    if (m_lists.empty()) return std::nullopt;
    // A list is dropped with its last link, and its first place is never a hole.
    const auto& [key, list] = *m_lists.begin();
    return std::make_pair(key, list.At(list.FirstPlace()).other);
}

ObjectLinks::List::Many* ObjectLinks::List::Many::Grown(Many* from, std::uint32_t capacity) {
    void* block = ::operator new(sizeof(Many) + capacity * sizeof(Link));
    Many* grown = new (block) Many;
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

void ObjectLinks::List::Many::Free(Many* many) { ::operator delete(many); }

std::uint32_t ObjectLinks::List::Append(const Link& link) {
    if (!m_several && !m_only) {
        m_only = link.other;
        m_peer = link.peer;
        return 0;
    }
    if (!m_several) {
        Many* many = Many::Grown(nullptr, kFirstSeveral);
        many->Links()[many->size++] = Link{m_only, m_peer};
        m_many = many;
        m_several = true;
    }
    if (m_many->size == m_many->capacity) m_many = Many::Grown(m_many, m_many->capacity * 2);
    m_many->Links()[m_many->size] = link;
    return m_many->size++;
}

ObjectLinks::List& ObjectLinks::ListToAppendTo(Key key) {
    // Objects mostly have links of a few kinds (a parent, its interfaces, what they stack on): room for
    // them at the first, not a reallocation with each kind.
    if (m_lists.empty()) m_lists.reserve(kFirstKinds);
    return m_lists[key];
}

void ObjectLinks::Connect(ObjectLinks& a, CScriptable& aObject, Key key, ObjectLinks& b, CScriptable& bObject) {
    // a and b are two objects (no object links to itself): making one list moves nothing of the other's.
    List& la = a.ListToAppendTo(key);
    List& lb = b.ListToAppendTo(Reverse(key));
    const std::uint32_t inA = la.Append(Link{&bObject, 0});
    la.SetPeer(inA, lb.Append(Link{&aObject, inA}));
}

bool ObjectLinks::Disconnect(ObjectLinks& a, const CScriptable& aObject, Key key, ObjectLinks& b,
                             const CScriptable& bObject) {
    List* la = a.FindList(key);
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
    const auto found = m_lists.find(key);
    List& list = found->second;
    if (list.Size() == 1) {
        m_lists.erase(found);
        return;
    }
    // More than one link: the kind has had several.
    List::Many& many = *list.Several();
    Link* links = many.Links();
    links[place].other = nullptr;
    ++many.holes;
    while (!links[many.first].other) ++many.first;
    if (many.holes * 2 > many.size) Compact(many, key);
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
