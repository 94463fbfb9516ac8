// CLearningBehaviorImpl: the default learning behaviour of the exported learning interface. A behaviour
// starts and stops learning per port, per emulated device and per stream block for the command it works
// for; the default does nothing but keep that command (not owned) and name itself "none".
#pragma once

#include "CLearningCommon.h"

#include <string>
#include <vector>

namespace zel::framework {
class CCommand;
}
namespace zel::core {
class CPort;
}

namespace zel::arp {

class CLearningBehaviorImpl {
public:
    using DeviceArpStates = std::vector<CLearningCommon::CDeviceArpState*>;
    using StreamBlockArpStates = std::vector<CLearningCommon::CStreamBlockArpState*>;

    CLearningBehaviorImpl() = default;

    virtual void StartLearningOnDevice(core::CPort* port, DeviceArpStates* devices);
    virtual void StopLearningOnDevice(core::CPort* port, DeviceArpStates* devices);
    virtual void StartLearningOnStream(core::CPort* port, StreamBlockArpStates* streamBlocks);
    virtual void StopLearningOnStream(core::CPort* port, StreamBlockArpStates* streamBlocks);
    virtual void StartLearningOnPort(core::CPort* port);
    virtual void StopLearningOnPort(core::CPort* port);
    virtual void SetCommand(framework::CCommand* command);
    virtual framework::CCommand* GetCommand();
    virtual std::string GetLearningString();
    virtual ~CLearningBehaviorImpl() = default;

private:
    framework::CCommand* m_command = nullptr;
};

}  // namespace zel::arp
