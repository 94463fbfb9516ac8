// framework::CZelSystem: the host system object. Here it carries only whether the host runs in
// simulation mode (no chassis behind the ports), which is off unless a test or scenario turns it on;
// the project below it is reached through CProject.
#pragma once

namespace zel::framework {

class CZelSystem {
public:
    static CZelSystem& Instance();

    bool GetInSimulationMode() const { return m_inSimulationMode; }
    void SetInSimulationMode(bool inSimulationMode) { m_inSimulationMode = inSimulationMode; }

    CZelSystem(const CZelSystem&) = delete;
    CZelSystem& operator=(const CZelSystem&) = delete;

private:
    CZelSystem() = default;

    bool m_inSimulationMode = false;
};

}  // namespace zel::framework
