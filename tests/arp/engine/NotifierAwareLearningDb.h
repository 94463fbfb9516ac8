// The plug-in's learning database as the ARP/ND start sees it, installed in its place for a test: every
// question goes to the database, except two that the test can see for itself. A port's state notifier is
// in place when the IL event handler holds a committed notifier on the port's StateNotification
// registration (jobs' notifiers are never registered there); the interfaces without an IL handle are
// the ones the test names.
#pragma once

#include "ArpNdIlEventHandler.h"
#include "ILearningDb.h"
#include "LearningDb.h"

#include <cstdint>
#include <map>

namespace zel::arp::test {

class NotifierAwareLearningDb : public ILearningDb {
public:
    NotifierAwareLearningDb() : m_db(CLearningDb::Instance()) { ILearningDb::Install(this); }
    ~NotifierAwareLearningDb() override { ILearningDb::Install(&m_db); }
    NotifierAwareLearningDb(const NotifierAwareLearningDb&) = delete;
    NotifierAwareLearningDb& operator=(const NotifierAwareLearningDb&) = delete;

    void SetUnconfigured(std::uint32_t port, const HandleVec& interfaces) { m_unconfigured[port] = interfaces; }

    bool HasPortNotifier(std::uint32_t port) const override {
        const CArpNdIlEventHandler& handler = CArpNdIlEventHandler::Instance();
        for (std::uint32_t notifier : handler.GetPortNotifiers(port))
            if (handler.IsNotifierCommitted(notifier)) return true;
        return false;
    }
    void GetUnconfiguredInterfacesOnPort(std::uint32_t port, HandleVec& interfaces) const override {
        if (const auto found = m_unconfigured.find(port); found != m_unconfigured.end())
            interfaces.insert(interfaces.end(), found->second.begin(), found->second.end());
    }

    bool HasPort(std::uint32_t port) const override { return m_db.HasPort(port); }
    bool GetAllInterfacesOnPort(std::uint32_t port, HandleVec& interfaces, HandleVec& ilHandles,
                                HandleVec& notifiers) const override {
        return m_db.GetAllInterfacesOnPort(port, interfaces, ilHandles, notifiers);
    }
    bool GetAllInterfacesOnDevice(std::uint32_t port, std::uint32_t device, HandleVec& interfaces,
                                  HandleVec& ilHandles, HandleVec& notifiers) const override {
        return m_db.GetAllInterfacesOnDevice(port, device, interfaces, ilHandles, notifiers);
    }
    bool GetAllStreamBlocksOnPort(std::uint32_t port, HandleVec& streamBlocks, HandleVec& streamIndexes,
                                  HandleVec& notifiers) const override {
        return m_db.GetAllStreamBlocksOnPort(port, streamBlocks, streamIndexes, notifiers);
    }
    bool GetStreamBlockOnPort(std::uint32_t port, std::uint32_t streamBlock, std::uint32_t& streamIndex,
                              std::uint32_t& notifier) const override {
        return m_db.GetStreamBlockOnPort(port, streamBlock, streamIndex, notifier);
    }
    void RegisterStateNotification(std::uint32_t port, std::uint32_t notifier, const HandleVec& streamBlocks,
                                   const HandleVec& interfaces) override {
        m_db.RegisterStateNotification(port, notifier, streamBlocks, interfaces);
    }
    void UnRegisterStateNotification(std::uint32_t port, std::uint32_t notifier) override {
        m_db.UnRegisterStateNotification(port, notifier);
    }

private:
    CLearningDb& m_db;
    std::map<std::uint32_t, HandleVec> m_unconfigured;
};

}  // namespace zel::arp::test
