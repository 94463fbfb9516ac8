// The base of every object of the host's object model.
//
// Models the host's scriptable object: a handle in CHandleRegistry; a class (GetMetaClass) whose
// archetype seeds the object's copy-on-write data store; typed and text access to the properties, with
// validation and synchronous change notification; typed, directed relations to other objects; deletion
// that hides an object at once and frees it at a safe point (CSafePoint); and the object state that an
// apply reads. Cloning is CCloneCommand's. Leaves out saving and loading, the IL mapping, automatic
// object names beyond a default "<class> <n>", and events other than property and relation changes.
//
// A class on the pattern keeps no data members of its own: a factory and a destroy callback go to its
// CMetaClass, its builder describes its properties and fills its archetype, and its accessors go
// through Set/Get by PropId. Objects are made by CScriptableCreator (or allocated and then given
// InitScriptable) and released with MarkDelete.
#pragma once

#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>
#include <fastdelegate/FastDelegate.h>
#include <framework/BaseTypes.h>
#include <framework/CollectionProperty.h>
#include <framework/CowDataStore.h>
#include <framework/Delegate.h>
#include <framework/FlatMap.h>
#include <framework/InPlaceValue.h>
#include <framework/ObjectLinks.h>
#include <framework/PropertyPool.h>
#include <framework/PropertyT.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace zel::framework {

class CMetaClass;
class CScriptable;

using ScriptableVec = std::vector<CScriptable*>;

class CScriptable {
public:
    static constexpr ClassId CLASS_ID = 0x00001000;
    static constexpr PropId PROP_NAME = 0x00001001;
    static constexpr PropId PROP_ACTIVE = 0x00001002;

    // Object states (GetObjectState).
    enum : std::uint8_t {
        STATE_NEW = 0,
        STATE_MODIFIED = 1,
        STATE_DELETED = 2,
        // Unchanged since the last apply.
        STATE_CLEAN = 3,
    };

    using PropertyChangeDelegate = Delegate<fastdelegate::FastDelegate2<CScriptable*, PropId>>;

