// Where the port's command service puts what its processes write and how they end.
#pragma once

#include <cstdint>
#include <string>

namespace zel::chassis {

class ICommandObserver {
public:
    virtual ~ICommandObserver() = default;
    virtual void OnOutput(std::uint32_t notifyId, std::int32_t processId, const std::string& line) = 0;
    virtual void OnExit(std::uint32_t notifyId, std::int32_t processId, std::int32_t exitCode) = 0;
};

}  // namespace zel::chassis
