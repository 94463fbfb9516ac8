// The fixture of the object-model tests: every test starts and ends with no object alive.
#pragma once

#include "SampleConfig.h"
#include "SampleDerived.h"
#include "SampleLeaf.h"

#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptable.h>
#include <framework/CScriptableCreator.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zel::test {

class ObjectModelTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so objects left by an earlier test
    // cannot distort its results.
    void SetUp() override { ASSERT_EQ(framework::CHandleRegistry::Instance().Count(), 0u); }

    // Marking comes first and collecting last: marked objects wait for the safe point, so both
    // counts are read only after Collect.
    void TearDown() override {
        framework::CHandleRegistry::Instance().ForEach(
            [](framework::CScriptable& object) { object.MarkDelete(true, false); });
        framework::CScriptable::MarkAllApplied();
        framework::CSafePoint::Collect();
        EXPECT_EQ(framework::CHandleRegistry::Instance().Count(), 0u);
        EXPECT_EQ(framework::CSafePoint::GetPendingCount(), 0u);
    }

    static framework::CProject& Project() { return framework::CProject::GetCurrentActiveInstance(); }

    template <typename T>
    static T& Make(framework::CScriptable* parent, bool createDefaultChildren = true) {
        // Called for its effect alone: it builds and registers the class, which the creator is
        // then asked for by id.
        T::GetMetaClassStatic();
        auto* object = dynamic_cast<T*>(
            framework::CScriptableCreator::Create(T::CLASS_ID, parent, createDefaultChildren, true, 0));
        EXPECT_NE(object, nullptr);
        return *object;
    }

    // The project's default SampleConfig child.
    static CSampleConfig& ProjectConfig() {
        return dynamic_cast<CSampleConfig&>(*Project().GetObject(CSampleConfig::CLASS_ID));
    }

    // A class id of 0 does not filter: the link tests pass it and get their leaves back in the
    // order they were linked.
    static framework::ScriptableVec Children(const framework::CScriptable& parent, framework::ClassId classId) {
        framework::ScriptableVec children;
        parent.GetObjects(children, classId);
        return children;
    }
};

// Records the property changes it is told of.
class ChangeListener {
public:
    using Call = std::pair<framework::CScriptable*, framework::PropId>;

    void OnChange(framework::CScriptable* object, framework::PropId id) { m_calls.emplace_back(object, id); }
    // The delegate is bound to this listener's address, so the listener must neither move nor die
    // while changes can still be reported to it.
    framework::CScriptable::PropertyChangeDelegate Delegate() {
        return framework::CScriptable::PropertyChangeDelegate(fastdelegate::MakeDelegate(this, &ChangeListener::OnChange));
    }
    const std::vector<Call>& Calls() const { return m_calls; }

private:
    // Keeps the order of the calls and their repeats, so tests can check how often a change was
    // reported.
    std::vector<Call> m_calls;
};

}  // namespace zel::test
