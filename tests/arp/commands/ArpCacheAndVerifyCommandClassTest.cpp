// What the host learns about ArpNdUpdateArpCacheCommand and ArpNdVerifyResolvedCommand when the
// plug-in loads: their classes, enumeration, properties with their defaults and attributes, and fresh
// commands as the host creates them by name.
#include "arp/model/ClassTable.h"

#include "CArpNdUpdateArpCacheCommand.h"
#include "CArpNdVerifyResolvedCommand.h"

#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>
#include <framework/CBaseValidationContext.h>
#include <framework/CCommand.h>
#include <framework/CPassFailCommand.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>

#include <gmock/gmock.h>

#include <cstdint>
#include <stdexcept>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using namespace arptest;

// What differs between the two commands; the category is the same for both and is checked in the
// function itself.
struct Attributes {
    bool sequenceable;
    const char* description;
};

// Checks the attributes twice: by position, because their order is part of what is expected, and
// by type, to read their values.
void ExpectCommandAttributes(const framework::CMetaClass& meta, const Attributes& expected) {
    const auto& attributes = meta.GetAttributes();
    // Fatal, because the lines below index three elements.
    ASSERT_EQ(attributes.size(), 3u);
    EXPECT_STREQ(attributes[0]->GetName(), "Sequenceable");
    EXPECT_STREQ(attributes[1]->GetName(), "CommandDescription");
    EXPECT_STREQ(attributes[2]->GetName(), "CommandCategory");
    EXPECT_EQ(meta.FindAttribute<core::AttributeSequenceable>()->GetValue(), expected.sequenceable);
    EXPECT_EQ(meta.FindAttribute<framework::AttributeCommandDescription>()->GetValue(), expected.description);
    EXPECT_EQ(meta.FindAttribute<framework::AttributeCommandCategory>()->GetValue(), "Learning");
}

// The property's description attribute, and its valid handle types when it has them.
void ExpectPropertyAttributes(const framework::CMetaClass& meta, framework::PropId id, const char* description,
                              const char* handleTypes = nullptr) {
    // Adds the property's id to each failure, as the function is called for several properties of
    // one class.
    SCOPED_TRACE(IdText(id));
    const framework::CMetaProperty* property = meta.FindProperty(id);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->FindAttribute<framework::AttributePropertyDescription>()->GetValue(), description);
    const auto* types = property->FindAttribute<core::AttributeValidHandleTypes>();
    // Both must be present or both absent, so a property that gains handle types nobody expects
    // fails as well. After this, a non-null attribute means there is an expected text to compare
    // with.
    ASSERT_EQ(types != nullptr, handleTypes != nullptr);
    if (types) {
        EXPECT_EQ(types->GetValue(), handleTypes);
    }
}

TEST(ArpCacheAndVerifyCommandClasses, UpdateArpCacheAsItsTablesDescribeIt) {
    const framework::CMetaClass& meta = CArpNdUpdateArpCacheCommand::GetMetaClassStatic();
    ExpectClass(meta, {0x0900F000, "ArpNdUpdateArpCacheCommand", "framework.Command", "none",
                       framework::CCommand::GetMetaClassStatic()});
    // An empty tag here, where the verify command has a display name of its own.
    EXPECT_EQ(meta.GetMetaInfo().GetTag("displayName"), "");
    // Only the handle list is configuration. The state and the cache handle are internal and not
    // saved, and start at "NONE" and "0", the values a reset returns them to.
    ExpectProperties(meta, {
        {0x0900F004, "HandleList", "Port, Stream, Host or Router handle list", "handle", "0", "config", "periodic",
         false, false, false, nullptr, true},
        {0x0900F005, "ArpCacheState", "ArpCache State", "u8", "NONE", "internal", "periodic", true, true, false,
         "EnumArpCacheState"},
        {0x0900F006, "ArpCache", "ArpCache handle", "handle", "0", "internal", "periodic", true, true, false},
    });
    ExpectEnumeration(meta, "EnumArpCacheState", {{"NONE", 0}, {"FAILED", 1}, {"READY", 2}});
    // Not sequenceable, unlike the verify command.
    ExpectCommandAttributes(meta, {false,
                                   "Retrieve the arp cache table on ports as well as to retrieve the resolved MAC "
                                   "address for selected streams, routers, or hosts."});
    ExpectPropertyAttributes(meta, 0x0900F004, "Retrieve the mac address and update the ArpCache for ",
                             "Port,StreamBlock,Host,Router");
    // No handle types are passed for these two, so the call also checks that they have no such
    // attribute, even though ArpCache is a handle.
    ExpectPropertyAttributes(meta, 0x0900F005, "ARP cache state.");
    ExpectPropertyAttributes(meta, 0x0900F006, "ARP cache handle.");
}

