/*
 * Tests an apply handler object and the registry that keeps such handlers in two lists, one for
 * on-apply and one for post-apply. A handler carries a delegate that Invoke calls with an
 * ApplyContext, while the registry holds plain pointers to handlers that the tests own.
 * Registering sets the handler's link back to its registry; unregistering it, or destroying either
 * side, undoes that link. The tests for the lists compare pointers and order and invoke nothing,
 * so the fixture's recorder matters only where a handler is invoked directly.
 */
#include <core/ApplyObjectHandler.h>
#include <core/ApplyToILHandlerRegistry.h>
#include <framework/CZelRunTimeError.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace zel::core {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr framework::ClassId kProject = 0x00003000;
constexpr framework::ClassId kPort = 0x01028000;

// Records the applies it was called for.
struct ApplyRecorder {
    // One id per invocation in call order, so a single comparison proves both how often and in
    // which order a handler ran.
    std::vector<std::uint32_t> applies;
    void OnApply(ApplyContext& context) { applies.push_back(context.GetApplyId()); }
    // The delegate stores this recorder's address, so the recorder must stay where it is and
    // outlive every invocation through it.
    ApplyObjectHandler::Handler Delegate() { return fastdelegate::MakeDelegate(this, &ApplyRecorder::OnApply); }
};

void DoNothing(ApplyContext&) {}

class ApplyToILHandlerRegistryTest : public ::testing::Test {
protected:
    // The braced return builds the handler directly in the caller's variable. That matters because
    // registries identify handlers by address.
    ApplyObjectHandler MakeHandler(const char* name, framework::ClassId classId) {
        return {name, "DEFAULT", classId, m_recorder.Delegate(), false};
    }

    // Handlers made in a test body are locals and die before these members, so they can still
    // leave m_registry on their way out.
    ApplyRecorder m_recorder;
    ApplyToILHandlerRegistry m_registry;
};

TEST_F(ApplyToILHandlerRegistryTest, HandlerKeepsWhatItWasBuiltWithAndCallsItsFunction) {
    ApplyObjectHandler handler("ArpNd:LearningDb", "Learning", kProject, m_recorder.Delegate(), true);
    ApplyContext first(1), second(2);
    handler.Invoke(first);
    handler.Invoke(second);

    EXPECT_EQ(handler.GetName(), "ArpNd:LearningDb");
    EXPECT_EQ(handler.GetSecondName(), "Learning");
    EXPECT_EQ(handler.GetClassId(), kProject);
    // Delegates compare by bound object and method, so a newly made one equals the stored one.
    EXPECT_EQ(handler.GetHandler(), m_recorder.Delegate());
    EXPECT_TRUE(handler.GetFlag());
    EXPECT_EQ(handler.GetRegistry(), nullptr);
    EXPECT_THAT(m_recorder.applies, ElementsAre(1u, 2u));
}

TEST_F(ApplyToILHandlerRegistryTest, PlainFunctionHandlerRuns) {
    ApplyObjectHandler handler("ApplyL2LearningConfig", "DEFAULT", kPort, fastdelegate::MakeDelegate(&DoNothing), false);
    ApplyContext context(1);
    EXPECT_NO_THROW(handler.Invoke(context));
}

TEST_F(ApplyToILHandlerRegistryTest, EmptyHandlerIsAClearErrorWhenInvoked) {
    // The braces give a delegate bound to nothing. Construction accepts it; the error comes only
    // from Invoke.
    ApplyObjectHandler handler("Empty", "DEFAULT", kPort, {}, false);
    ApplyContext context(1);
    EXPECT_THROW(handler.Invoke(context), framework::CZelRunTimeError);
}

TEST_F(ApplyToILHandlerRegistryTest, ListsKeepRegistrationOrder) {
    auto a = MakeHandler("a", kProject);
    auto b = MakeHandler("b", kPort);
    auto c = MakeHandler("c", kPort);
    auto post = MakeHandler("post", kPort);

    // b goes in before a on purpose: sorting by name or by class id would put a first, since
    // kProject is smaller than kPort.
    m_registry.RegisterOnApplyObjectHandler(&b);
    m_registry.RegisterPostApplyObjectHandler(&post);
    m_registry.RegisterOnApplyObjectHandler(&a);
    m_registry.RegisterOnApplyObjectHandler(&c);

    EXPECT_THAT(m_registry.GetOnApplyObjectHandlers(), ElementsAre(&b, &a, &c));
    EXPECT_THAT(m_registry.GetPostApplyObjectHandlers(), ElementsAre(&post));
    EXPECT_EQ(a.GetRegistry(), &m_registry);
}