    // Objects are many and small: carved from the property pool, with no allocator header each. A class
    // of the model aligns to 8 at most.
    static void* operator new(std::size_t bytes) { return PropertyPool::Instance().Allocate(bytes); }
    // The factories' form: null where the pool could not grow.
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, std::size_t bytes) { PropertyPool::Instance().Free(block, bytes); }

    virtual ~CScriptable();
    CScriptable(const CScriptable&) = delete;
    CScriptable& operator=(const CScriptable&) = delete;

    // ---- class
    static const CMetaClass& GetMetaClassStatic();
    virtual const CMetaClass& GetMetaClass() const;
    virtual bool IsSingleton() const { return false; }
    ClassId GetClassId() const;
    // Whether the object's class is classId or derives from it.
    bool IsTypeOf(ClassId classId) const;

    // ---- identity
    // Makes an allocated object a live one: registers it under handle (the next free one when 0),
    // gives it its default name, adds it to parent (parent-child, when not null), creates its default
    // children when asked and runs OnInit when asked. CZelRunTimeError when it is initialised already,
    // the handle is taken or the parent is deleted.
    void InitScriptable(StcHandle handle, bool createDefaultChildren, CScriptable* parent, bool runOnInit);
    StcHandle GetObjectHandle() const { return m_handle; }
    std::string GetName() const;
    void SetName(const std::string& name);
    bool GetActive() const;
    void SetActive(bool active);

    // ---- properties by id; an id the object lacks, or a type the property is not of, raises
    // CZelRunTimeError, and so does a value its validator refuses (the value is then unchanged).
    CowDataStore& GetDataStore() {
        if (!m_store.GetArchetype()) BindStore();
        return m_store;
    }
    const CowDataStore& GetDataStore() const {
        if (!m_store.GetArchetype()) BindStore();
        return m_store;
    }

    // On a property that is not a text, the text is converted as on the scripting path.
    void Set(PropId id, const std::string& value);
    void Set(PropId id, const char* value) { Set(id, std::string(value)); }
    void Set(PropId id, std::uint8_t value) { SetValue(id, value); }
    void Set(PropId id, std::uint16_t value) { SetValue(id, value); }
    void Set(PropId id, std::uint32_t value) { SetValue(id, value); }
    void Set(PropId id, bool value) { SetValue(id, value); }
    void Set(PropId id, const common::CIpAddress& value) { SetValue(id, value); }
    void Set(PropId id, const common::CIpv6Address& value) { SetValue(id, value); }
    void Set(PropId id, const common::CMacAddress& value) { SetValue(id, value); }

    // The text of any property; a text property's own value.
    std::string GetString(PropId id) const;
    void Get(PropId id, std::string& text) const { text = GetString(id); }
    std::uint8_t GetU8(PropId id) const { return GetValue<std::uint8_t>(id); }
    std::uint16_t GetU16(PropId id) const { return GetValue<std::uint16_t>(id); }
    std::uint32_t GetU32(PropId id) const { return GetValue<std::uint32_t>(id); }
    bool GetBool(PropId id) const { return GetValue<bool>(id); }
    common::CIpAddress GetIp(PropId id) const { return GetValue<common::CIpAddress>(id); }
    common::CIpv6Address GetIpv6(PropId id) const { return GetValue<common::CIpv6Address>(id); }
    common::CMacAddress GetMac(PropId id) const { return GetValue<common::CMacAddress>(id); }

    // A value held in place (InPlaceValue) and a text, which may be held in place too, are read as a
    // copy, any other by reference.
    template <typename T>
    using ValueRead = std::conditional_t<HELD_IN_PLACE<T> || std::is_same_v<T, std::string>, T, const T&>;
    template <typename T>
    ValueRead<T> GetValue(PropId id) const {
        KeepDefaultNameOf(id);
        const CowDataStore::Held held = FindHeld(id);
        return ValueOf(held, TypedAs<PropertyT<T>>(*held.property));
    }
    // Copies the property into the object's own layer only when the value changes and is accepted; a
    // small value or a short text is held in place, and leaves the layer when it is the default again.
    template <typename T>
    void SetValue(PropId id, const T& value) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (id == PROP_NAME && m_defaultNameNumber != 0) {
                RenameFromDefault(value);
                return;
            }
        }
        const CowDataStore::Held held = FindHeld(id);
        const auto& current = TypedAs<PropertyT<T>>(*held.property);
        if (IsOwnCopy(current)) {
            const_cast<PropertyT<T>&>(current).SetValue(value);
            return;
        }
        // Not in the own layer, current is the archetype's: the value is held or copied from it, with no
        // second look-up.
        if constexpr (HELD_IN_PLACE<T>) {
            if (ValueOf(held, current) == value) return;
            current.Validate(value);
            HoldInPlace(current, ToInPlace(value));
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (held.inPlace ? held.inPlace->TextEquals(value) : current.GetValue() == value) return;
            current.Validate(value);
            HoldText(current, value);
        } else {
            if (current.GetValue() == value) return;
            current.Validate(value);
            static_cast<PropertyT<T>&>(GetDataStore().CopyIn(current, this)).Assign(value);
        }
    }
    // The collection, with this object recorded as its owner.
    template <typename T>
    CollectionProperty<T>& GetCollection(PropId id) {
        auto& collection = MutablePropertyAs<CollectionProperty<T>>(id);
        collection.SetOwner(this);
        return collection;
    }
    template <typename T>
    const CollectionProperty<T>& GetCollection(PropId id) const {
        KeepDefaultNameOf(id);
        return TypedAs<CollectionProperty<T>>(*FindHeld(id).property);
    }

    // ---- properties by name (the scripting path); names compare without regard to case. An unknown
    // name or a text that is not a value of the property raises CZelRunTimeError.
    PropId GetPropertyId(const std::string& name) const;
    void Set(const std::string& name, const std::string& text) { Set(GetPropertyId(name), text); }
    std::string Get(const std::string& name) const { return GetString(GetPropertyId(name)); }
    void Get(const std::string& name, std::string& text) const { text = Get(name); }

    // ---- change notification: called with (this object, property id) right after the value changed,
    // over a snapshot of the registrations; a delegate removed meanwhile is not called. Registering an
    // equal delegate again keeps one.
    void RegisterPropertyChangeDelegate(PropId id, const PropertyChangeDelegate& delegate);
    void UnregisterPropertyChangeDelegate(PropId id, const PropertyChangeDelegate& delegate);
    // How many delegates are registered for id.
    std::size_t CountPropertyChangeDelegates(PropId id) const;

    // ---- relations: RelationType {direction, id}, direction 0 from this object as the relation's
    // source, 1 with this object as its destination. Class id 0 matches every class; deleted objects
    // are never returned. A parent-child link gives a child its one parent (a new parent replaces the
    // old). CZelRunTimeError for a link to itself, to or from a deleted object, a direction other than
    // 0 and 1, more than 2^21 links of one kind on an object, or a 257th relation id ever linked.
    // Results are appended to objects.
    void AddObject(CScriptable& other, RelationType type = {0, PARENT_CHILD});
    bool RemoveObject(CScriptable& other, RelationType type = {0, PARENT_CHILD});
    bool ContainsObject(const CScriptable& other, RelationType type = {0, PARENT_CHILD}) const;
    // Makes other the one object linked under type: the other links of type are removed first.
    void SetObject(CScriptable& other, RelationType type);
    CScriptable* GetObject(ClassId classId, RelationType type = {0, PARENT_CHILD}) const;
    void GetObjects(ScriptableVec& objects, ClassId classId, RelationType type = {0, PARENT_CHILD}) const;
    CScriptable* GetObject(const std::string& className, RelationType type = {0, PARENT_CHILD}) const;
    void GetObjects(ScriptableVec& objects, const std::string& className,
                    RelationType type = {0, PARENT_CHILD}) const;
    CScriptable* GetParent() const { return GetObject(0, {1, PARENT_CHILD}); }
    // The children of classId, as GetObjects gives them, read through the registry's index of the class
    // when the class has fewer objects than this object has children: the other children are not read.
    void GetChildrenOfClass(ScriptableVec& children, ClassId classId) const;
    // Objects that an apply has seen and that left this relation of the object since (deleted or
    // unlinked); kept until MarkAllApplied.
    void GetRemovedObjects(ScriptableVec& objects, ClassId classId, RelationType type = {0, PARENT_CHILD}) const;
    // Related objects that are new or modified since the last apply.
    void GetModifiedObjects(ScriptableVec& objects, ClassId classId, RelationType type = {0, PARENT_CHILD}) const;

    // ---- deletion and states
    // Hides the object at once (IsDeleted, state deleted, unlinked from every relation) and frees it at
    // the next safe point. deleteChildren deletes its parent-child children the same way; runHooks calls
    // OnMarkDelete and the OnRelationModified of both ends of every link removed.
    void MarkDelete(bool deleteChildren = true, bool runHooks = true);
    bool IsDeleted() const { return m_state == STATE_DELETED; }
    std::uint8_t GetObjectState() const { return m_state; }
    // STATE_NEW, STATE_MODIFIED or STATE_CLEAN; CZelRunTimeError for another value. A deleted object
    // keeps its state.
    void SetObjectState(std::uint8_t state);
    // The live objects of classId (0: every class) that an apply has something to commit for: new,
    // modified, or with links changed since the last apply. Appended to; costs in proportion to them.
    static void GetChangedSinceApply(ScriptableVec& objects, ClassId classId);
    // What a successful apply ends with: every live object is unchanged since the last apply, the
    // removed lists are emptied and the deleted objects they kept are freed at the next safe point.
    // Costs in proportion to the objects changed since the last apply.
    static void MarkAllApplied();

