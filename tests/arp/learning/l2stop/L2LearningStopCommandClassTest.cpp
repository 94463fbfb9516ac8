// What the host learns about the L2 learning stop command when the plug-in loads: class, attributes and
// property as their tables describe them, and a fresh command as the host creates it by name.
#include "arp/model/ClassTable.h"

#include "CL2LearningStopCommand.h"

#include <core/AttributeRequireApplyToIL.h>
#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>
#include <framework/CCommand.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using namespace arptest;
using ::testing::ElementsAre;

TEST(L2LearningStopCommandClass, IsDescribedAsItsTablesSay) {
    const CMetaClass& meta = CL2LearningStopCommand::GetMetaClassStatic();
    // Scripts and the host find the class by this number and name, so changing either breaks what
    // already refers to them.
    ExpectClass(meta, {0x09008000, "L2LearningStopCommand", "framework.Command", "none",
                       framework::CCommand::GetMetaClassStatic()});
    EXPECT_EQ(meta.GetMetaInfo().GetTag("displayName"), "Stop L2 Learning");
    // ElementsAre fixes both the number and the order of the attributes: one more attribute on the
    // class, or two swapped, fails here.
    EXPECT_THAT(meta.GetAttributes(), ElementsAre(meta.FindAttribute<core::AttributeSequenceable>(),
                                                  meta.FindAttribute<framework::AttributeCommandDescription>(),
                                                  meta.FindAttribute<framework::AttributeCommandCategory>()));
    // The command must not demand that the configuration be applied first.
    EXPECT_EQ(meta.FindAttribute<core::AttributeRequireApplyToIL>(), nullptr);
    EXPECT_TRUE(meta.FindAttribute<core::AttributeSequenceable>()->GetValue());
    EXPECT_EQ(meta.FindAttribute<framework::AttributeCommandDescription>()->GetValue(),
              "Stop the transmitting L2 learning frames.");
    EXPECT_EQ(meta.FindAttribute<framework::AttributeCommandCategory>()->GetValue(), "Learning");
    // The declared default is "0", while a fresh command holds the project's handle, as the next
    // test shows: the list is filled when the command is created, not from this table.
    ExpectProperties(meta, {
        {0x09008004, "HandleList", "Port or stream handle list.", "handle", "0", "input", "none", false, false, false,
         nullptr, true},
    });
    const auto& handles = *meta.FindProperty(0x09008004);
    EXPECT_EQ(handles.FindAttribute<framework::AttributePropertyDescription>()->GetValue(),
              "Port or stream handle list.");
    // The project is not among these types although its handle is the initial content of the list.
    EXPECT_EQ(handles.FindAttribute<core::AttributeValidHandleTypes>()->GetValue(), "Port,StreamBlock");
}

TEST(L2LearningStopCommandClass, AFreshCommandHoldsTheActiveProjectAndAResetKeepsIt) {
    // Created by name and not by type, so this also fails when the class was not registered under
    // that name.
    auto* command =
        dynamic_cast<CL2LearningStopCommand*>(framework::CScriptableCreator::Create("L2LearningStopCommand"));
    ASSERT_NE(command, nullptr);
    const std::uint32_t project = framework::CProject::GetCurrentActiveInstance().GetObjectHandle();
    EXPECT_THAT(command->GetHandleList().GetVector(), ElementsAre(project));
    // Read as a property by name, the list of one handle is that handle in decimal text.
    EXPECT_EQ(command->Get("HandleList"), std::to_string(project));
    EXPECT_FALSE(command->IsSingleton());
    // Compared by address: the object and the class must share one description, not hold equal
    // copies.
    EXPECT_EQ(&command->GetMetaClass(), &CL2LearningStopCommand::GetMetaClassStatic());
    EXPECT_TRUE(command->Reset());
    // A reset must bring the project's handle back or leave it; an empty list would give the
    // command nothing to stop.
    EXPECT_THAT(command->GetConstHandleList().GetVector(), ElementsAre(project));
    // No fixture owns this command, so the test marks it deleted and collects it, or it would live
    // on into later tests.
    command->MarkDelete(true, true);
    framework::CSafePoint::Collect();
}

}  // namespace
}  // namespace zel::arp::test
