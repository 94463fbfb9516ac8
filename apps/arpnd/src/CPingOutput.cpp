/*
 * Gathers the text that programs on the ports send in notifications, one entry per program. The
 * constructor registers a listener for each port, OnOutput appends each piece of text to its
 * program's entry, and Collect copies the entries into the report.
 */
#include "arpnd/CPingOutput.h"

#include <wynrpc/Message.h>

namespace zel::arpnd {
namespace {

const char* const kOutputNotify = "command_2.OutputNotify";
constexpr std::int32_t kIlGroup = 1;
constexpr std::int32_t kNotification = 0;
// A program whose first line names no device of the port (a refused command line).
const char* const kNoDevice = "-";

}  // namespace

CPingOutput::CPingOutput(const CHostProject& project)
    : m_project(project), m_delegate(core::CRpcManager::ResponseHandler(this, &CPingOutput::OnOutput)) {
    for (const CHostProject::PortEntry& entry : project.Ports()) {
        // The listener is allocated on its own because its address is registered as the callback
        // context and must not change when the vector grows.
        auto listener = std::make_unique<Listener>(Listener{&entry, 0, {}});
        core::CRpcManager::Instance().RegisterForNotification(*entry.port, kOutputNotify, m_delegate, listener.get(),
                                                              &listener->registration);
        m_listeners.push_back(std::move(listener));
    }
}

CPingOutput::~CPingOutput() {
    // The registrations hold pointers to the listeners, so they are withdrawn before the listeners
    // are destroyed.
    for (const auto& listener : m_listeners)
        core::CRpcManager::Instance().DeregisterForNotification(*listener->entry->port, listener->registration);
}

void CPingOutput::OnOutput(std::uint16_t, wynrpc::Message* notification, void* context) {
    if (!notification || notification->get_msg_type() != kNotification) return;
    auto& listener = *static_cast<Listener*>(context);
    const std::int32_t processId = notification->get_member_int32(kIlGroup, "processId");
    const std::string text = notification->get_member_string(kIlGroup, "output");
    // Process IDs are kept per listener, so equal IDs on two ports stay separate programs. If two
    // programs are known, a new ID maps to index 2, which is where the entry is then added.
    const auto [found, isNew] = listener.programs.try_emplace(processId, m_programs.size());
    if (isNew) m_programs.push_back({DeviceNamedBy(listener.entry->name, text), listener.entry->name, ""});
    m_programs[found->second].text += text;
}

std::string CPingOutput::DeviceNamedBy(const std::string& port, const std::string& firstLine) const {
    for (const CHostProject::InterfaceEntry& entry : m_project.Interfaces())
        if (m_project.PortOf(entry).name == port &&
            firstLine.find(" from " + m_project.IpLayer(entry).Get("Address") + " ") != std::string::npos)
            return std::string(m_project.DeviceName(entry));
    return kNoDevice;
}

void CPingOutput::Collect(RunReport& report) const {
    report.pingOutputs = m_programs;
}

}  // namespace zel::arpnd
