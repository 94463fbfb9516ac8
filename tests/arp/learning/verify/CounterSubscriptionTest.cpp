/*
 * Checks how the counter checks subscribe and unsubscribe a result data set with its transmit and
 * receive queries. The tests create these objects under the project, pass them in by pointer, and
 * then read back the queries' class ids and roots and the subscribed flag. Missing objects must be
 * refused before anything is written, and a failing host command must reach the caller. In both
 * directions the temporary command has to be gone afterwards, while the caller's objects stay.
 */
#include "VerifyFixture.h"

#include <core/CResultDataSet.h>
#include <core/CResultDataSetSubscribeCommand.h>
#include <core/CResultDataSetUnsubscribeCommand.h>
#include <core/CResultQuery.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using core::CResultDataSet;
using core::CResultQuery;

class CounterSubscription : public VerifyFixture {
protected:
    // The members are references, so a const Counters still gives non-const access to the objects,
    // as the subscribe calls need. The project's object tree holds the objects, not this struct.
    struct Counters {
        CResultDataSet& dataSet;
        CResultQuery& tx;
        CResultQuery& rx;
    };
    static Counters MakeCounters() {
        auto& dataSet = Create<CResultDataSet>(&Project());
        // Both queries are created as children of the data set, which is how they belong to its
        // subscription.
        return {dataSet, Create<CResultQuery>(&dataSet), Create<CResultQuery>(&dataSet)};
    }
    static std::vector<std::uint32_t> Roots(const CResultQuery& query) {
        std::vector<std::uint32_t> roots;
        query.GetResultRootList().Get(roots);
        return roots;
    }
    // A query that was never configured has class ids of 0 and no roots; writing any of the three
    // shows up here.
    static void ExpectUntouched(const CResultQuery& query) {
        EXPECT_EQ(query.GetConfigClassId(), 0u);
        EXPECT_EQ(query.GetResultClassId(), 0u);
        EXPECT_TRUE(Roots(query).empty());
    }
};

TEST_F(CounterSubscription, AsksForTransmitAndReceiveResultsUnderTheProjectAndLeavesThemInPlace) {
    const Counters counters = MakeCounters();
    const std::vector<std::uint32_t> project{Project().GetObjectHandle()};

    CounterChecks::SubscribeStreamBlockCounter(&counters.dataSet, &counters.tx, &counters.rx);

    // The ids are written as numbers, so the check does not lean on the constants of the code
    // under test. Transmit and receive differ in both the configuration class and the result
    // class.
    EXPECT_EQ(counters.tx.GetConfigClassId(), 0x04002000u);
    EXPECT_EQ(counters.tx.GetResultClassId(), 0x04028000u);
    EXPECT_EQ(Roots(counters.tx), project);
    EXPECT_EQ(counters.rx.GetConfigClassId(), 0x04012000u);
    EXPECT_EQ(counters.rx.GetResultClassId(), 0x04029000u);
    EXPECT_EQ(Roots(counters.rx), project);
    EXPECT_TRUE(counters.dataSet.IsSubscribed());
    EXPECT_EQ(LiveObjectsOf(core::CResultDataSetSubscribeCommand::CLASS_ID), 0u);

    CounterChecks::UnSubscribeStreamBlockCounter(&counters.dataSet);

    EXPECT_FALSE(counters.dataSet.IsSubscribed());
    EXPECT_EQ(LiveObjectsOf(core::CResultDataSetUnsubscribeCommand::CLASS_ID), 0u);
    // The casts give the three pointers one common type, which the braced list needs.
    for (const framework::CScriptable* kept : {static_cast<framework::CScriptable*>(&counters.dataSet),
                                               static_cast<framework::CScriptable*>(&counters.tx),
                                               static_cast<framework::CScriptable*>(&counters.rx)})
        EXPECT_FALSE(kept->IsDeleted());
}

