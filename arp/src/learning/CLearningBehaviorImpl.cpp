/*
 * A learning behaviour that does nothing: starting or stopping on a device, stream or port ignores
 * its arguments and changes no state. All it keeps is the command pointer.
 */
#include "CLearningBehaviorImpl.h"

namespace zel::arp {

void CLearningBehaviorImpl::StartLearningOnDevice(core::CPort*, DeviceArpStates*) {}

void CLearningBehaviorImpl::StopLearningOnDevice(core::CPort*, DeviceArpStates*) {}

void CLearningBehaviorImpl::StartLearningOnStream(core::CPort*, StreamBlockArpStates*) {}

void CLearningBehaviorImpl::StopLearningOnStream(core::CPort*, StreamBlockArpStates*) {}

void CLearningBehaviorImpl::StartLearningOnPort(core::CPort*) {}

void CLearningBehaviorImpl::StopLearningOnPort(core::CPort*) {}

void CLearningBehaviorImpl::SetCommand(framework::CCommand* command) { m_command = command; }

// Hands back the pointer last given to SetCommand, null included.
framework::CCommand* CLearningBehaviorImpl::GetCommand() { return m_command; }

std::string CLearningBehaviorImpl::GetLearningString() { return "none"; }

}  // namespace zel::arp
