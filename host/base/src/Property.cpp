/*
 * Ties a property to its meta property, which supplies the name, type, validator and enumeration,
 * so the property itself keeps just the pointer, the id and a notify flag. The Throw helpers turn
 * a refused value into an error that names the property.
 */
#include <framework/Property.h>

#include <framework/CMetaClass.h>
#include <framework/CMetaClassManager.h>
#include <framework/CMetaProperty.h>
#include <framework/CScriptable.h>
#include <framework/CZelRunTimeError.h>

namespace zel::framework {

namespace {

const CMetaProperty* Required(const CMetaProperty* meta) {
    if (!meta) throw CZelRunTimeError("A property needs its meta property");
    return meta;
}

}  // namespace

// Members initialise in declaration order, so `m_meta` must be declared ahead of `m_id`: Required
// then throws on null before `meta` is dereferenced.
Property::Property(const CMetaProperty* meta) : m_meta(Required(meta)), m_id(meta->GetPropertyId()) {}

Property::Property(const Property& other)
    : m_meta(other.m_meta), m_id(other.m_id), m_notifyEnabled(other.m_notifyEnabled) {}

const MetaPropertyInfo& Property::GetMetaInfo() const { return m_meta->GetMetaInfo(); }

const std::string& Property::GetName() const { return m_meta->GetName(); }

void Property::Notify(CScriptable* owner) {
    if (owner) owner->PropertyChanged(m_id);
}

// The enumeration is looked up by name in the class that declares it, through the class manager.
// Null comes back when the property names no enumeration or that class is not found.
const MetaEnumerationInfo* Property::FindEnumeration() const {
    const MetaPropertyInfo::EnumerationRef& ref = GetMetaInfo().enumeration;
    if (ref.name.empty()) return nullptr;
    const CMetaClass* declaring = CMetaClassManager::Instance().GetClass(ref.classId);
    return declaring ? declaring->FindEnumeration(ref.name) : nullptr;
}

bool Property::AcceptsNumber(long double value) const { return GetMetaInfo().validator.Accepts(value); }

void Property::ThrowOutOfRange(const std::string& valueText) const {
    GetMetaInfo().validator.Refuse(valueText, GetName());
}

void Property::ThrowInvalidText(const std::string& text) const {
    throw CZelRunTimeError("Invalid value \"" + text + "\" for property " + GetName() + " of type " +
                           (GetMetaInfo().typeName.empty() ? "?" : GetMetaInfo().typeName));
}

void Property::ThrowRefused(const std::string& valueText, const std::string& reason) const {
    throw CZelRunTimeError("Value " + valueText + " of property " + GetName() + " is " + reason);
}

}  // namespace zel::framework
