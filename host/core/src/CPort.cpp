/*
 * Models a port with its location and its online and link state, and links it to its active phy
 * and its devices. The display name is built on demand, cached in m_displayName and emptied when
 * the name or location changes.
 */
#include <core/CPort.h>

#include <core/CEmulatedDevice.h>
#include <core/CPhy.h>
#include <core/CRpcManager.h>
#include <framework/HostClass.h>
#include <framework/ScriptableCast.h>

namespace zel::core {

framework::CScriptable* CPort::Create() { return new CPort; }

// Runs while the port's members and base still exist, so the manager is handed a port it can still
// use as a key.
CPort::~CPort() { CRpcManager::Instance().ForgetMessenger(*this); }

const framework::CMetaClass& CPort::GetMetaClassStatic() {
    static const framework::HostClass hostClass(
        CLASS_ID, "Port", CScriptable::GetMetaClassStatic(), &Create,
        {framework::HostProperty::Single<std::string>(PROP_LOCATION, "Location", ""),
         framework::HostProperty::Single<bool>(PROP_ONLINE, "Online", false),
         framework::HostProperty::Single<bool>(PROP_LINK_UP, "LinkUp", false)});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CPort::GetMetaClass() const { return GetMetaClassStatic(); }

// Returns a reference into the cache, or into it after filling it. A caller that needs the text
// beyond the next change of name or location must copy it.
const std::string& CPort::GetDisplayName() const {
    if (!m_displayName.empty()) return m_displayName;
    const std::string& name = GetValue<std::string>(PROP_NAME);
    const std::string& location = GetValue<std::string>(PROP_LOCATION);
    if (location.empty()) return m_displayName.assign(name);
    // The 3 extra characters are " (" and ")": name "P1" with location "lab" gives "P1 (lab)", 2 +
    // 3 + 3 = 8 characters.
    m_displayName.reserve(name.size() + location.size() + 3);
    return m_displayName.assign(name).append(" (").append(location).append(")");
}

void CPort::OnPropertyModified(framework::PropId id) {
    CScriptable::OnPropertyModified(id);
    // An empty string stands for "not built yet". Any further property used in the display name
    // has to be added here, or the old text would stay.
    if (id == PROP_NAME || id == PROP_LOCATION) m_displayName.clear();
}

CPhy* CPort::GetCurrentActivePhy() const {
    return framework::ScriptableCast<CPhy>(GetObject(CPhy::CLASS_ID, {0, RELATION_ACTIVE_PHY}));
}

// Uses the same relation pair as GetCurrentActivePhy, which is how the phy set here is found
// there.
void CPort::SetActivePhy(CPhy& phy) { SetObject(phy, {0, RELATION_ACTIVE_PHY}); }

void CPort::GetDevices(framework::ScriptableVec& devices) const {
    GetObjects(devices, CEmulatedDevice::CLASS_ID, {1, CEmulatedDevice::RELATION_DEVICE_PORT});
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCPort = CPort::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
