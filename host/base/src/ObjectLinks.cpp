#include <framework/ObjectLinks.h>

#include <algorithm>

namespace zel::framework {

namespace {

// The first entry whose key is not below key.
template <typename Entries>
auto Position(Entries& entries, ObjectLinks::Key key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const auto& entry, ObjectLinks::Key wanted) { return entry.first < wanted; });
}

}  // namespace

template <typename Self>
auto* ObjectLinks::ListIn(Self& self, Key key) {
    const auto found = Position(self.m_lists, key);
    return found == self.m_lists.end() || found->first != key ? nullptr : &found->second;
}

const ObjectLinks::List* ObjectLinks::Find(Key key) const { return ListIn(*this, key); }

ObjectLinks::List& ObjectLinks::ListOf(Key key) {
    const auto found = Position(m_lists, key);
    if (found != m_lists.end() && found->first == key) return found->second;
    // Room for one more only: an object has links of a few kinds, and a doubled vector would waste the rest.
    const auto at = found - m_lists.begin();
    m_lists.reserve(m_lists.size() + 1);
    return m_lists.insert(m_lists.begin() + at, Entry{key, {}})->second;
}

void ObjectLinks::EraseIfEmpty(Key key) {
    const auto found = Position(m_lists, key);
    if (found != m_lists.end() && found->first == key && found->second.empty()) m_lists.erase(found);
}

bool ObjectLinks::Contains(const CScriptable& self, Key key, const ObjectLinks& otherLinks,
                           const CScriptable& other) const {
    const List* mine = Find(key);
    const List* theirs = otherLinks.Find(Reverse(key));
    return mine && theirs && Locate(*mine, self, *theirs, other).has_value();
}

std::vector<ObjectLinks::Key> ObjectLinks::Keys() const {
    std::vector<Key> keys;
    for (const auto& [key, list] : m_lists)
        if (!list.empty()) keys.push_back(key);
    return keys;
}

std::optional<std::pair<ObjectLinks::Key, CScriptable*>> ObjectLinks::GetFirst() const {
    if (m_lists.empty()) return std::nullopt;
    const auto& [key, list] = *m_lists.begin();
    return std::make_pair(key, list.front().other);
}

void ObjectLinks::Connect(ObjectLinks& a, CScriptable& aObject, Key key, ObjectLinks& b, CScriptable& bObject) {
    // Both lists made first: making one may move the other when a and b are one object.
    b.ListOf(Reverse(key));
    List& la = a.ListOf(key);
    List& lb = b.ListOf(Reverse(key));
    const auto inA = la.insert(la.end(), Link{&bObject, {}});
    inA->peer = lb.insert(lb.end(), Link{&aObject, inA});
}

bool ObjectLinks::Disconnect(ObjectLinks& a, const CScriptable& aObject, Key key, ObjectLinks& b,
                             const CScriptable& bObject) {
    List* la = ListIn(a, key);
    List* lb = ListIn(b, Reverse(key));
    if (!la || !lb) return false;
    const auto inA = Locate(*la, aObject, *lb, bObject);
    if (!inA) return false;
    lb->erase((*inA)->peer);
    la->erase(*inA);
    a.EraseIfEmpty(key);
    b.EraseIfEmpty(Reverse(key));
    return true;
}

std::optional<ObjectLinks::List::iterator> ObjectLinks::Locate(const List& la, const CScriptable& aObject,
                                                               const List& lb, const CScriptable& bObject) {
    if (la.size() <= lb.size()) {
        for (const Link& link : la)
            if (link.other == &bObject) return link.peer->peer;
    } else {
        for (const Link& link : lb)
            if (link.other == &aObject) return link.peer;
    }
    return std::nullopt;
}

}  // namespace zel::framework
