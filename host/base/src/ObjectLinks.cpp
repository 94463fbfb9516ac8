#include <framework/ObjectLinks.h>

#include <framework/CScriptable.h>

namespace zel::framework {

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

std::uint32_t ObjectLinks::List::Append(const Link& link) {
    if (!m_several && !m_only) {
        m_only = link.other;
        m_peer = link.peer;
        return 0;
    }
    if (!m_several) {
        auto* many = new Many;
        many->links.push_back(Link{m_only, m_peer});
        m_many = many;
        m_several = true;
    }
    m_many->links.push_back(link);
    return static_cast<std::uint32_t>(m_many->links.size() - 1);
}

void ObjectLinks::Connect(ObjectLinks& a, CScriptable& aObject, Key key, ObjectLinks& b, CScriptable& bObject) {
    // a and b are two objects (no object links to itself): making one list moves nothing of the other's.
    List& la = a.m_lists[key];
    List& lb = b.m_lists[Reverse(key)];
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
    many.links[place].other = nullptr;
    ++many.holes;
    while (!many.links[many.first].other) ++many.first;
    if (many.holes * 2 > many.links.size()) Compact(many, key);
}

void ObjectLinks::Compact(List::Many& many, Key key) {
    std::uint32_t kept = 0;
    for (const Link& link : many.links) {
        if (!link.other) continue;
        PeerListOf(link, key).SetPeer(link.peer, kept);
        many.links[kept++] = link;
    }
    many.links.resize(kept);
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
