/*
 * Implements the base object of the framework: identity, properties, links to other objects,
 * change tracking and deletion. InitScriptable gives an object the handle that change tracking and
 * removal records depend on. Property and link changes then put it on one shared list, which
 * MarkAllApplied empties after an apply. MarkDelete unlinks an object and hands it to CSafePoint,
 * which frees it later and holds back an object already applied until the next apply is marked.
 * Delegates and removal records sit in a side table, which keeps the objects themselves small.
 */
#include <framework/CScriptable.h>

#include <framework/CHandleRegistry.h>
#include <framework/CMetaClass.h>
#include <framework/CMetaClassManager.h>
#include <framework/CRelationManager.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <framework/MetaPropertyInfo.h>

#include <algorithm>
#include <unordered_map>

#include "HostClassBuilder.h"
#include "IdText.h"

namespace zel::framework {
namespace {

constexpr ConstStrPtrPair kClassTags[] = {
    {"name", "Scriptable"}, {"isReadOnly", "false"}, {"isInternal", "false"}, {"noSave", "false"},
    {"isSingleton", "false"}, {"canCreate", "true"}, {"baseClass", "none"}, {"id", "0x00001000"},
    {nullptr, nullptr}};
constexpr ConstStrPtrPair kNameTags[] = {
    {"category", "config"}, {"name", "Name"}, {"default", ""}, {"type", "string"}, {"id", "0x00001001"},
    {nullptr, nullptr}};
constexpr ConstStrPtrPair kActiveTags[] = {
    {"category", "config"}, {"name", "Active"}, {"default", "true"}, {"type", "bool"}, {"id", "0x00001002"},
    {nullptr, nullptr}};

// Objects are many: every byte counts 65,536 times over on a port of that many devices.
static_assert(sizeof(CScriptable) <= 56);

// Deeper nesting of default children means a cycle in the relations.
constexpr int kMaxDefaultChildDepth = 32;
// Room made at an object's first removal record.
constexpr std::size_t kFirstRemovals = 4;

// Class id 0 is a wildcard that accepts every object.
bool Matches(const CScriptable& object, ClassId classId) { return classId == 0 || object.IsTypeOf(classId); }

RelationType ToType(ObjectLinks::Key key) { return RelationType{key.first, key.second}; }

// An unknown name throws instead of yielding 0, because 0 would match objects of every class in
// the searches below.
ClassId ClassIdOf(const std::string& className) {
    const CMetaClass* metaClass = CMetaClassManager::Instance().GetClass(className);
    if (!metaClass) throw CZelRunTimeError("Unknown class \"" + className + "\"");
    return metaClass->GetClassId();
}

// The objects an apply has something to commit for, each knowing its slot.
std::vector<CScriptable*>& ChangedSinceApply() {
    // Never destroyed: objects alive at exit leave it from their destructors.
    static auto* const changed = new std::vector<CScriptable*>;
    return *changed;
}

// Each class counts for itself and starts at 1, since 0 in m_defaultNameNumber means that no
// default name is pending. Numbers of deleted objects are not handed out again.
std::uint32_t NextDefaultNameNumber(const CMetaClass& metaClass) {
    static std::unordered_map<ClassId, std::uint32_t> made;
    return ++made[metaClass.GetClassId()];
}

}  // namespace

// ---- class

void* CScriptable::operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    // Goes through the class's own throwing form, so that both forms get their memory the same
    // way, and turns its exception into the null that a nothrow new has to return.
    try {
        return operator new(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CScriptable::CScriptable() = default;

CScriptable::~CScriptable() {
    // An object destroyed directly while it waits for collection has to clear its slot, or Collect
    // would destroy it a second time.
    CSafePoint::Forget(*this);
    // Unlinking may put this object on the changed list, so ForgetChange has to follow it. The
    // other way round, the list could keep a pointer to a destroyed object.
    DetachAll(false);
    ForgetChange();
    if (m_handle != NULL_STCHANDLE) CHandleRegistry::Instance().Remove(m_handle);
    // Last: unlinking above may have recorded removals.
    if (m_hasExtras) ExtrasByObject().erase(this);
    m_hasExtras = false;
}

CScriptable* CScriptable::Create() { return new CScriptable; }

const CMetaClass& CScriptable::InitStaticMetaClass() {
    static CMetaClass metaClass(hostclass::ClassInfo(CLASS_ID, "Scriptable", kClassTags), nullptr, &Create, nullptr);
    CMetaClassManager::Instance().Register(metaClass);
    static CMetaProperty name;
    name.SetMetaInfo(hostclass::PropertyInfo(PROP_NAME, "Name", MetaPropertyInfo::TYPE_STRING, "string", kNameTags));
    metaClass.AddProperty(name);
    static CMetaProperty active;
    active.SetMetaInfo(hostclass::PropertyInfo(PROP_ACTIVE, "Active", MetaPropertyInfo::TYPE_BOOL, "bool", kActiveTags));
    metaClass.AddProperty(active);
    static ArchetypeDataStore archetype(metaClass);
    // The archetype's values take their metadata from the class, so both properties must have been
    // added to it before this point.
    archetype.AddProperty(new PropertyT<std::string>("", metaClass.FindProperty(PROP_NAME)), false);
    archetype.AddProperty(new PropertyT<bool>(true, metaClass.FindProperty(PROP_ACTIVE)), false);
    hostclass::InstallArchetype(metaClass, archetype);
    return metaClass;
}

const CMetaClass& CScriptable::GetMetaClassStatic() {
    static const CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const CMetaClass& CScriptable::GetMetaClass() const { return GetMetaClassStatic(); }

ClassId CScriptable::GetClassId() const { return GetMetaClass().GetClassId(); }

bool CScriptable::IsTypeOf(ClassId classId) const { return GetMetaClass().IsTypeOf(classId); }

// ---- identity

void CScriptable::InitScriptable(StcHandle handle, bool createDefaultChildren, CScriptable* parent, bool runOnInit) {
    if (m_handle != NULL_STCHANDLE) throw CZelRunTimeError(Describe() + " is initialised already");
    if (parent && parent->IsDeleted())
        throw CZelRunTimeError("Cannot make a " + GetMetaClass().GetName() + " under the deleted " + parent->Describe());
    // The order matters from here on. NoteChange ignores an object without a handle, so it follows
    // the registration; the parent is linked before default children are made, and OnInit runs
    // last, when both are in place. If a step throws, the earlier ones stay done and the caller
    // has to delete the object, as CScriptableCreator does.
    BindStore();
    m_handle = CHandleRegistry::Instance().Add(*this, handle);
    NoteChange();
    // Most objects are named by their maker at once, or never read by name: no copy until then.
    m_defaultNameNumber = NextDefaultNameNumber(GetMetaClass());
    if (parent) parent->AddObject(*this);
    if (createDefaultChildren) CreateDefaultChildren();
    if (runOnInit) OnInit();
}

// A pending default name is built for the answer and not stored, so reading it here copies nothing
// into the object.
std::string CScriptable::GetName() const { return m_defaultNameNumber != 0 ? DefaultName() : GetString(PROP_NAME); }

void CScriptable::SetName(const std::string& name) { SetValue(PROP_NAME, name); }

bool CScriptable::GetActive() const { return GetBool(PROP_ACTIVE); }

void CScriptable::SetActive(bool active) { SetValue(PROP_ACTIVE, active); }

// ---- properties

void CScriptable::BindStore() const {
    // No flag beside the pointer: a class without an archetype is asked again at the next read.
    if (!m_store.GetArchetype()) m_store.SetArchetype(GetMetaClass().GetArchetypeDataStore());
}

void CScriptable::Set(PropId id, const std::string& value) {
    const CowDataStore::Held held = FindHeld(id);
    const Property& current = *held.property;
    if (As<PropertyT<std::string>>(current)) {
        SetValue(id, value);
        return;
    }
    // Where the object has no copy of its own and the type supports in-place values, the text is
    // parsed against the current value and no property is cloned. An equal result stores nothing
    // and so notifies no one.
    if (const InPlaceAccess* access = current.GetInPlaceAccess(); access && !IsOwnCopy(current)) {
        const InPlaceValue was = held.inPlace ? *held.inPlace->GetInPlace() : access->InPlaceOwnValue();
        const InPlaceValue parsed = access->InPlaceFromText(value, was);
        if (parsed != was) HoldInPlace(current, parsed);
        return;
    }
    // Converted and checked on a copy first, so that a refused or unchanged value copies nothing in.
    const std::unique_ptr<Property> candidate = current.Clone();
    candidate->FromString(value);
    // Both sides are compared as the text they convert to, so another spelling of the current
    // value counts as unchanged.
    if (candidate->ToString() != current.ToString()) FindMutableProperty(id).FromString(value);
}

std::string CScriptable::GetString(PropId id) const {
    KeepDefaultNameOf(id);
    const CowDataStore::Held held = FindHeld(id);
    if (const auto* text = As<PropertyT<std::string>>(*held.property)) return ValueOf(held, *text);
    if (held.inPlace) return held.property->GetInPlaceAccess()->InPlaceText(*held.inPlace->GetInPlace());
    return held.property->ToString();
}

PropId CScriptable::GetPropertyId(const std::string& name) const {
    const CMetaProperty* meta = GetMetaClass().FindProperty(name);
    if (!meta) throw CZelRunTimeError("Class " + GetMetaClass().GetName() + " has no property \"" + name + "\"");
    return meta->GetPropertyId();
}

Property& CScriptable::FindMutableProperty(PropId id) {
    KeepDefaultNameOf(id);
    if (Property* property = GetDataStore().GetProperty(id, this)) return *property;
    ThrowWrongType(*FindHeld(id).property);
}

// There is no property copy that could announce the change, so it is announced from here, and only
// if the shared property has notification enabled.
void CScriptable::HoldInPlace(const Property& shared, const InPlaceValue& value) {
    GetDataStore().HoldInPlace(shared, value);
    if (shared.GetEnableNotify()) PropertyChanged(shared.GetPropertyId());
}

void CScriptable::HoldText(const PropertyT<std::string>& shared, const std::string& text) {
    // A returned copy still needs the text assigned to it. With null the store has taken the text
    // itself, and the change is announced here.
    if (PropertyT<std::string>* copy = GetDataStore().HoldText(shared, text, this))
        copy->Assign(text);
    else if (shared.GetEnableNotify())
        PropertyChanged(shared.GetPropertyId());
}

void CScriptable::ThrowNoProperty(PropId id) const {
    throw CZelRunTimeError(Describe() + " has no property " + IdText(id));
}

void CScriptable::ThrowWrongType(const Property& property) const {
    throw CZelRunTimeError("Property " + property.GetName() + " of " + Describe() + " is of type " +
                           property.GetMetaInfo().typeName + " and cannot be used as another type");
}

std::string CScriptable::DefaultName() const {
    return GetMetaClass().GetName() + " " + std::to_string(m_defaultNameNumber);
}

// Moves the pending name into the store. The visible name stays the same, so m_value is written
// directly, with no validation, notification or change mark. The text must be built before the
// number is cleared, because DefaultName reads that number.
void CScriptable::KeepDefaultName() const {
    std::string name = DefaultName();
    m_defaultNameNumber = 0;
    const auto& shared = static_cast<const PropertyT<std::string>&>(*m_store.Find(PROP_NAME).property);
    // Scriptables are never const objects: the copy's owner is this one.
    if (PropertyT<std::string>* copy = m_store.HoldText(shared, name, const_cast<CScriptable*>(this)))
        copy->m_value = std::move(name);
}

// Giving the object the name it already shows changes nothing and leaves the default pending.
// Validation comes before the number is cleared, so a name that makes it throw leaves the default
// name intact.
void CScriptable::RenameFromDefault(const std::string& name) {
    if (name == DefaultName()) return;
    const auto& shared = TypedAs<PropertyT<std::string>>(*FindHeld(PROP_NAME).property);
    shared.Validate(name);
    m_defaultNameNumber = 0;
    HoldText(shared, name);
}

std::string CScriptable::Describe() const {
    return GetMetaClass().GetName() + " object " + std::to_string(m_handle);
}

// ---- change notification

void CScriptable::OnPropertyModified(PropId) {}

void CScriptable::PropertyChanged(PropId id) {
    // Only a clean object becomes modified. A new one stays new, so that WasApplied still answers
    // false for it, and a deleted one stays deleted.
    if (m_state == STATE_CLEAN) m_state = STATE_MODIFIED;
    NoteChange();
    // The hook runs before the delegates, and m_hasExtras is read after it, so a first delegate
    // registered by the hook is called for this same change.
    OnPropertyModified(id);
    // Most objects have no delegate registered at all: no call to find none.
    if (m_hasExtras) FirePropertyChange(id);
}

std::unordered_map<const CScriptable*, std::unique_ptr<CScriptable::Extras>>& CScriptable::ExtrasByObject() {
    // Never destroyed: objects alive at exit drop theirs from their destructors.
    static auto* const extras = new std::unordered_map<const CScriptable*, std::unique_ptr<Extras>>;
    return *extras;
}

// May be called only while m_hasExtras is set, as the result of the lookup is dereferenced
// unchecked.
CScriptable::Extras& CScriptable::ExtrasOf() const { return *ExtrasByObject().find(this)->second; }

CScriptable::Extras& CScriptable::MutableExtras() {
    if (m_hasExtras) return ExtrasOf();
    auto made = std::make_unique<Extras>();
    // The reference outlives the move below: the map takes over the pointer, while the Extras it
    // points to stays where it is, also when the map grows later.
    Extras& extras = *made;
    // Assigned, not emplaced: an entry left under this address must not outlive the one made here.
    ExtrasByObject().insert_or_assign(this, std::move(made));
    m_hasExtras = true;
    return extras;
}

const CScriptable::PropertyChangeDelegate* CScriptable::FindDelegates(PropId id) const {
    const Extras* extras = FindExtras();
    if (!extras) return nullptr;
    const auto registered = extras->propertyDelegates.find(id);
    return registered == extras->propertyDelegates.end() ? nullptr : &registered->second;
}

void CScriptable::FirePropertyChange(PropId id) {
    const PropertyChangeDelegate* registered = FindDelegates(id);
    if (!registered) return;
    // Delegates may register or unregister others while they run, which can invalidate the
    // registered pointer. The loop therefore walks a copy and looks up the current set before each
    // call: a delegate removed meanwhile is skipped, and one added meanwhile waits for the next
    // change.
    const auto snapshot = registered->Members();
    for (const auto& delegate : snapshot) {
        const PropertyChangeDelegate* current = FindDelegates(id);
        if (!current || !current->Contains(delegate)) continue;
        delegate(this, id);
    }
}

void CScriptable::RegisterPropertyChangeDelegate(PropId id, const PropertyChangeDelegate& delegate) {
    MutableExtras().propertyDelegates[id] += delegate;
}

void CScriptable::UnregisterPropertyChangeDelegate(PropId id, const PropertyChangeDelegate& delegate) {
    Extras* extras = FindExtras();
    if (!extras) return;
    auto& delegates = extras->propertyDelegates;
    const auto registered = delegates.find(id);
    if (registered == delegates.end()) return;
    registered->second -= delegate;
    // An empty entry is dropped, so that FindDelegates answers null for this property again.
    if (registered->second.empty()) delegates.erase(registered);
}

std::size_t CScriptable::CountPropertyChangeDelegates(PropId id) const {
    const PropertyChangeDelegate* registered = FindDelegates(id);
    return registered ? registered->size() : 0;
}

// ---- relations

void CScriptable::OnRelationModified(RelationType, CScriptable&, bool) {}

void CScriptable::CheckLink(const CScriptable& other, RelationType type) const {
    if (type.direction > 1) throw CZelRunTimeError("Relation direction " + std::to_string(type.direction) + " is neither 0 nor 1");
    if (&other == this) throw CZelRunTimeError(Describe() + " cannot be related to itself");
    if (IsDeleted() || other.IsDeleted())
        throw CZelRunTimeError("Cannot relate " + Describe() + " and " + other.Describe() + ": one is deleted");
    if (type.id != PARENT_CHILD) return;
    // Direction 0 makes this object the parent, direction 1 the child. The walk starts at the
    // parent itself and climbs its ancestors; meeting the child there means that the new link
    // would close a loop, on which a climb like this one would not end. Other relations are not
    // checked for loops.
    const CScriptable& parent = type.direction == 0 ? *this : other;
    const CScriptable& child = type.direction == 0 ? other : *this;
    for (const CScriptable* above = &parent; above; above = above->GetParent())
        if (above == &child) throw CZelRunTimeError(child.Describe() + " cannot become a child of its own descendant");
}

void CScriptable::AddObject(CScriptable& other, RelationType type) {
    CheckLink(other, type);
    const ObjectLinks::Key key{type.direction, type.id};
    // A link that exists already returns before anything is touched: no hooks run, and neither
    // object counts as changed.
    if (m_links.Contains(*this, key, other.m_links, other)) return;
    // A child has at most one parent, so the old link goes first, with its removal records and
    // hooks. Moving X from A to B tells A and X of the loss before B and X hear of the new link.
    if (type.id == PARENT_CHILD) {
        CScriptable& child = type.direction == 0 ? other : *this;
        if (CScriptable* oldParent = child.GetParent()) child.Unlink({1, PARENT_CHILD}, *oldParent, true);
    }
    ObjectLinks::Connect(m_links, *this, key, other.m_links, other);
    NoteLinkChange();
    other.NoteLinkChange();
    // Linking again what was unlinked since the last apply cancels the removal records on both
    // sides. Both objects still count as changed.
    ForgetRemoval(key, other);
    other.ForgetRemoval(ObjectLinks::Reverse(key), *this);
    OnRelationModified(type, other, true);
    other.OnRelationModified(ToType(ObjectLinks::Reverse(key)), *this, true);
}

bool CScriptable::RemoveObject(CScriptable& other, RelationType type) {
    if (type.direction > 1) throw CZelRunTimeError("Relation direction " + std::to_string(type.direction) + " is neither 0 nor 1");
    return Unlink({type.direction, type.id}, other, true);
}

bool CScriptable::ContainsObject(const CScriptable& other, RelationType type) const {
    return m_links.Contains(*this, {type.direction, type.id}, other.m_links, other);
}

// Returns false without side effects if there is no such link. Otherwise both ends are marked and
// both removal records written before the first hook runs, so the hooks see the finished change
// from either side.
bool CScriptable::Unlink(ObjectLinks::Key key, CScriptable& other, bool runHooks) {
    if (!ObjectLinks::Disconnect(m_links, *this, key, other.m_links, other)) return false;
    NoteLinkChange();
    other.NoteLinkChange();
    RecordRemoval(key, other);
    other.RecordRemoval(ObjectLinks::Reverse(key), *this);
    if (runHooks) {
        OnRelationModified(ToType(key), other, false);
        other.OnRelationModified(ToType(ObjectLinks::Reverse(key)), *this, false);
    }
    return true;
}

void CScriptable::DetachAll(bool runHooks) {
    // Always the first remaining link: a hook may have changed the others meanwhile.
    while (const auto link = m_links.GetFirst()) Unlink(link->first, *link->second, runHooks);
}

void CScriptable::SetObject(CScriptable& other, RelationType type) {
    ScriptableVec linked;
    // Works on a copy, because each removal changes the links and its hooks may change them
    // further. A link to the wanted object that exists already is kept, not removed and made
    // again.
    GetObjects(linked, 0, type);
    for (CScriptable* object : linked)
        if (object != &other) RemoveObject(*object, type);
    if (!ContainsObject(other, type)) AddObject(other, type);
}

template <typename Keep>
void CScriptable::CollectLinked(ScriptableVec& objects, ClassId classId, RelationType type, Keep keep) const {
    // Matches are appended, so what the caller's vector already holds stays. Deleted objects are
    // left out even while they are still linked, as they are when OnMarkDelete runs.
    const ObjectLinks::List* links = m_links.Find({type.direction, type.id});
    if (!links) return;
    // A hole a removal left has no other end.
    for (std::uint32_t place = links->FirstPlace(); place < links->PlaceCount(); ++place)
        if (CScriptable* other = links->At(place).other;
            other && !other->IsDeleted() && Matches(*other, classId) && keep(*other))
            objects.push_back(other);
}

CScriptable* CScriptable::GetObject(ClassId classId, RelationType type) const {
    const ObjectLinks::List* links = m_links.Find({type.direction, type.id});
    if (!links) return nullptr;
    for (std::uint32_t place = links->FirstPlace(); place < links->PlaceCount(); ++place)
        if (CScriptable* other = links->At(place).other; other && !other->IsDeleted() && Matches(*other, classId))
            return other;
    return nullptr;
}

void CScriptable::GetObjects(ScriptableVec& objects, ClassId classId, RelationType type) const {
    CollectLinked(objects, classId, type, [](const CScriptable&) { return true; });
}

void CScriptable::GetChildrenOfClass(ScriptableVec& children, ClassId classId) const {
    // Takes the shorter of two walks. With 65,536 children and 3 registered objects of the class,
    // checking the parents of those 3 replaces a walk of all the children. Class id 0 means any
    // class and takes the full walk.
    if (!HasFewerOfClassThanChildren(classId)) {
        GetObjects(children, classId);
        return;
    }
    // In the order the children were linked, as the walk of them gives them.
    std::vector<std::pair<std::uint32_t, CScriptable*>> placed;
    for (CScriptable* object : CHandleRegistry::Instance().GetObjectsOfClass(classId))
        if (const auto place = object->PlaceUnder(*this); place && !object->IsDeleted())
            placed.emplace_back(*place, object);
    std::sort(placed.begin(), placed.end());
    for (const auto& [place, child] : placed) children.push_back(child);
}

bool CScriptable::HasFewerOfClassThanChildren(ClassId classId) const {
    const ObjectLinks::List* children = m_links.Find({0, PARENT_CHILD});
    return children && classId != 0 && CHandleRegistry::Instance().CountOfClass(classId) < children->Size();
}

std::optional<std::uint32_t> CScriptable::PlaceUnder(const CScriptable& parent) const {
    const ObjectLinks::List* parents = m_links.Find({1, PARENT_CHILD});
    if (!parents) return std::nullopt;
    // The child's own link to its parent carries the place it has in the parent's list. The
    // position is thus found from the child's side, without searching the parent's children.
    for (std::uint32_t place = parents->FirstPlace(); place < parents->PlaceCount(); ++place)
        if (const ObjectLinks::Link link = parents->At(place); link.other == &parent) return link.peer;
    return std::nullopt;
}

CScriptable* CScriptable::GetObject(const std::string& className, RelationType type) const {
    return GetObject(ClassIdOf(className), type);
}

void CScriptable::GetObjects(ScriptableVec& objects, const std::string& className, RelationType type) const {
    GetObjects(objects, ClassIdOf(className), type);
}

void CScriptable::GetModifiedObjects(ScriptableVec& objects, ClassId classId, RelationType type) const {
    CollectLinked(objects, classId, type, [](const CScriptable& object) {
        return object.m_state == STATE_NEW || object.m_state == STATE_MODIFIED;
    });
}

void CScriptable::GetRemovedObjects(ScriptableVec& objects, ClassId classId, RelationType type) const {
    const Extras* extras = FindExtras();
    if (!extras) return;
    const ObjectLinks::Key key{type.direction, type.id};
    for (const Removal& removal : extras->removed) {
        if (removal.key != key) continue;
        // Records hold handles, not pointers, so a removed object that has been freed since is
        // simply not found and is skipped. One that was deleted after being applied is held back
        // from collection and can still be returned.
        if (CScriptable* object = CHandleRegistry::Instance().Find(removal.handle); object && Matches(*object, classId))
            objects.push_back(object);
    }
}

bool CScriptable::WasApplied() const {
    // An object without a handle was not registered, so no apply can have committed it.
    if (m_handle == NULL_STCHANDLE) return false;
    // Deletion overwrites the state, so for a deleted object the answer is the one MarkDelete
    // saved in m_keptForApply.
    return IsDeleted() ? m_keptForApply : m_state != STATE_NEW;
}

void CScriptable::RecordRemoval(ObjectLinks::Key key, const CScriptable& other) {
    // An object that no apply has seen needs no record: if it is linked and unlinked between two
    // applies, there is nothing to take back.
    if (!other.WasApplied()) return;
    auto& removed = MutableExtras().removed;
    // A deleted object leaves links of a few kinds at once: room for them from the first, not grown
    // one reallocation at a time.
    if (removed.empty()) removed.reserve(kFirstRemovals);
    removed.push_back(Removal{key, other.m_handle});
}

void CScriptable::ForgetRemoval(ObjectLinks::Key key, const CScriptable& other) {
    Extras* extras = FindExtras();
    if (!extras) return;
    std::erase_if(extras->removed,
                  [&](const Removal& removal) { return removal.key == key && removal.handle == other.m_handle; });
}

void CScriptable::CreateDefaultChildren() {
    static int depth = 0;
    // The counter spans the whole recursion through CScriptableCreator. Depths 0 to 31 pass, so 32
    // levels can be open at once and the next one throws. The check comes before the guard is
    // made, so a refused level is not counted, and the guard also counts down when a child's
    // creation throws.
    if (depth >= kMaxDefaultChildDepth)
        throw CZelRunTimeError("Default children below " + GetMetaClass().GetName() + " nest deeper than " +
                               std::to_string(kMaxDefaultChildDepth) + " levels");
    struct Nesting {
        Nesting() { ++depth; }
        ~Nesting() { --depth; }
    } nesting;
    // A copy: making a child may register further classes and relations.
    const auto relations = CRelationManager::Instance().GetDefaultChildRelations(GetMetaClass());
    for (const MetaRelationInfo* relation : relations)
        for (std::uint32_t i = 0; i < relation->minOccurs; ++i)
            CScriptableCreator::Create(relation->destinationClassId, this, true, true, 0);
    OnCreateDefaultChild();
}

// ---- deletion and states

void CScriptable::MarkDelete(bool deleteChildren, bool runHooks) {
    // Also ends the recursion if a hook deletes an object that this walk is already deleting.
    if (IsDeleted()) return;
    // Hooks run meanwhile must not free what this walk still points at.
    const CSafePoint::Hold hold;
    // Must be read before the state changes, because WasApplied answers from this very flag once
    // the object is deleted. The removal records written by DetachAll below depend on it.
    m_keptForApply = WasApplied();
    m_state = STATE_DELETED;
    NoteChange();
    // Runs while the links are still there, so the hook can reach the parent and children, though
    // the object already counts as deleted.
    if (runHooks) OnMarkDelete();
    if (deleteChildren) {
        // Collected up front, because each deleted child unlinks itself from this object.
        ScriptableVec children;
        GetObjects(children, 0);
        for (CScriptable* child : children) child->MarkDelete(true, runHooks);
    }
    // No hook can link the object again meanwhile, since CheckLink refuses deleted objects, so the
    // detaching comes to an end. Without deleteChildren, this is where the children lose their
    // parent while they live on.
    DetachAll(runHooks);
    CSafePoint::Defer(*this);
}

void CScriptable::SetObjectState(std::uint8_t state) {
    if (state != STATE_NEW && state != STATE_MODIFIED && state != STATE_CLEAN)
        throw CZelRunTimeError("Object state " + std::to_string(state) + " cannot be set (0, 1 or 3)");
    // Deletion is final: a later state is ignored and does not bring the object back.
    if (IsDeleted()) return;
    m_state = state;
    // Set back to unchanged with nothing else to commit, the object is as the last apply left it.
    if (state != STATE_CLEAN)
        NoteChange();
    else if (!m_linksChanged && !HasRemovals())
        ForgetChange();
}

void CScriptable::GetChangedSinceApply(ScriptableVec& objects, ClassId classId) {
    for (CScriptable* object : ChangedSinceApply())
        if (!object->IsDeleted() && Matches(*object, classId)) objects.push_back(object);
}

void CScriptable::MarkAllApplied() {
    std::vector<CScriptable*> changed;
    // Swapping leaves the shared list empty for the next round. Each object's slot is reset to
    // match, or NoteChange would take it for listed and skip it.
    changed.swap(ChangedSinceApply());
    for (CScriptable* object : changed) {
        object->m_changedSlot = UNCHANGED;
        object->m_linksChanged = false;
        // Released, not only emptied: the project's may have held an entry per object.
        if (Extras* extras = object->FindExtras()) extras->removed = {};
        // Without this flag Collect may free the object, which until now had to stay available to
        // the apply.
        if (object->IsDeleted())
            object->m_keptForApply = false;
        else
            object->m_state = STATE_CLEAN;
    }
    // Frees the deleted objects released above. Inside a safe point scope or a hold nothing is
    // freed yet, and they stay pending for a later collection.
    CSafePoint::Collect();
}

void CScriptable::NoteChange() {
    // Only registered objects are committed by an apply.
    if (m_handle == NULL_STCHANDLE || m_changedSlot != UNCHANGED) return;
    std::vector<CScriptable*>& changed = ChangedSinceApply();
    // The object remembers its index, so that ForgetChange can take it out without a search.
    m_changedSlot = static_cast<std::uint32_t>(changed.size());
    changed.push_back(this);
}

void CScriptable::NoteLinkChange() {
    m_linksChanged = true;
    NoteChange();
}

void CScriptable::ForgetChange() {
    if (m_changedSlot == UNCHANGED) return;
    std::vector<CScriptable*>& changed = ChangedSinceApply();
    // The last entry fills the gap, so the order of the list is not kept: forgetting A in A, B, C
    // leaves C, B, with C now at slot 0. If this object is the last one, it is written over
    // itself, which is why its own slot is reset only at the end.
    CScriptable* last = changed.back();
    changed[m_changedSlot] = last;
    last->m_changedSlot = m_changedSlot;
    changed.pop_back();
    m_changedSlot = UNCHANGED;
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const CMetaClass& g_registeredCScriptable = CScriptable::GetMetaClassStatic();

}  // namespace

}  // namespace zel::framework
