/*
 * Checks how ReplaceUnknownStates treats the state names in a learning notification: names it does
 * not know become FAILURE in a copy and are reported to the caller. Notification builds a message
 * with two lists, the call reads it and fills an output message and a list of unknown names, and
 * States reads a list back for comparison. The return value tells whether the output was written,
 * so the tests read the output's lists after a true result and otherwise check that it was left
 * alone.
 */
#include "LearningStateNames.h"

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_struct.h>
#include <wynrpc/WireCodec.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;

// Both lists and the notifier id go into group 1, which is where States and the tests look for
// them. An empty vector still adds its list, with no elements.
wynrpc::Message Notification(const std::vector<std::string>& streamStates, const std::vector<std::string>& ifStates) {
    wynrpc::Message message;
    message.set_request_name("learning_1.StateNotification");
    message.add_member(1, "bllAsyncNotifierId", std::uint32_t{2});
    wynrpc::Rv_array streams, interfaces;
    for (const std::string& state : streamStates) streams.add_member(std::string_view(state));
    for (const std::string& state : ifStates) interfaces.add_member(std::string_view(state));
    message.add_member(1, "streamBlockLearningStateList", &streams);
    message.add_member(1, "ifLearningStateList", &interfaces);
    return message;
}

// The list pointer is used unchecked, so the message must hold the member. The tests call this
// after a replacement has succeeded, when the output carries both lists.
std::vector<std::string> States(const wynrpc::Message& message, const char* member) {
    const wynrpc::Rv_array* list = message.get_group(1).get_member_array(member);
    std::vector<std::string> states;
    for (int i = 0; i < list->get_member_count(); ++i) states.push_back(list->get_member_string(i));
    return states;
}

TEST(LearningStateNames, UnknownNamesBecomeFailureInPlaceAndEverythingElseIsKept) {
    const wynrpc::Message in = Notification({"SUCCESSFUL", "ALMOST"}, {"IDLE", "", "RETRYING_MAC"});
    wynrpc::Message out;
    std::vector<std::string> unknown;
    // An assertion rather than an expectation, because a false result leaves nothing in out for
    // the lines below to read.
    ASSERT_TRUE(CLearningStateNames::ReplaceUnknownStates(in, out, unknown));
    // Unknown names are reported with the stream block list's first and the interface list's after
    // it, each in list order.
    EXPECT_THAT(unknown, ElementsAre("ALMOST", ""));
    EXPECT_THAT(States(out, "streamBlockLearningStateList"), ElementsAre("SUCCESSFUL", "FAILURE"));
    EXPECT_THAT(States(out, "ifLearningStateList"), ElementsAre("IDLE", "FAILURE", "RETRYING_MAC"));
    EXPECT_EQ(out.get_group(1).get_member_uint32("bllAsyncNotifierId"), 2u);
    EXPECT_EQ(out.get_group(1).get_member_name(0), "bllAsyncNotifierId") << "member order kept";
    EXPECT_EQ(out.get_request_name(), "learning_1.StateNotification");
}

// An unknown name among runs of known ones, each run repeating one name, is found wherever it is.
TEST(LearningStateNames, AnUnknownNameAmongRunsOfKnownOnesIsReplaced) {
    // SUCCESSFULL is one letter longer than a known name and stands between two known ones, so a
    // comparison by prefix, or one that reuses the answer for the neighbouring element, would miss
    // it.
    const wynrpc::Message in =
        Notification({}, {"SUCCESSFUL", "SUCCESSFUL", "FAILURE", "FAILURE", "SUCCESSFULL", "SUCCESSFUL"});
    wynrpc::Message out;
    std::vector<std::string> unknown;
    ASSERT_TRUE(CLearningStateNames::ReplaceUnknownStates(in, out, unknown));
    EXPECT_THAT(unknown, ElementsAre("SUCCESSFULL"));
    EXPECT_THAT(States(out, "ifLearningStateList"),
                ElementsAre("SUCCESSFUL", "SUCCESSFUL", "FAILURE", "FAILURE", "FAILURE", "SUCCESSFUL"));
}

