// core::CPort ("Port"): one test port of the chassis, a child of the project, and the messenger through
// which the RPC manager talks to the port's software on the chassis.
//
// Carries the port's online state (the plug-in follows it through property-change delegates), its
// location, its link state, its PHYs with the active one, and the emulated devices bound to it.
// Reservation, port groups and the chassis connection itself are left out: whoever connects the port
// gives it its transport (Messenger::SetTransport) and keeps its link state.
#pragma once

#include <core/Messenger.h>
#include <framework/CScriptable.h>

#include <string>

namespace zel::core {

class CPhy;

class CPort : public framework::CScriptable, public Messenger {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01028000;
    static constexpr framework::PropId PROP_LOCATION = 0x01028001;
    static constexpr framework::PropId PROP_ONLINE = 0x01028004;
    static constexpr framework::PropId PROP_LINK_UP = 0x01028005;
    // Port to its active PHY, direction 0 from the port.
    static constexpr framework::RelationId RELATION_ACTIVE_PHY = 0x01000006;

    // Forgets itself in the RPC manager while it can still give its name to its unanswered requests.
    ~CPort() override;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    bool GetOnline() const { return GetBool(PROP_ONLINE); }
    void SetOnline(bool online) { Set(PROP_ONLINE, online); }
    // Where the port is on the chassis, "//chassis/slot/port".
    std::string GetLocation() const { return GetString(PROP_LOCATION); }
    void SetLocation(const std::string& location) { Set(PROP_LOCATION, location); }
    bool GetLinkUp() const { return GetBool(PROP_LINK_UP); }
    void SetLinkUp(bool up) { Set(PROP_LINK_UP, up); }
    // The name followed by the location in parentheses, or the name alone while there is no location.
    // Kept once made, until either changes: faults and every report line name the port.
    const std::string& GetDisplayName() const;

    // Null while the port has no active PHY.
    CPhy* GetCurrentActivePhy() const;
    // Makes phy the one active PHY of the port.
    void SetActivePhy(CPhy& phy);

    // The emulated devices bound to the port (device-port relation, from the port's side).
    void GetDevices(framework::ScriptableVec& devices) const;

    std::string GetMessengerName() const override { return GetDisplayName(); }

protected:
    CPort() = default;
    void OnPropertyModified(framework::PropId id) override;

private:
    static framework::CScriptable* Create();

    // Empty until made.
    mutable std::string m_displayName;
};

}  // namespace zel::core
