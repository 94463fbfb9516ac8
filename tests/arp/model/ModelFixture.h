// A fixture that makes plug-in objects through the host's creator, as the host does, and releases
// every object it made that is still alive at the end.
#pragma once

#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>

#include <gtest/gtest.h>

#include <vector>

namespace arptest {

class ModelFixture : public ::testing::Test {
protected:
    ~ModelFixture() override {
        for (const auto handle : m_made)
            if (auto* object = zel::framework::CHandleRegistry::Instance().Find(handle)) object->MarkDelete(true, true);
        zel::framework::CSafePoint::Collect();
    }

    template <typename C>
    C& Make(zel::framework::CScriptable* parent = nullptr) {
        auto* object = zel::framework::CScriptableCreator::Create(C::CLASS_ID, parent);
        m_made.push_back(object->GetObjectHandle());
        return dynamic_cast<C&>(*object);
    }

    // Marks the object deleted and frees it at once.
    static void Free(zel::framework::CScriptable& object, bool runHooks = true) {
        object.MarkDelete(true, runHooks);
        zel::framework::CSafePoint::Collect();
    }

private:
    std::vector<zel::framework::StcHandle> m_made;
};

}  // namespace arptest
