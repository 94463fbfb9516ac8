/*
 * Copies the objects named by a list of handles, each with its subtree, as many times as the clone
 * count asks, and returns the handles of the top copies. Each round first copies the trees, noting
 * pairs of source and copy in a map, and only then the links, which need the round's copies to
 * exist. If copying throws, the top copies finished so far are marked deleted and the exception
 * goes on to the caller.
 */
#include <framework/CCloneCommand.h>

#include <framework/CHandleRegistry.h>
#include <framework/CMetaClass.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <framework/HostClass.h>

#include <algorithm>
#include <string>

namespace zel::framework {

CScriptable* CCloneCommand::Create() { return new CCloneCommand; }

const CMetaClass& CCloneCommand::GetMetaClassStatic() {
    static const HostClass hostClass(CLASS_ID, "CloneCommand", CCommand::GetMetaClassStatic(), &Create,
                                     {HostProperty::Collection<std::uint32_t>(PROP_SRC_LIST, "SrcList"),
                                      HostProperty::Single<std::uint32_t>(PROP_CLONE_COUNT, "CloneCount", 1),
                                      HostProperty::Collection<std::uint32_t>(PROP_RETURN_LIST, "ReturnList")});
    return hostClass.MetaClass();
}

const CMetaClass& CCloneCommand::GetMetaClass() const { return GetMetaClassStatic(); }

void CCloneCommand::DoRun() {
    // Cleared before anything can fail, so a failed run does not leave the handles of an earlier
    // one.
    GetReturnList().Clear();
    // All handles are resolved before anything is made, so an unknown or deleted source fails the
    // command without creating a copy.
    std::vector<const CScriptable*> sources;
    const CollectionProperty<std::uint32_t>& handles = GetSrcList();
    for (std::size_t i = 0; i < handles.Count(); ++i) {
        const CScriptable* source = CHandleRegistry::Instance().Find(handles.GetAt(i));
        if (!source || source->IsDeleted())
            throw CZelRunTimeError("Clone: no object of handle " + std::to_string(handles.GetAt(i)));
        sources.push_back(source);
    }
    std::vector<CScriptable*> made;
    try {
        for (std::uint32_t round = 0; round < GetCloneCount(); ++round) {
            // Each round has its own map, so links between sources lead to copies of the same
            // round. Sources A and B with a count of 3 give six handles in the order A, B, A, B,
            // A, B.
            CopyMap copies;
            // A top copy goes under its source's own parent, as a sibling of the source.
            for (const CScriptable* source : sources) made.push_back(&CopyTree(*source, source->GetParent(), copies));
            CopyLinks(copies);
        }
    } catch (...) {
        for (CScriptable* copy : made) copy->MarkDelete(true, true);
        throw;
    }
    for (const CScriptable* copy : made) GetReturnList().Add(copy->GetObjectHandle());
}

CScriptable& CCloneCommand::CopyTree(const CScriptable& source, CScriptable* parent, CopyMap& copies) {
    CScriptable* copy = CScriptableCreator::Create(source.GetClassId(), parent, false, true, 0);
    if (!copy) throw CZelRunTimeError("Clone: class " + source.GetMetaClass().GetName() + " makes no object");
    // Noted before the children are visited, so the map lists a parent ahead of its descendants.
    copies.emplace_back(&source, copy);
    CopyProperties(source, *copy);
    // Called when the properties are in place but before the source's children and links are
    // copied, so an override must not count on those.
    copy->OnCopied(source);
    ScriptableVec children;
    source.GetObjects(children, 0);
    for (const CScriptable* child : children) CopyTree(*child, copy, copies);
    return *copy;
}

// Values travel as text, through GetString and Set, so one loop serves properties of different
// types. The walk climbs from the source's class to the root because a class lists only the
// properties it adds itself.
void CCloneCommand::CopyProperties(const CScriptable& source, CScriptable& copy) {
    for (const CMetaClass* metaClass = &source.GetMetaClass(); metaClass; metaClass = metaClass->GetParent())
        for (const CMetaProperty* property : metaClass->GetProperties())
            copy.Set(property->GetPropertyId(), source.GetString(property->GetPropertyId()));
}

void CCloneCommand::CopyLinks(const CopyMap& copies) {
    // Gives the copy of an object copied in this round, or the object itself when it was not. If A
    // links to B and both are sources, the copy of A links to the copy of B; if only A is, its
    // copy links to B itself.
    const auto copyOf = [&copies](CScriptable* object) {
        const auto found = std::find_if(copies.begin(), copies.end(),
                                        [object](const auto& entry) { return entry.first == object; });
        return found == copies.end() ? object : found->second;
    };
    for (const auto& [source, copy] : copies) {
        for (const ObjectLinks::Key& key : source->m_links.Keys()) {
            // Parent and child links are left out, since CopyTree has already placed the copies in
            // their trees.
            if (key.first != 0 || key.second == PARENT_CHILD) continue;
            ScriptableVec others;
            source->GetObjects(others, 0, {key.first, key.second});
            for (CScriptable* other : others) copy->AddObject(*copyOf(other), {key.first, key.second});
        }
    }
}

namespace {

// Builds the class description while the library's static objects are initialised, not at first
// use.
[[maybe_unused]] const CMetaClass& g_registeredCCloneCommand = CCloneCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::framework