TEST_F(ApplyToILHandlerRegistryTest, UnregisterRemovesFromEitherListOnce) {
    auto on = MakeHandler("on", kPort);
    auto post = MakeHandler("post", kPort);
    m_registry.RegisterOnApplyObjectHandler(&on);
    m_registry.RegisterPostApplyObjectHandler(&post);

    // The result tells whether the handler was found in either list. A second attempt and a null
    // pointer both give false instead of throwing.
    EXPECT_TRUE(m_registry.UnregisterObjectHandler(&post));
    EXPECT_FALSE(m_registry.UnregisterObjectHandler(&post));
    EXPECT_TRUE(m_registry.UnregisterObjectHandler(&on));
    EXPECT_FALSE(m_registry.UnregisterObjectHandler(nullptr));

    EXPECT_THAT(m_registry.GetOnApplyObjectHandlers(), IsEmpty());
    EXPECT_THAT(m_registry.GetPostApplyObjectHandlers(), IsEmpty());
    EXPECT_EQ(on.GetRegistry(), nullptr);
}

TEST_F(ApplyToILHandlerRegistryTest, DestroyedHandlerLeavesItsList) {
    auto kept = MakeHandler("kept", kPort);
    // Held by unique_ptr so that reset() can destroy the handlers while the registry is still
    // alive.
    auto gone = std::make_unique<ApplyObjectHandler>("gone", "DEFAULT", kPort, m_recorder.Delegate(), false);
    auto gonePost = std::make_unique<ApplyObjectHandler>("gonePost", "DEFAULT", kPort, m_recorder.Delegate(), false);
    m_registry.RegisterOnApplyObjectHandler(gone.get());
    m_registry.RegisterOnApplyObjectHandler(&kept);
    m_registry.RegisterPostApplyObjectHandler(gonePost.get());

    gone.reset();
    gonePost.reset();

    EXPECT_THAT(m_registry.GetOnApplyObjectHandlers(), ElementsAre(&kept));
    EXPECT_THAT(m_registry.GetPostApplyObjectHandlers(), IsEmpty());
}

// The other order of destruction: the handler must not reach back into a registry that is gone.
TEST_F(ApplyToILHandlerRegistryTest, RegistryDestroyedFirstDetachesItsHandlers) {
    auto handler = MakeHandler("outlives", kPort);
    {
        ApplyToILHandlerRegistry shortLived;
        shortLived.RegisterPostApplyObjectHandler(&handler);
    }
    EXPECT_EQ(handler.GetRegistry(), nullptr);
    // Succeeds only because the dead registry cleared the handler's link; a handler that still
    // counts as registered is refused.
    m_registry.RegisterOnApplyObjectHandler(&handler);
    EXPECT_THAT(m_registry.GetOnApplyObjectHandlers(), ElementsAre(&handler));
}

TEST_F(ApplyToILHandlerRegistryTest, NullOrRepeatedRegistrationIsRefused) {
    auto handler = MakeHandler("once", kPort);
    ApplyToILHandlerRegistry other;
    m_registry.RegisterOnApplyObjectHandler(&handler);

    EXPECT_THROW(m_registry.RegisterOnApplyObjectHandler(nullptr), framework::CZelRunTimeError);
    EXPECT_THROW(m_registry.RegisterPostApplyObjectHandler(nullptr), framework::CZelRunTimeError);
    // A handler may be registered once over both lists and all registries: the same list, the
    // other list and another registry are each tried here.
    EXPECT_THROW(m_registry.RegisterOnApplyObjectHandler(&handler), framework::CZelRunTimeError);
    EXPECT_THROW(m_registry.RegisterPostApplyObjectHandler(&handler), framework::CZelRunTimeError);
    EXPECT_THROW(other.RegisterOnApplyObjectHandler(&handler), framework::CZelRunTimeError);
    // The other registry never took the handler, so it reports false and must leave the entry in
    // m_registry alone.
    EXPECT_FALSE(other.UnregisterObjectHandler(&handler));

    EXPECT_THAT(m_registry.GetOnApplyObjectHandlers(), ElementsAre(&handler));
    EXPECT_THAT(m_registry.GetPostApplyObjectHandlers(), IsEmpty());
    EXPECT_THAT(other.GetOnApplyObjectHandlers(), IsEmpty());
}

TEST(ApplyToILHandlerRegistryInstanceTest, HandlerRegisteredInTheHostRegistryLeavesItWhenDestroyed) {
    ApplyToILHandlerRegistry& host = ApplyToILHandlerRegistry::Instance();
    EXPECT_EQ(&host, &ApplyToILHandlerRegistry::Instance());
    // A copy, not a reference, since it is compared after the list has changed. The process-wide
    // registry may already hold handlers, so the test measures against this state and not against
    // an empty list.
    const auto before = host.GetOnApplyObjectHandlers();
    {
        ApplyObjectHandler handler("scoped", "DEFAULT", kPort, fastdelegate::MakeDelegate(&DoNothing), false);
        host.RegisterOnApplyObjectHandler(&handler);
        EXPECT_EQ(host.GetOnApplyObjectHandlers().size(), before.size() + 1);
    }
    EXPECT_EQ(host.GetOnApplyObjectHandlers(), before);
}

}  // namespace
}  // namespace zel::core