// Unsubscribing leaves the queries configured, so the second subscription meets a project root
// already in place. Adding it blindly would give the project's handle twice.
TEST_F(CounterSubscription, ASecondSubscriptionOfTheSameQueriesNamesTheProjectOnce) {
    const Counters counters = MakeCounters();

    CounterChecks::SubscribeStreamBlockCounter(&counters.dataSet, &counters.tx, &counters.rx);
    CounterChecks::UnSubscribeStreamBlockCounter(&counters.dataSet);
    CounterChecks::SubscribeStreamBlockCounter(&counters.dataSet, &counters.tx, &counters.rx);

    EXPECT_EQ(Roots(counters.tx), std::vector<std::uint32_t>{Project().GetObjectHandle()});
    EXPECT_EQ(Roots(counters.rx), std::vector<std::uint32_t>{Project().GetObjectHandle()});
    EXPECT_TRUE(counters.dataSet.IsSubscribed());
}

TEST_F(CounterSubscription, AMissingObjectIsRefusedWithItsTextBeforeAnythingChanges) {
    struct Case {
        const char* missing;
        std::function<void(const Counters&)> call;
        std::string text;
    };
    // One row for each pointer that may be missing. The second-query row matters most for the
    // order: the first query is valid there, yet it must still be untouched, so the pointers are
    // checked before any query is written.
    const Case cases[] = {
        {"data set to subscribe",
         [](const Counters& c) { CounterChecks::SubscribeStreamBlockCounter(nullptr, &c.tx, &c.rx); },
         "arp:Validate on SubscribeStreamBlockCounter: result data set object is NULL"},
        {"first query",
         [](const Counters& c) { CounterChecks::SubscribeStreamBlockCounter(&c.dataSet, nullptr, &c.rx); },
         "arp:Validate on SubscribeStreamBlockCounter: first result query object is NULL"},
        {"second query",
         [](const Counters& c) { CounterChecks::SubscribeStreamBlockCounter(&c.dataSet, &c.tx, nullptr); },
         "arp:Validate on SubscribeStreamBlockCounter: second result query object is NULL"},
        {"data set to unsubscribe", [](const Counters&) { CounterChecks::UnSubscribeStreamBlockCounter(nullptr); },
         "arp:Validate on UnSubscribeStreamBlockCounter: result data set object is NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        const Counters counters = MakeCounters();
        Logged().Clear();

        ExpectRunTimeError([&] { c.call(counters); }, c.text);

        // Exactly one error line, equal to the raised text and without the "Error: " prefix that
        // other checks of this helper family put in front.
        EXPECT_EQ(DevLines(LOG_ERROR), std::vector<std::string>{c.text});
        ExpectUntouched(counters.tx);
        ExpectUntouched(counters.rx);
        EXPECT_FALSE(counters.dataSet.IsSubscribed());
    }
}

// The command's own exception type must arrive, not a CZelRunTimeError made from it. The
// unsubscribe row works on a data set that was never subscribed, because the failure strikes
// before the command runs.
TEST_F(CounterSubscription, AFailedHostCommandReachesTheCallerAndIsMarkedDeleted) {
    struct Case {
        framework::ClassId command;
        std::function<void(const Counters&)> call;
    };
    const Case cases[] = {
        {core::CResultDataSetSubscribeCommand::CLASS_ID,
         [](const Counters& c) { CounterChecks::SubscribeStreamBlockCounter(&c.dataSet, &c.tx, &c.rx); }},
        {core::CResultDataSetUnsubscribeCommand::CLASS_ID,
         [](const Counters& c) { CounterChecks::UnSubscribeStreamBlockCounter(&c.dataSet); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Counters counters = MakeCounters();
        // Created after the counters and ended with each round, so the failure covers one command
        // class and does not leak into the next case.
        const ScopedCommandFailure refused(c.command, "result data set refused");

        try {
            c.call(counters);
            ADD_FAILURE() << "nothing raised";
        } catch (const framework::CCommandErrorException& error) {
            EXPECT_STREQ(error.what(), "result data set refused");
        }

        // Checked after the exception was handled, so it proves that the command was cleaned up on
        // the failing path.
        EXPECT_EQ(LiveObjectsOf(c.command), 0u);
    }
}

}  // namespace
}  // namespace zel::arp::test
