// A component's log calls carry the caller's place and write the same line on both loggers, in order.
#include "LogCall.h"

#include "support/ScopedLogCapture.h"

#include <common/CMacAddress.h>
#include <framework/LogLevel.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <iomanip>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zel::arp {
namespace {

// The logger names are template arguments of the log objects below, so they have to be
// compile-time constants.
constexpr LoggerName kDevLog{"test.logcall.dev"};
constexpr LoggerName kUserLog{"test.logcall.user"};
constexpr LogTo<kDevLog> Dev;
constexpr LogToBoth<kDevLog, kUserLog> Both;

TEST(LogCall, ALineCarriesTheCallersPlaceAndGoesToBothLoggersDeveloperFirst) {
    testsupport::ScopedLogCapture capture;
    // Both loggers are opened down to debug, since the second call below logs at that level and
    // would otherwise leave no record.
    capture.Factory().SetLevel("test.logcall.dev", framework::LOG_DEBUG);
    capture.Factory().SetLevel("test.logcall.user", framework::LOG_DEBUG);
    // The expected line number is counted from here, so the two log calls must stay on the next
    // two lines with nothing put between them.
    const int line = __LINE__ + 1;
    Both(framework::LOG_WARN, "port ", 7, " is down");
    Dev(framework::LOG_DEBUG, "only here");

    const auto& records = capture.Sink().Records();
    // Two records come from the call to both loggers and one from the developer call. The
    // assertion stops the test before a missing record is indexed.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].logger, "test.logcall.dev");
    EXPECT_EQ(records[1].logger, "test.logcall.user");
    for (int i : {0, 1}) {
        EXPECT_EQ(records[i].text, "port 7 is down");
        EXPECT_EQ(records[i].level, framework::LOG_WARN);
        EXPECT_EQ(records[i].file, __FILE__);
        EXPECT_EQ(records[i].line, line);
    }
    EXPECT_EQ(records[2].text, "only here");
    EXPECT_EQ(records[2].line, line + 1);
}

// A part whose printing logs a line of its own, as a value's text might.
struct LoggingPart {
    // Printing this part logs a full line while the outer one is still being built, so the inner
    // text must neither end up in the outer line nor wipe what it already holds.
    friend std::ostream& operator<<(std::ostream& out, const LoggingPart&) {
        Dev(framework::LOG_WARN, "inner ", 2);
        return out << "part";
    }
};

// A part that leaves the stream printing in hexadecimal, zero-filled.
struct HexPart {
    // The width applies to 255 alone and gives 00ff, but the base and the fill character stay set
    // on the stream.
    friend std::ostream& operator<<(std::ostream& out, const HexPart&) {
        return out << std::hex << std::setfill('0') << std::setw(4) << 255;
    }
};

TEST(LogCall, EveryLineHasItsOwnTextAndPlainFormattingWhatEverTheLineBeforeOrInsideDid) {
    testsupport::ScopedLogCapture capture;
    Dev(framework::LOG_WARN, "outer ", 1, " ", LoggingPart{}, " ", 3);
    Dev(framework::LOG_WARN, "hex ", HexPart{}, " ", 16);
    Dev(framework::LOG_WARN, "after ", 16, " ", 7);

    std::vector<std::string> texts;
    for (const auto& record : capture.Sink().Records()) texts.push_back(record.text);
    // The inner line is recorded first because it is finished while the outer one is still being
    // put together. Within the hex line the base persists, so 16 prints as 10; the next line
    // starts afresh and prints 16.
    EXPECT_EQ(texts, (std::vector<std::string>{"inner 2", "outer 1 part 3", "hex 00ff 10", "after 16 7"}));
}

// A part whose printing logs a line of plain text parts of its own.
struct PlainLoggingPart {
    friend std::ostream& operator<<(std::ostream& out, const PlainLoggingPart&) {
        Dev(framework::LOG_WARN, "inner ", std::string("plain"));
        return out << "part";
    }
};

TEST(LogCall, PlainTextPartsGiveTheStreamsTextAndEachLineOnlyItsOwn) {
    testsupport::ScopedLogCapture capture;
    const common::CMacAddress mac(std::string_view("02:10:92:00:0a:ff"));
    // The MAC address is passed as an object, not as text, and has to come out in the same colon
    // form it was built from.
    Dev(framework::LOG_WARN, "New MAC for interface is : ", mac);
    Dev(framework::LOG_WARN, std::string("port "), std::string_view("p1"), " has ", mac, " and ", mac);
    Dev(framework::LOG_WARN, "");
    // The inner line is logged midway through this one, and the parts after it, a space and the
    // MAC address, must still land in the outer line.
    Dev(framework::LOG_WARN, "outer ", PlainLoggingPart{}, " ", mac);
    Dev(framework::LOG_WARN, "last");

    std::vector<std::string> texts;
    for (const auto& record : capture.Sink().Records()) texts.push_back(record.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"New MAC for interface is : 02:10:92:00:0a:ff",
                                               "port p1 has 02:10:92:00:0a:ff and 02:10:92:00:0a:ff", "",
                                               "inner plain", "outer part 02:10:92:00:0a:ff", "last"}));
}