// A decoded notification keeps each distinct text once and its lists' kind for all their elements: runs,
// alternations and a last unknown name are read from it as from a notification built in place.
TEST(LearningStateNames, ADecodedNotificationIsCheckedAsOneBuiltInPlace) {
    struct Case {
        const char* name;
        std::vector<std::string> ifStates;
        std::vector<std::string> unknown;
    };
    const Case cases[] = {
        {"runs of known names", {"SUCCESSFUL", "SUCCESSFUL", "FAILURE", "FAILURE", "SUCCESSFUL"}, {}},
        {"alternating known names", {"SUCCESSFUL", "FAILURE", "SUCCESSFUL", "FAILURE"}, {}},
        {"an unknown name last, after a run", {"SUCCESSFUL", "SUCCESSFUL", "ALMOST"}, {"ALMOST"}},
        {"an unknown name twice among known ones", {"ALMOST", "SUCCESSFUL", "ALMOST"}, {"ALMOST", "ALMOST"}},
    };
    for (const Case& c : cases) {
        // Encoding and decoding gives the call a message in the form it has after the wire, not
        // the one add_member builds.
        const wynrpc::Message in = wynrpc::Decode(wynrpc::Encode(Notification({"SUCCESSFUL"}, c.ifStates)));
        wynrpc::Message out;
        std::vector<std::string> unknown;
        // The call has to return true exactly when the case lists an unknown name.
        EXPECT_EQ(CLearningStateNames::ReplaceUnknownStates(in, out, unknown), !c.unknown.empty()) << c.name;
        EXPECT_EQ(unknown, c.unknown) << c.name;
        // With nothing replaced the output stays empty, so there are no lists to compare.
        if (c.unknown.empty()) continue;
        // The expected list is the input with ALMOST swapped in place: ALMOST, SUCCESSFUL, ALMOST
        // becomes FAILURE, SUCCESSFUL, FAILURE. The unknown list holds ALMOST twice, as repeats
        // are not merged.
        std::vector<std::string> expected = c.ifStates;
        for (std::string& state : expected)
            if (state == "ALMOST") state = "FAILURE";
        EXPECT_EQ(States(out, "ifLearningStateList"), expected) << c.name;
        EXPECT_THAT(States(out, "streamBlockLearningStateList"), ElementsAre("SUCCESSFUL")) << c.name;
    }
}

TEST(LearningStateNames, NothingToReplaceLeavesTheOutputAlone) {
    struct Case {
        const char* name;
        wynrpc::Message message;
    };
    wynrpc::Message numbers = Notification({}, {});
    // Group 1 is emptied first so that the list added below is the one list the call finds under
    // that name.
    numbers.clear(1);
    wynrpc::Rv_array notTexts;
    notTexts.add_member(std::uint32_t{9});
    numbers.add_member(1, "ifLearningStateList", &notTexts);
    // An unknown name in a list that is not all texts is left to the reader to refuse.
    wynrpc::Message mixed = Notification({}, {});
    mixed.clear(1);
    wynrpc::Rv_array unknownThenNumber;
    // The unknown text comes before the number, so a check that acted on the first element before
    // seeing the second would wrongly report a replacement.
    unknownThenNumber.add_member(std::string_view("ALMOST"));
    unknownThenNumber.add_member(std::uint32_t{9});
    mixed.add_member(1, "ifLearningStateList", &unknownThenNumber);
    const Case cases[] = {
        {"all known", Notification({"SUCCESSFUL"}, {"FAILURE", "LEARNING_GATEWAY"})},
        {"empty lists", Notification({}, {})},
        {"elements that are not texts", numbers},
        {"an unknown name before an element that is no text", mixed},
        {"no body", wynrpc::Message()},
    };
    for (const Case& c : cases) {
        wynrpc::Message out;
        // A name set beforehand shows whether the call wrote to the output: a copy of the input
        // would overwrite it.
        out.set_request_name("untouched");
        std::vector<std::string> unknown;
        EXPECT_FALSE(CLearningStateNames::ReplaceUnknownStates(c.message, out, unknown)) << c.name;
        EXPECT_EQ(out.get_request_name(), "untouched") << c.name;
        EXPECT_TRUE(unknown.empty()) << c.name;
    }
}

}  // namespace
}  // namespace zel::arp::test
