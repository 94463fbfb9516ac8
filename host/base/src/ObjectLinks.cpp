#include <framework/ObjectLinks.h>

#include <framework/CScriptable.h>

namespace zel::framework {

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
    return std::make_pair(key, list.links[list.first].other);
}

void ObjectLinks::Connect(ObjectLinks& a, CScriptable& aObject, Key key, ObjectLinks& b, CScriptable& bObject) {
    // Both lists made first: making one may move the other when a and b are one object.
    b.m_lists[Reverse(key)];
    List& la = a.m_lists[key];
    List& lb = b.m_lists[Reverse(key)];
    la.links.push_back(Link{&bObject, static_cast<std::uint32_t>(lb.links.size())});
    lb.links.push_back(Link{&aObject, static_cast<std::uint32_t>(la.links.size() - 1)});
}

bool ObjectLinks::Disconnect(ObjectLinks& a, const CScriptable& aObject, Key key, ObjectLinks& b,
                             const CScriptable& bObject) {
    const List* la = a.FindList(key);
    const List* lb = b.FindList(Reverse(key));
    if (!la || !lb) return false;
    const auto inA = Locate(*la, aObject, *lb, bObject);
    if (!inA) return false;
    const std::uint32_t inB = la->links[*inA].peer;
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
    list.links[place].other = nullptr;
    ++list.holes;
    while (!list.links[list.first].other) ++list.first;
    if (list.holes * 2 > list.links.size()) Compact(list, key);
}

void ObjectLinks::Compact(List& list, Key key) {
    std::uint32_t kept = 0;
    for (const Link& link : list.links) {
        if (!link.other) continue;
        PeerOf(link, key).peer = kept;
        list.links[kept++] = link;
    }
    list.links.resize(kept);
    list.holes = 0;
    list.first = 0;
}

ObjectLinks::Link& ObjectLinks::PeerOf(const Link& link, Key key) {
    return link.other->m_links.FindList(Reverse(key))->links[link.peer];
}

std::optional<std::uint32_t> ObjectLinks::Locate(const List& la, const CScriptable& aObject, const List& lb,
                                                  const CScriptable& bObject) {
    if (la.Size() <= lb.Size()) {
        for (std::uint32_t place = la.first; place < la.links.size(); ++place)
            if (la.links[place].other == &bObject) return place;
    } else {
        for (std::uint32_t place = lb.first; place < lb.links.size(); ++place)
            if (lb.links[place].other == &aObject) return lb.links[place].peer;
    }
    return std::nullopt;
}

}  // namespace zel::framework