// Integers and characters are written as a stream writes them, at every length their text can have.
TEST(LogCall, NumbersAndCharactersInAPlainLineGiveTheStreamsText) {
    testsupport::ScopedLogCapture capture;
    const common::CMacAddress mac(std::string_view("00:00:5e:00:53:01"));
    Dev(framework::LOG_WARN, 0, " ", -7, " ", 42u);
    // The smallest int takes 11 characters with its sign, the longest text an int can have. The
    // space is a char and must appear as a character, not as the number 32.
    Dev(framework::LOG_WARN, std::numeric_limits<int>::min(), ' ', std::numeric_limits<unsigned>::max());
    // Both values take 20 characters where unsigned long has 64 bits, which the expected text
    // relies on.
    Dev(framework::LOG_WARN, std::numeric_limits<long long>::min(), '|', std::numeric_limits<unsigned long>::max());
    // With no separator the two numbers run together: -32768 followed by 65535 reads -3276865535.
    Dev(framework::LOG_WARN, std::numeric_limits<short>::min(), std::numeric_limits<unsigned short>::max());
    Dev(framework::LOG_WARN, "port ", 3u, " mac ", mac, '\n', std::string("size "), std::size_t{65536});
    // A floating-point part in the line must not change how the integer after it is written.
    Dev(framework::LOG_WARN, "after ", 1.5, " ", 10);

    std::vector<std::string> texts;
    for (const auto& record : capture.Sink().Records()) texts.push_back(record.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0 -7 42", "-2147483648 4294967295",
                                               "-9223372036854775808|18446744073709551615", "-3276865535",
                                               "port 3 mac 00:00:5e:00:53:01\nsize 65536", "after 1.5 10"}));
}

// A line of a level the logger has not enabled is not built: its parts are never printed.
struct CountedPart {
    friend std::ostream& operator<<(std::ostream& out, const CountedPart& part) {
        // The part is printed through a const reference, so the count is kept outside it and
        // reached through the pointer, which must outlive the log call.
        ++*part.printed;
        return out << "counted";
    }
    int* printed;
};

TEST(LogCall, ALineBelowTheLoggersLevelIsNeitherBuiltNorWritten) {
    testsupport::ScopedLogCapture capture;
    capture.Factory().SetLevel("test.logcall.dev", framework::LOG_WARN);
    int printed = 0;
    // Info is below the warning level set above, so the part's operator must not run; a count of 2
    // at the end would mean the line was built and then thrown away.
    Dev(framework::LOG_INFO, "skipped ", 1, " ", CountedPart{&printed});
    Dev(framework::LOG_DEBUG, "skipped ", 2);
    Dev(framework::LOG_WARN, "kept ", CountedPart{&printed});

    ASSERT_EQ(capture.Sink().Records().size(), 1u);
    EXPECT_EQ(capture.Sink().Records()[0].text, "kept counted");
    // The counted part stands in two lines, but one of them alone was built.
    EXPECT_EQ(printed, 1);
}

// With no sink set nobody reads a line: none is built; a sink set again gets the next.
TEST(LogCall, ALineWithNoSinkToTakeItIsNotBuilt) {
    testsupport::ScopedLogCapture capture;
    // Setting the sinks returns the ones they replace; they are kept so that the capture can be
    // connected again below.
    const auto sinks = capture.Factory().SetSinks({});
    int printed = 0;
    Dev(framework::LOG_WARN, "streamed ", CountedPart{&printed});
    EXPECT_EQ(printed, 0);

    capture.Factory().SetSinks(sinks);
    // The same call now prints its part, so the count goes from 0 to 1, and the record list holds
    // this line and no trace of the earlier one.
    Dev(framework::LOG_WARN, "streamed ", CountedPart{&printed});
    EXPECT_EQ(printed, 1);
    ASSERT_EQ(capture.Sink().Records().size(), 1u);
    EXPECT_EQ(capture.Sink().Records()[0].text, "streamed counted");
}

}  // namespace
}  // namespace zel::arp
