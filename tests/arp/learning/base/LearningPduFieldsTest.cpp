#include "learning/LearningPduFields.h"

#include <l2l3/PduScriptable.h>

#include <framework/CMetaClassManager.h>
#include <framework/CMetaClass.h>

#include <gtest/gtest.h>

namespace zel::arp::test {
namespace {

// The bindings name fields by the names the host's headers read and write them by: a misspelt field
// would bind nothing.
TEST(LearningPduFieldsTest, EveryBoundFieldOfAHeaderTheHostKnowsIsAFieldOfThatHeader) {
    int checked = 0;
    for (const PduFieldBinding& binding : g_pduFieldBindings) {
        SCOPED_TRACE(binding.pduType + " " + binding.fieldName);
        const framework::CMetaClass* header = framework::CMetaClassManager::Instance().GetClass(binding.pduType);
        if (!header) continue;
        ASSERT_TRUE(header->IsTypeOf(l2l3::PduScriptable::CLASS_ID));
        EXPECT_NE(header->FindProperty(binding.fieldName), nullptr);
        EXPECT_FALSE(binding.propertySources.empty());
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace zel::arp::test