protected:
    CScriptable();

    // Hooks. OnInit runs once the object is fully made (its result is not used); OnCreateDefaultChild
    // after the default children of the relations are made; OnPropertyModified after every change,
    // before the delegates.
    virtual bool OnInit() { return true; }
    virtual void OnCreateDefaultChild() {}
    virtual void OnPropertyModified(PropId id);
    virtual void OnMarkDelete() {}
    // On a copy that CCloneCommand made of source (of the same class), once its properties are copied:
    // what the class keeps outside its properties.
    virtual void OnCopied(const CScriptable& /*source*/) {}
    // type is as this object sees the link.
    virtual void OnRelationModified(RelationType type, CScriptable& other, bool added);

private:
    friend class Property;
    friend class CSafePoint;
    friend class CCloneCommand;
    // Keeps the two ends of a link pointing at each other's places.
    friend class ObjectLinks;

    static CScriptable* Create();
    static const CMetaClass& InitStaticMetaClass();

    void PropertyChanged(PropId id);
    void FirePropertyChange(PropId id);

    // CZelRunTimeError when the object has no property id.
    CowDataStore::Held FindHeld(PropId id) const {
        const CowDataStore::Held held = GetDataStore().Find(id);
        if (!held.property) ThrowNoProperty(id);
        return held;
    }
    // The property that may be changed in place, copied into the own layer if need be; a value held in
    // place is not handed out so.
    Property& FindMutableProperty(PropId id);
    // Null when property is not accessed through P.
    template <typename P>
    static const P* As(const Property& property) {
        return property.GetAccessType() == typeid(P) ? static_cast<const P*>(&property) : nullptr;
    }
    template <typename P>
    const P& TypedAs(const Property& property) const {
        const P* typed = As<P>(property);
        if (!typed) ThrowWrongType(property);
        return *typed;
    }
    template <typename P>
    P& MutablePropertyAs(PropId id) {
        Property& property = FindMutableProperty(id);
        if (!As<P>(property)) ThrowWrongType(property);
        return static_cast<P&>(property);
    }
    // The value held, of which property is the own copy or the default.
    template <typename T>
    static ValueRead<T> ValueOf(const CowDataStore::Held& held, const PropertyT<T>& property) {
        if constexpr (HELD_IN_PLACE<T>) {
            if (held.inPlace) return FromInPlace<T>(*held.inPlace->GetInPlace());
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (held.inPlace) return held.inPlace->GetText();
        }
        return property.GetValue();
    }
    // Holds value for shared, the archetype's property, in the own layer and notifies the change.
    void HoldInPlace(const Property& shared, const InPlaceValue& value);
    // The same for a text of shared, a text property, held in place or in a copy.
    void HoldText(const PropertyT<std::string>& shared, const std::string& text);
    // Whether property is in this object's own layer, where it may be changed in place.
    bool IsOwnCopy(const Property& property) const { return property.GetOwner() == this; }
    [[noreturn]] void ThrowWrongType(const Property& property) const;
    [[noreturn]] void ThrowNoProperty(PropId id) const;
    std::string Describe() const;
    void BindStore() const;
    // "<class> <n>", the name of an object that was never named.
    std::string DefaultName() const;
    // Copies the default name into the own layer, unannounced: it is what the object had been called.
    void KeepDefaultName() const;
    // Names an object that has its default name, without a copy of the default beside the new name.
    void RenameFromDefault(const std::string& name);
    // Every read of a property goes through here: the name found is the one the object is called.
    void KeepDefaultNameOf(PropId id) const {
        if (id == PROP_NAME && m_defaultNameNumber != 0) KeepDefaultName();
    }

    void CheckLink(const CScriptable& other, RelationType type) const;
    bool Unlink(ObjectLinks::Key key, CScriptable& other, bool runHooks);
    void DetachAll(bool runHooks);
    bool WasApplied() const;
    void RecordRemoval(ObjectLinks::Key key, const CScriptable& other);
    void ForgetRemoval(ObjectLinks::Key key, const CScriptable& other);
    template <typename Keep>
    void CollectLinked(ScriptableVec& objects, ClassId classId, RelationType type, Keep keep) const;
    bool HasFewerOfClassThanChildren(ClassId classId) const;
    // The place of this object in parent's children; nothing when parent is not its parent.
    std::optional<std::uint32_t> PlaceUnder(const CScriptable& parent) const;
    void CreateDefaultChildren();
    void NoteChange();
    void NoteLinkChange();
    void ForgetChange();

    // An object that an apply has seen and that left the relation key since.
    struct Removal {
        ObjectLinks::Key key;
        StcHandle handle;
    };
    // What most objects never have, kept out of line by object and made on first use: no pointer in
    // every object. Every object deleted after an apply makes one with room for its removals, from the
    // pool's free lists; the map's nodes and buckets are the heap's.
    struct Extras {
        static void* operator new(std::size_t bytes) { return PropertyPool::Instance().Allocate(bytes); }
        static void operator delete(void* block, std::size_t bytes) { PropertyPool::Instance().Free(block, bytes); }

        // In the order the links went, every kind in one vector: no map entry or vector per kind.
        std::vector<Removal, PropertyPoolAllocator<Removal>> removed;
        FlatMap<PropId, PropertyChangeDelegate> propertyDelegates;
    };
    static std::unordered_map<const CScriptable*, std::unique_ptr<Extras>>& ExtrasByObject();
    // Null when the object has none.
    Extras* FindExtras() const { return m_hasExtras ? &ExtrasOf() : nullptr; }
    Extras& ExtrasOf() const;
    Extras& MutableExtras();
    bool HasRemovals() const {
        const Extras* extras = FindExtras();
        return extras && !extras->removed.empty();
    }
    // Null when none is registered for id.
    const PropertyChangeDelegate* FindDelegates(PropId id) const;

    // The handle takes the rest of the store's last word.
    [[no_unique_address]] mutable CowDataStore m_store;
    StcHandle m_handle = NULL_STCHANDLE;
    ObjectLinks m_links;
    // The object's place in CSafePoint's list while it waits to be freed.
    static constexpr std::uint32_t NOT_PENDING = static_cast<std::uint32_t>(-1);
    std::uint32_t m_pendingSlot = NOT_PENDING;
    // The object's place in the list of objects changed since the last apply.
    static constexpr std::uint32_t UNCHANGED = static_cast<std::uint32_t>(-1);
    std::uint32_t m_changedSlot = UNCHANGED;
    // The n of the default name while no name is in the own layer; 0 once one is.
    mutable std::uint32_t m_defaultNameNumber = 0;
    // STATE_DELETED once deleted, and then for good.
    std::uint8_t m_state = STATE_NEW;
    // Deleted after an apply saw it: freed only once the next apply has read the removed lists.
    bool m_keptForApply = false;
    bool m_linksChanged = false;
    // Whether ExtrasByObject holds the object's extras.
    bool m_hasExtras = false;
};

}  // namespace zel::framework
