#include <framework/ObjectLinks.h>

namespace zel::framework {

const ObjectLinks::List* ObjectLinks::Find(Key key) const {
    const auto found = m_lists.find(key);
    return found == m_lists.end() ? nullptr : &found->second;
}

ObjectLinks::List* ObjectLinks::FindList(Key key) {
    const auto found = m_lists.find(key);
    return found == m_lists.end() ? nullptr : &found->second;
}

void ObjectLinks::EraseIfEmpty(Key key) {
    const auto found = m_lists.find(key);
    if (found != m_lists.end() && found->second.empty()) m_lists.erase(found);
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
    b.m_lists[Reverse(key)];
    List& la = a.m_lists[key];
    List& lb = b.m_lists[Reverse(key)];
    const auto inA = la.insert(la.end(), Link{&bObject, {}});
    inA->peer = lb.insert(lb.end(), Link{&aObject, inA});
}

bool ObjectLinks::Disconnect(ObjectLinks& a, const CScriptable& aObject, Key key, ObjectLinks& b,
                             const CScriptable& bObject) {
    List* la = a.FindList(key);
    List* lb = b.FindList(Reverse(key));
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
