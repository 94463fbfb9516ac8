// Containers of host objects ordered by object handle, not by address, so that every walk over them
// goes in the same order from run to run. A null pointer sorts first.
#pragma once

#include <framework/CScriptable.h>

#include <map>
#include <set>

namespace zel::arp {

struct ByObjectHandle {
    bool operator()(const framework::CScriptable* a, const framework::CScriptable* b) const {
        return HandleOf(a) < HandleOf(b);
    }

private:
    static framework::StcHandle HandleOf(const framework::CScriptable* object) {
        return object ? object->GetObjectHandle() : 0;
    }
};

template <typename T>
using HandleOrderedSet = std::set<T*, ByObjectHandle>;

template <typename K, typename V>
using HandleOrderedMap = std::map<K*, V, ByObjectHandle>;

}  // namespace zel::arp
