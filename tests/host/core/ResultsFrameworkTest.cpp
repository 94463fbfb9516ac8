// The results framework as a handler sees it: a locator finds the carriers of a result type along its
// data-model paths, a subscription info map pairs them with their subscriptions, and the result module
// hands subscriptions to the handler serving their type and keeps what each one shows.
#include <core/CDefaultResultLocator.h>
#include <core/CEmulatedDevice.h>
#include <core/CPort.h>
#include <core/CResultModule.h>
#include <core/CSubscriptionInfoMap.h>
#include <framework/CResult.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>

#include "support/ProjectBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zel::core {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using framework::CScriptable;
using framework::ScriptableVec;

constexpr ResultType kResultsOfPorts{CPort::CLASS_ID, framework::CResult::CLASS_ID};
// Followed from the carrier to its result, both when linking one and when looking for it.
constexpr framework::RelationType kResultChild{0, framework::RESULT_CHILD};

class ProjectToPortLocator : public CDefaultResultLocator {
public:
    // The type is ignored: the single path leads from the project to its ports, the carriers of
    // the only type used here.
    void GetDataModelPaths(const ResultType&, std::vector<DataModelPath>& paths) const override {
        paths.push_back({framework::CProject::CLASS_ID, CPort::CLASS_ID});
    }
};

// Shows, for each carrier its subscriptions cover, a result object it makes and links.
class ShowingHandler : public CResultHandler {
public:
    std::string GetName() const override { return "showing"; }
    std::vector<ResultType> GetResultTypeVector() const override { return {kResultsOfPorts}; }
    void HandleSubscribe(const ResultSubscription& subscription, std::uint32_t handle) override {
        // Only stores a copy. Results are made and announced later, in UpdateSubscription.
        m_current[handle] = subscription;
    }
    void HandleUnsubscribe(std::uint32_t handle) override {
        // Kept before the erase because UpdateSubscription still needs to know what the
        // subscription covered in order to withdraw its results.
        m_removed.push_back(m_current.at(handle));
        m_current.erase(handle);
    }
    void UpdateSubscription() override {
        // Pointers into m_current and m_removed, so neither container may change until the two
        // maps built from them are done.
        ResultSubVec current, removed;
        for (const auto& [handle, subscription] : m_current) current.push_back(&subscription);
        for (const auto& subscription : m_removed) removed.push_back(&subscription);
        CSubscriptionInfoMap shown(m_locator, current);
        const CSubscriptionInfoMap hidden(m_locator, removed);
        // A carrier gets at most one result, however many subscriptions cover it. With one
        // subscription on the project and one on p2, p2 comes up twice but its result is created
        // only the first time.
        for (const auto& [carrier, subscription] : shown)
            if (!carrier->GetObject(framework::CResult::CLASS_ID, kResultChild))
                carrier->AddObject(*framework::CScriptableCreator::Create(framework::CResult::CLASS_ID, carrier),
                                   kResultChild);
        // Takes withdrawn pairs out before announcing, so that a result is not shown for a
        // subscription that is ending.
        shown -= hidden;
        shown.NotifyResult();
        hidden.NotifyDeleteResult();
        // Comes last because hidden was built from pointers to these entries; without it the next
        // update would withdraw them again.
        m_removed.clear();
    }

private:
    ProjectToPortLocator m_locator;
    std::map<std::uint32_t, ResultSubscription> m_current;
    std::vector<ResultSubscription> m_removed;
};

class ResultsFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override { CResultModule::Instance().RegisterResultHandler(&m_handler, false); }
    // Runs before the fixture's members are destroyed, so the process-wide module never keeps a
    // pointer to a dead handler.
    void TearDown() override { CResultModule::Instance().UnregisterResultHandler(&m_handler); }

    // Call only after a subscription has covered the port: until then it has no result child and
    // the lookup gives null.
    static framework::StcHandle ResultOf(const CPort& port) {
        return port.GetObject(framework::CResult::CLASS_ID, kResultChild)->GetObjectHandle();
    }

    testsupport::ProjectBuilder m_builder;
    ShowingHandler m_handler;
};

TEST_F(ResultsFrameworkTest, LocatorFindsTheCarriersAlongItsPaths) {
    CPort& p1 = m_builder.AddPort("//1/1/1");
    CPort& p2 = m_builder.AddPort("//1/1/2");
    CEmulatedDevice& device = m_builder.AddDevice(p1);
    const ProjectToPortLocator locator;
    const CDefaultResultLocator carriersOnly;
    const auto parents = [](const CResultLocator& l, CScriptable& object) {
        // A new vector for each call, so the carriers of one search can't show up in the next.
        ScriptableVec found;
        l.GetResultParents(object, kResultsOfPorts, found);
        return found;
    };

    EXPECT_THAT(parents(locator, m_builder.Project()), ElementsAre(&p1, &p2));
    // A search that starts at a carrier finds that carrier alone, not its sibling ports. The
    // device lies on no path to a port and gives nothing.
    EXPECT_THAT(parents(locator, p2), ElementsAre(&p2));
    EXPECT_THAT(parents(locator, device), IsEmpty());
    // Without paths of its own, the default locator accepts only an object that is itself a
    // carrier, so from the project it finds no ports.
    EXPECT_THAT(parents(carriersOnly, p1), ElementsAre(&p1));
    EXPECT_THAT(parents(carriersOnly, m_builder.Project()), IsEmpty());
}

TEST_F(ResultsFrameworkTest, EachSubscriptionShowsTheResultsOfWhatItNamesUntilWithdrawn) {
    CPort& p1 = m_builder.AddPort("//1/1/1");
    CPort& p2 = m_builder.AddPort("//1/1/2");
    auto& module = CResultModule::Instance();

    const std::uint32_t all = module.Subscribe(kResultsOfPorts, {m_builder.Project().GetObjectHandle()});
    // The second handle names no object here; it adds nothing to the results and does not make the
    // subscription fail.
    const std::uint32_t one = module.Subscribe(kResultsOfPorts, {p2.GetObjectHandle(), 0xFFFFFF});
    EXPECT_NE(all, one);
    EXPECT_THAT(module.GetShownResults(all), ElementsAre(ResultOf(p1), ResultOf(p2)));
    EXPECT_THAT(module.GetShownResults(one), ElementsAre(ResultOf(p2)));

    module.Unsubscribe(one);
    // p2 was covered by both subscriptions. Withdrawing one must not take p2's result from the
    // other.
    EXPECT_THAT(module.GetShownResults(all), ElementsAre(ResultOf(p1), ResultOf(p2)));
    // The handle is unknown once withdrawn, so both asking for its results and withdrawing it
    // again throw.
    EXPECT_THROW(module.GetShownResults(one), framework::CZelRunTimeError);
    EXPECT_THROW(module.Unsubscribe(one), framework::CZelRunTimeError);
}

TEST_F(ResultsFrameworkTest, ResultTypeNobodyServesIsRefused) {
    // The parent class is one the handler serves, but the result class is not: both halves of the
    // type must match.
    EXPECT_THROW(CResultModule::Instance().Subscribe({CPort::CLASS_ID, 0x7777}, {}), framework::CZelRunTimeError);
}

}  // namespace
}  // namespace zel::core
