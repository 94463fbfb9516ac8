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

TEST(CResultModuleTest, NullOrRepeatedHandlerIsRefused) {
    CResultModule module;
    NamedResultHandler arp("arp");
    module.RegisterResultHandler(&arp, false);

    EXPECT_THROW(module.RegisterResultHandler(nullptr, false), framework::CZelRunTimeError);
    EXPECT_THROW(module.RegisterResultHandler(&arp, true), framework::CZelRunTimeError);
    EXPECT_THAT(module.GetRegistrations(), ElementsAre(Registration{&arp, false}));
}

TEST(CResultModuleTest, InstanceIsOneObject) { EXPECT_EQ(&CResultModule::Instance(), &CResultModule::Instance()); }

}  // namespace
}  // namespace zel::core
