// One value of an object's data store.
//
// Models the host's property base: the property's id and meta description, the object that owns it
// (whose change handling is told of every change), a switch for change notification, a copy for the
// copy-on-write store, and the text form of the scripting path. Every change is notified at once,
// whatever the property's notify mode; the host's null state and serialisation are left out.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/InPlaceValue.h>
#include <framework/PropertyPool.h>
#include <framework/ValueText.h>

#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>

namespace zel::framework {

class CMetaProperty;
class CScriptable;
class MetaEnumerationInfo;
struct MetaPropertyInfo;

class Property {
public:
    // CZelRunTimeError when meta is null: every property has its description.
    explicit Property(const CMetaProperty* meta);
    virtual ~Property() = default;
    Property& operator=(const Property&) = delete;

    // Objects' copies are many and small.
    static void* operator new(std::size_t bytes) { return PropertyPool::Instance().Allocate(bytes); }
    static void operator delete(void* block, std::size_t bytes) { PropertyPool::Instance().Free(block, bytes); }

    PropId GetPropertyId() const { return m_id; }
    const CMetaProperty& GetMetaProperty() const { return *m_meta; }
    const MetaPropertyInfo& GetMetaInfo() const;
    const std::string& GetName() const;

    // The object whose change handling hears of this property's changes; null in an archetype.
    CScriptable* GetOwner() const { return m_owner; }
    void SetOwner(CScriptable* owner) { m_owner = owner; }

    void EnableNotify(bool enable) { m_notifyEnabled = enable; }
    bool GetEnableNotify() const { return m_notifyEnabled; }
    // Tells owner (when not null) that this property changed, whether or not notification is enabled.
    void Notify(CScriptable* owner);

    // The class the value is read and written through (PropertyT<T> or CollectionProperty<T>), for a
    // typed access that a cast through the whole hierarchy would make costly.
    virtual const std::type_info& GetAccessType() const = 0;
    // Null unless an object's store holds a value of this property in place of a copy of it.
    virtual const InPlaceAccess* GetInPlaceAccess() const { return nullptr; }
    // A copy with the same value, description and notification switch, and no owner.
    virtual std::unique_ptr<Property> Clone() const = 0;
    virtual std::string ToString() const = 0;
    // CZelRunTimeError naming the property when text is not a value of it or the value is refused;
    // the value is then unchanged.
    virtual void FromString(const std::string& text) = 0;

protected:
    Property(const Property& other);

    // Notify the owner when notification is enabled.
    void NotifyChange() {
        if (m_notifyEnabled && m_owner) Notify(m_owner);
    }
    // The enumeration the description refers to, when there is one and its class is registered.
    const MetaEnumerationInfo* FindEnumeration() const;
    // The validator's check, for numeric values; the value's text is made only to refuse it.
    template <typename N>
    void CheckNumber(N value) const {
        if (!AcceptsNumber(static_cast<long double>(value))) ThrowOutOfRange(valuetext::ToText(value));
    }
    bool AcceptsNumber(long double value) const;
    [[noreturn]] void ThrowOutOfRange(const std::string& valueText) const;
    [[noreturn]] void ThrowInvalidText(const std::string& text) const;
    [[noreturn]] void ThrowRefused(const std::string& valueText, const std::string& reason) const;

private:
    const CMetaProperty* m_meta;
    CScriptable* m_owner = nullptr;
    // Kept here: the stores compare ids in every look-up. Beside the switch, so that the two share a word.
    PropId m_id;
    bool m_notifyEnabled = true;
};

}  // namespace zel::framework
