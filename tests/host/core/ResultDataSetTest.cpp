// A result data set subscribed and unsubscribed through its commands: the queries a handler serves
// reach it with their roots, the others stay out of the module, and a bad handle fails the command.
#include <core/CResultDataSet.h>
#include <core/CResultDataSetSubscribeCommand.h>
#include <core/CResultDataSetUnsubscribeCommand.h>
#include <core/CResultHandler.h>
#include <core/CResultModule.h>
#include <core/CResultQuery.h>

#include "support/ProjectBuilder.h"

#include <framework/CCommandErrorException.h>
#include <framework/CScriptableCreator.h>

#include <gtest/gtest.h>

#include <map>

namespace zel::core {
namespace {

using framework::CScriptableCreator;

// Parent class first, then result class. Only this pair is announced by the handler below.
constexpr ResultType kServed{0x01028000, 0x0900C000};
constexpr ResultType kUnserved{0x04002000, 0x04028000};

class RecordingHandler : public CResultHandler {
public:
    std::string GetName() const override { return "recording"; }
    std::vector<ResultType> GetResultTypeVector() const override { return {kServed}; }
    void HandleSubscribe(const ResultSubscription& subscription, std::uint32_t) override {
        // Entries are added here and erased on unsubscribe, so the map shows what is active now,
        // not a history of calls.
        subscribed[subscription.subscriptionHandle] = subscription.handles;
    }
    void HandleUnsubscribe(std::uint32_t subscriptionHandle) override { subscribed.erase(subscriptionHandle); }

    std::map<std::uint32_t, std::vector<framework::StcHandle>> subscribed;
};

// Both instantiations have the same signature, which lets a test take their addresses and loop
// over the two commands.
template <typename Command>
void RunOn(framework::StcHandle dataSet) {
    auto command = CScriptableCreator::CreateOwned<Command>();
    command->SetResultDataSet(dataSet);
    command->Execute(false);
}

class ResultDataSetTest : public ::testing::Test {
protected:
    // The module is shared by the whole process and keeps the handler's pointer. The destructor
    // body runs before the members are destroyed, so the handler is withdrawn while it is still
    // alive.
    ResultDataSetTest() { CResultModule::Instance().RegisterResultHandler(&handler, false); }
    ~ResultDataSetTest() override { CResultModule::Instance().UnregisterResultHandler(&handler); }

    CResultQuery& AddQuery(const ResultType& type) {
        auto& query = static_cast<CResultQuery&>(*CScriptableCreator::Create(CResultQuery::CLASS_ID, &dataSet));
        query.SetConfigClassId(type.parentClassId);
        query.SetResultClassId(type.resultClassId);
        // Every query starts with the project as its first root; a test may append more.
        query.GetResultRootList().Add(builder.Project().GetObjectHandle());
        return query;
    }

    // Member order matters: dataSet is created under the builder's project and so must follow
    // builder.
    RecordingHandler handler;
    testsupport::ProjectBuilder builder;
    CResultDataSet& dataSet =
        static_cast<CResultDataSet&>(*CScriptableCreator::Create(CResultDataSet::CLASS_ID, &builder.Project()));
};

TEST_F(ResultDataSetTest, SubscribingHandsTheServedQueriesToTheirHandlerUntilUnsubscribed) {
    // No registered handler serves this type, so it yields no subscription: two queries, but one
    // handle below.
    AddQuery(kUnserved);
    CResultQuery& served = AddQuery(kServed);
    // A bare number as second root: the handler must get it unchanged, after the project's handle.
    served.GetResultRootList().Add(42);
    EXPECT_EQ(served.GetResultType(), kServed);
    RunOn<CResultDataSetSubscribeCommand>(dataSet.GetObjectHandle());
    EXPECT_TRUE(dataSet.IsSubscribed());
    ASSERT_EQ(dataSet.GetSubscriptionHandles().size(), 1u);
    const std::uint32_t subscription = dataSet.GetSubscriptionHandles()[0];
    ASSERT_EQ(handler.subscribed.count(subscription), 1u);
    EXPECT_EQ(handler.subscribed[subscription],
              (std::vector<framework::StcHandle>{builder.Project().GetObjectHandle(), 42}));
    // The data set is already subscribed, so the handler must not receive a second subscription.
    RunOn<CResultDataSetSubscribeCommand>(dataSet.GetObjectHandle());
    EXPECT_EQ(handler.subscribed.size(), 1u) << "a second subscribe changes nothing";
    RunOn<CResultDataSetUnsubscribeCommand>(dataSet.GetObjectHandle());
    EXPECT_FALSE(dataSet.IsSubscribed());
    EXPECT_TRUE(handler.subscribed.empty());
    EXPECT_TRUE(dataSet.GetSubscriptionHandles().empty());
    // Unsubscribing again has nothing left to withdraw and must pass without an exception.
    RunOn<CResultDataSetUnsubscribeCommand>(dataSet.GetObjectHandle());
}

TEST_F(ResultDataSetTest, AHandleOfNoDataSetFailsEitherCommand) {
    // A handle of a real object but of the wrong class, so finding the object is not enough for
    // the command to succeed.
    const framework::StcHandle notADataSet = builder.Project().GetObjectHandle();
    const std::string expected = "Invalid result data set handle ( " + std::to_string(notADataSet) + " )";
    for (auto run : {&RunOn<CResultDataSetSubscribeCommand>, &RunOn<CResultDataSetUnsubscribeCommand>}) {
        try {
            run(notADataSet);
            // Records the failure without leaving the test, so the other command is still tried.
            ADD_FAILURE() << "the project is no data set";
        } catch (const framework::CCommandErrorException& error) {
            EXPECT_EQ(error.what(), expected);
        }
    }
    EXPECT_TRUE(handler.subscribed.empty());
}

}  // namespace
}  // namespace zel::core