TEST(ArpCacheAndVerifyCommandClasses, VerifyResolvedAsItsTablesDescribeIt) {
    const framework::CMetaClass& meta = CArpNdVerifyResolvedCommand::GetMetaClassStatic();
    // Derives from the pass/fail command and not from the plain one, which is why a fresh object
    // has a pass/fail state to read.
    ExpectClass(meta, {0x09010000, "ArpNdVerifyResolvedCommand", "framework.PassFailCommand", "none",
                       framework::CPassFailCommand::GetMetaClassStatic()});
    EXPECT_EQ(meta.GetMetaInfo().GetTag("displayName"), "Verify ArpNd Status");
    ExpectProperties(meta, {
        {0x09010004, "HandleList", "Port, Stream, Host or Router handle list", "handle", "0", "input", "none", false,
         false, false, nullptr, true},
    });
    ExpectCommandAttributes(meta, {true, "Verify if ARP is resolved for DUT gateway."});
    ExpectPropertyAttributes(meta, 0x09010004, "List of Port, Stream, Host or Router handles.",
                             "Port,StreamBlock,Host,Router");
}

// Creates the command by its class name, as the host does, and returns it in its own type. It
// throws when the result is null or of another type: a reference cannot be null, and the fatal
// test macros work only in functions that return void. The caller ends the object with Release.
template <typename Command>
Command& Created(const char* className) {
    auto* command = dynamic_cast<Command*>(framework::CScriptableCreator::Create(className));
    if (!command) throw std::logic_error(className);
    return *command;
}

// Marks the command deleted and then collects, in that order, so that the collect finds it. The
// reference must not be used afterwards.
void Release(framework::CScriptable& command) {
    command.MarkDelete(true, true);
    framework::CSafePoint::Collect();
}

TEST(ArpCacheAndVerifyCommandClasses, AFreshUpdateHoldsTheActiveProjectAndResetsToNone) {
    auto& command = Created<CArpNdUpdateArpCacheCommand>("ArpNdUpdateArpCacheCommand");
    // The handle is read from the project that is active now, so the test does not depend on a
    // fixed number. The list must hold exactly this one entry.
    const std::uint32_t project = framework::CProject::GetCurrentActiveInstance().GetObjectHandle();
    EXPECT_THAT(command.GetHandleList().GetVector(), ElementsAre(project));
    EXPECT_EQ(command.Get("ArpCacheState"), "NONE");
    EXPECT_EQ(command.GetArpCache(), 0u);
    EXPECT_FALSE(command.IsSingleton());

    // Both values are moved off their defaults first; otherwise the checks after Reset would pass
    // even if it did nothing. The state goes from READY back to NONE and the handle from 77 back
    // to 0.
    command.SetArpCache(77);
    EXPECT_EQ(command.GetArpCache(), 77u);
    command.SetArpCacheState(CArpNdUpdateArpCacheCommand::READY);
    EXPECT_EQ(command.Get("ArpCacheState"), "READY");
    EXPECT_TRUE(command.Reset());
    EXPECT_EQ(command.GetArpCacheState(), CArpNdUpdateArpCacheCommand::NONE);
    EXPECT_EQ(command.GetArpCache(), 0u);

    // Any list validates: the run reports what it cannot use.
    command.GetHandleList().Add(999999);
    // The list now holds the project and the added number. The result and the context are checked
    // separately, since an error could be recorded although the call returns true.
    framework::CBaseValidationContext context;
    EXPECT_TRUE(command.Validate(context));
    EXPECT_FALSE(context.HasErrors());
    Release(command);
}

TEST(ArpCacheAndVerifyCommandClasses, AFreshVerifyHoldsTheActiveProject) {
    auto& command = Created<CArpNdVerifyResolvedCommand>("ArpNdVerifyResolvedCommand");
    // Read through the const accessor; the default is the same single project handle as in the
    // update command.
    EXPECT_THAT(command.GetConstHandleList().GetVector(),
                ElementsAre(framework::CProject::GetCurrentActiveInstance().GetObjectHandle()));
    // Nothing has run yet, so the command must show neither a pass nor a failure.
    EXPECT_EQ(command.GetPassFailState(), framework::CPassFailCommand::PASS_FAIL_STATE_NONE);
    EXPECT_FALSE(command.IsSingleton());
    Release(command);
}

}  // namespace
}  // namespace zel::arp::test
