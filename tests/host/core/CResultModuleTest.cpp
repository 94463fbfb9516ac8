/*
 * Tests the module's list of result handlers, which keeps each handler's pointer and flag in
 * registration order and holds a given handler only once. The handlers are locals of the tests and
 * the modules are local too, except where the shared instance is checked.
 */
#include <core/CResultHandler.h>
#include <core/CResultModule.h>
#include <framework/CZelRunTimeError.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zel::core {
namespace {

using ::testing::ElementsAre;
using Registration = CResultModule::Registration;

class NamedResultHandler : public CResultHandler {
public:
    explicit NamedResultHandler(std::string name) : m_name(std::move(name)) {}
    std::string GetName() const override { return m_name; }
    // Serves no result type; these tests look only at the list and never subscribe.
    std::vector<ResultType> GetResultTypeVector() const override { return {}; }
    void HandleSubscribe(const ResultSubscription&, std::uint32_t) override {}
    void HandleUnsubscribe(std::uint32_t) override {}

private:
    std::string m_name;
};

TEST(CResultModuleTest, KeepsHandlersWithTheirFlagsInOrder) {
    CResultModule module;
    NamedResultHandler arp("arp"), other("other");
    module.RegisterResultHandler(&arp, false);
    module.RegisterResultHandler(&other, true);

    EXPECT_THAT(module.GetRegistrations(), ElementsAre(Registration{&arp, false}, Registration{&other, true}));
    EXPECT_EQ(module.GetRegistrations().front().handler->GetName(), "arp");
}

// A plug-in loaded again in the same process registers its same handler again.
TEST(CResultModuleTest, NullHandlerIsRefusedAndARepeatedOneKeepsItsFirstRegistration) {
    CResultModule module;
    NamedResultHandler arp("arp");
    module.RegisterResultHandler(&arp, false);

    EXPECT_THROW(module.RegisterResultHandler(nullptr, false), framework::CZelRunTimeError);
    // Unlike null, a repeat is accepted without an exception, but its flag is dropped: the entry
    // keeps false from the first call, not true.
    module.RegisterResultHandler(&arp, true);
    EXPECT_THAT(module.GetRegistrations(), ElementsAre(Registration{&arp, false}));
}

TEST(CResultModuleTest, InstanceIsOneObject) { EXPECT_EQ(&CResultModule::Instance(), &CResultModule::Instance()); }

}  // namespace
}  // namespace zel::core
