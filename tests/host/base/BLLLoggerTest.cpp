/*
 * Checks that loggers filter lines by a level looked up by dotted name and pass the rest to the
 * sinks. The fixture's factory writes to a capturing sink, so a test sets levels, writes through a
 * logger and reads the records back. A logger's level is that of its nearest configured prefix, or
 * else the factory's default, and is looked up anew after each change. The last tests cover the
 * stream sink, the level names and the process-wide factory, which writes to std::clog.
 */
#include <framework/BLLLogger.h>
#include <framework/BLLLoggerFactory.h>
#include <framework/CZelRunTimeError.h>
#include <framework/CapturingLogSink.h>
#include <framework/LogLevel.h>
#include <framework/StreamLogSink.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace zel::framework {
namespace {

using ::testing::ElementsAre;

// Kept in severity order, not number order, because the threshold test compares the lists it
// collects element by element.
constexpr int kAllLevels[] = {LOG_DEBUG, LOG_INFO, LOG_WARN, LOG_ERROR, LOG_FATAL};

// GoogleTest makes a new fixture for each test, so levels, withheld names and captured lines do
// not carry over.
class LoggerTest : public ::testing::Test {
protected:
    // Must be declared before m_factory: members are initialized in declaration order and the
    // factory takes this pointer as its only sink.
    std::shared_ptr<CapturingLogSink> m_capture = std::make_shared<CapturingLogSink>();
    BLLLoggerFactory m_factory{{m_capture}};
};

struct ThresholdCase {
    int threshold;
    std::vector<int> enabled;  // in severity order
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in failure
// messages; without it the struct would be dumped as bytes.
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << "threshold " << LogLevelName(c.threshold); }

class LoggerThresholdTest : public LoggerTest, public ::testing::WithParamInterface<ThresholdCase> {};

// The level numbers do not follow severity (error 3 < warn 4), so a raw comparison fails warn and error.
INSTANTIATE_TEST_SUITE_P(Severity, LoggerThresholdTest,
                         ::testing::Values(ThresholdCase{LOG_DEBUG, {LOG_DEBUG, LOG_INFO, LOG_WARN, LOG_ERROR, LOG_FATAL}},
                                           ThresholdCase{LOG_INFO, {LOG_INFO, LOG_WARN, LOG_ERROR, LOG_FATAL}},
                                           ThresholdCase{LOG_WARN, {LOG_WARN, LOG_ERROR, LOG_FATAL}},
                                           ThresholdCase{LOG_ERROR, {LOG_ERROR, LOG_FATAL}},
                                           ThresholdCase{LOG_FATAL, {LOG_FATAL}}));

// The threshold is checked twice, by what the logger says is enabled and by what reaches the sink,
// so the two cannot drift apart. With the threshold at warn, both lists must be warn, error,
// fatal.
TEST_P(LoggerThresholdTest, EnablesExactlyTheLevelsAtLeastAsSevere) {
    m_factory.SetLevel("content.arp", GetParam().threshold);
    BLLLogger* logger = m_factory.GetLogger("content.arp");

    std::vector<int> enabled;
    for (int level : kAllLevels) {
        if (logger->IsEnabledFor(level)) enabled.push_back(level);
        // Called for disabled levels too: Log has to filter by itself and not rely on callers
        // asking IsEnabledFor first.
        logger->Log(level, "line", __FILE__, __LINE__);
    }

    EXPECT_EQ(enabled, GetParam().enabled);
    std::vector<int> written;
    for (const auto& record : m_capture->Records()) written.push_back(record.level);
    EXPECT_EQ(written, GetParam().enabled);
}

TEST_F(LoggerTest, DefaultLevelIsInfo) {
    BLLLogger* logger = m_factory.GetLogger("user.arpnd.db");
    EXPECT_EQ(m_factory.GetDefaultLevel(), LOG_INFO);
    EXPECT_FALSE(logger->IsEnabledFor(LOG_DEBUG));
    EXPECT_TRUE(logger->IsEnabledFor(LOG_INFO));
}

// A number outside the levels is an error at each entry point, and is not quietly taken as
// disabled or rounded to a neighbour.
TEST_F(LoggerTest, NumbersThatAreNoLevelAreRefused) {
    BLLLogger* logger = m_factory.GetLogger("content.arp");
    m_factory.SetLevel("content.arp", LOG_WARN);
    for (int bad : {0, 6, -1}) {
        EXPECT_THROW(logger->IsEnabledFor(bad), CZelRunTimeError) << bad;
        EXPECT_THROW(logger->Log(bad, "x", __FILE__, __LINE__), CZelRunTimeError) << bad;
        EXPECT_THROW(m_factory.SetLevel("content.arp", bad), CZelRunTimeError) << bad;
        EXPECT_THROW(m_factory.SetDefaultLevel(bad), CZelRunTimeError) << bad;
    }
    // The refused calls must leave the earlier settings as they were and write nothing.
    EXPECT_EQ(m_factory.GetEffectiveLevel("content.arp"), LOG_WARN);
    EXPECT_EQ(m_factory.GetDefaultLevel(), LOG_INFO);
    EXPECT_TRUE(m_capture->Records().empty());
}

struct InheritanceCase {
    const char* name;
    int expected;
};

void PrintTo(const InheritanceCase& c, std::ostream* os) { *os << c.name << " -> " << LogLevelName(c.expected); }

class LoggerInheritanceTest : public LoggerTest, public ::testing::WithParamInterface<InheritanceCase> {
protected:
    // Kept apart from the fixture's setup so that a test can fetch its logger either before or
    // after the levels are set.
    void Configure() {
        m_factory.SetLevel("content.learning", LOG_DEBUG);
        m_factory.SetLevel("content.learning.arp", LOG_ERROR);
    }
};

INSTANTIATE_TEST_SUITE_P(DottedPrefixes, LoggerInheritanceTest,
                         ::testing::Values(InheritanceCase{"content.learning", LOG_DEBUG},
                                           InheritanceCase{"content.learning.db", LOG_DEBUG},
                                           InheritanceCase{"content.learning.ping.x", LOG_DEBUG},
                                           InheritanceCase{"content.learning.arp", LOG_ERROR},
                                           InheritanceCase{"content.learning.arp.arpndconfig", LOG_ERROR},
                                           InheritanceCase{"content.learningX", LOG_INFO},
                                           InheritanceCase{"content", LOG_INFO},
                                           InheritanceCase{"user.arpnd.db", LOG_INFO}));

TEST_P(LoggerInheritanceTest, TakesTheNearestConfiguredPrefix) {
    Configure();
    EXPECT_EQ(m_factory.GetEffectiveLevel(GetParam().name), GetParam().expected);
    // Debug is enabled just for the names whose expected level is debug, which ties the logger's
    // answer to the factory's.
    EXPECT_EQ(m_factory.GetLogger(GetParam().name)->IsEnabledFor(LOG_DEBUG), GetParam().expected == LOG_DEBUG);
}

// A logger fetched once and kept (as the plug-in's getters do) must follow later configuration.
TEST_P(LoggerInheritanceTest, LoggerMadeBeforeConfigurationFollowsIt) {
    // Fetched while everything is still at the default info, so a logger that copied its level on
    // creation would fail for the configured names.
    BLLLogger* logger = m_factory.GetLogger(GetParam().name);
    Configure();
    EXPECT_EQ(logger->IsEnabledFor(LOG_DEBUG), GetParam().expected == LOG_DEBUG);
    // The two checks together tell the three expected levels apart: debug enables both, info
    // enables only warn, and error enables neither.
    EXPECT_EQ(logger->IsEnabledFor(LOG_WARN), GetParam().expected != LOG_ERROR);
}

// Peels the levels off one at a time: the logger's own debug, then warn from its prefix, then the
// default.
TEST_F(LoggerTest, ClearingALevelFallsBackToThePrefixThenTheDefault) {
    BLLLogger* logger = m_factory.GetLogger("content.learning.db");
    m_factory.SetLevel("content.learning", LOG_WARN);
    m_factory.SetLevel("content.learning.db", LOG_DEBUG);
    EXPECT_TRUE(logger->IsEnabledFor(LOG_DEBUG));

    m_factory.ClearLevel("content.learning.db");
    EXPECT_FALSE(logger->IsEnabledFor(LOG_INFO));
    EXPECT_TRUE(logger->IsEnabledFor(LOG_WARN));

    // The new default has no effect while content.learning is still set to warn; it shows only
    // once that level is cleared.
    m_factory.SetDefaultLevel(LOG_FATAL);
    m_factory.ClearLevel("content.learning");
    EXPECT_FALSE(logger->IsEnabledFor(LOG_ERROR));

    // Resets the default level as well as the named ones: with the default left at fatal, info
    // would still be off.
    m_factory.ResetLevels();
    EXPECT_TRUE(logger->IsEnabledFor(LOG_INFO));
    EXPECT_FALSE(logger->IsEnabledFor(LOG_DEBUG));
}

TEST_F(LoggerTest, OneStableLoggerPerName) {
    BLLLogger* arp = m_factory.GetLogger("content.arp");
    BLLLogger* db = m_factory.GetLogger("content.learning.db");
    // Adding many names makes the factory's storage grow. Callers keep raw logger pointers, so
    // growth must not move the existing loggers.
    for (int i = 0; i < 200; ++i) m_factory.GetLogger("filler." + std::to_string(i));

    EXPECT_NE(arp, db);
    EXPECT_EQ(m_factory.GetLogger("content.arp"), arp);
    EXPECT_EQ(m_factory.GetLogger("content.learning.db"), db);
    EXPECT_EQ(arp->GetName(), "content.arp");
    EXPECT_EQ(db->GetName(), "content.learning.db");
}

// Withholding affects only lookups of the exact name. A child name still gets its logger, and a
// pointer fetched earlier goes on writing.
TEST_F(LoggerTest, WithheldNameGetsNoLoggerUntilReleased) {
    BLLLogger* arp = m_factory.GetLogger("content.arp");
    m_factory.SetWithheld("content.arp", true);
    // This name has no logger yet, so withholding must also work for names that were never asked
    // for.
    m_factory.SetWithheld("content.learning", true);

    EXPECT_EQ(m_factory.GetLogger("content.arp"), nullptr);
    EXPECT_EQ(m_factory.GetLogger("content.learning"), nullptr);
    EXPECT_NE(m_factory.GetLogger("content.learning.db"), nullptr);
    arp->Info("still written", "f.cpp", 1);
    EXPECT_EQ(m_capture->Records().size(), 1u);

    m_factory.SetWithheld("content.arp", false);
    // Release gives back the same object, so pointers held from before and after are equal. The
    // other name was not released and stays withheld.
    EXPECT_EQ(m_factory.GetLogger("content.arp"), arp);
    EXPECT_EQ(m_factory.GetLogger("content.learning"), nullptr);
}

// Holds a pointer to member function so that one loop can drive the five writers, which share a
// signature.
struct WriterCase {
    const char* label;
    void (BLLLogger::*writer)(const std::string&, const char*, int);
    int level;
};

TEST_F(LoggerTest, EachWriterPassesItsLevelTextFileAndLine) {
    const WriterCase cases[] = {{"Debug", &BLLLogger::Debug, LOG_DEBUG}, {"Info", &BLLLogger::Info, LOG_INFO},
                                {"Warn", &BLLLogger::Warn, LOG_WARN},    {"Error", &BLLLogger::Error, LOG_ERROR},
                                {"Fatal", &BLLLogger::Fatal, LOG_FATAL}};
    // Opens the lowest level; at the default of info the Debug case would write no record.
    m_factory.SetLevel("content.learning.db", LOG_DEBUG);
    BLLLogger* logger = m_factory.GetLogger("content.learning.db");

    for (const auto& c : cases) {
        // Leaves only the current writer's line, so a count of one also proves that a writer does
        // not write twice.
        m_capture->Clear();
        (logger->*c.writer)(std::string("via ") + c.label, "LearningDb.cpp", 42);
        // Ends the test if there is no record, as front() on an empty list would be undefined.
        ASSERT_EQ(m_capture->Records().size(), 1u) << c.label;
        const LogRecord& record = m_capture->Records().front();
        EXPECT_EQ(record.logger, "content.learning.db") << c.label;
        EXPECT_EQ(record.level, c.level) << c.label;
        EXPECT_EQ(record.text, std::string("via ") + c.label);
        EXPECT_EQ(record.file, "LearningDb.cpp");
        EXPECT_EQ(record.line, 42);
    }
}

// A null file pointer must not reach the std::string of the record, whose construction from null
// is undefined.
TEST_F(LoggerTest, NullFileNameIsWrittenAsEmpty) {
    m_factory.GetLogger("content.arp")->Info("text", nullptr, 0);
    ASSERT_EQ(m_capture->Records().size(), 1u);
    EXPECT_EQ(m_capture->Records().front().file, "");
}

// The text is compared whole, trailing newline included, and the logger name and level must match
// as well. So the warning is found with its newline and not without it, and the info line is not
// found under error.
TEST_F(LoggerTest, CapturingSinkFindsLinesByLoggerLevelAndText) {
    BLLLogger* dev = m_factory.GetLogger("content.learning.ArpNdHelper");
    BLLLogger* user = m_factory.GetLogger("user.arpnd.ArpNdHelper");
    dev->Info("Learning is in progress...", __FILE__, __LINE__);
    user->Info("Learning is in progress...", __FILE__, __LINE__);
    dev->Warn("Could not send StartLearning message \n", __FILE__, __LINE__);
    dev->Info("Learning is in progress...", __FILE__, __LINE__);

    EXPECT_EQ(m_capture->Count("content.learning.ArpNdHelper", LOG_INFO, "Learning is in progress..."), 2u);
    EXPECT_EQ(m_capture->Count("user.arpnd.ArpNdHelper", LOG_INFO, "Learning is in progress..."), 1u);
    EXPECT_TRUE(m_capture->Contains("content.learning.ArpNdHelper", LOG_WARN, "Could not send StartLearning message \n"));
    EXPECT_FALSE(m_capture->Contains("content.learning.ArpNdHelper", LOG_WARN, "Could not send StartLearning message"));
    EXPECT_FALSE(m_capture->Contains("content.learning.ArpNdHelper", LOG_ERROR, "Learning is in progress..."));
    // Without a text argument, Find matches on logger and level alone.
    EXPECT_EQ(m_capture->Find("content.learning.ArpNdHelper", LOG_WARN).size(), 1u);
    EXPECT_THAT(m_capture->Lines(), ElementsAre("INFO content.learning.ArpNdHelper: Learning is in progress...",
                                                "INFO user.arpnd.ArpNdHelper: Learning is in progress...",
                                                "WARN content.learning.ArpNdHelper: Could not send StartLearning message \n",
                                                "INFO content.learning.ArpNdHelper: Learning is in progress..."));

    m_capture->Clear();
    EXPECT_TRUE(m_capture->Records().empty());
}

TEST_F(LoggerTest, SwappedSinksReceiveLinesAndTheOldOnesComeBack) {
    BLLLogger* logger = m_factory.GetLogger("content.arp");
    auto first = std::make_shared<CapturingLogSink>();
    auto second = std::make_shared<CapturingLogSink>();

    // SetSinks replaces the whole list and returns the old one, which is what lets a caller
    // restore it. The logger was fetched before the swap and still has to write to the new sinks.
    const auto previous = m_factory.SetSinks({first, second});
    logger->Info("both", __FILE__, __LINE__);
    m_factory.SetSinks(previous);
    logger->Info("original", __FILE__, __LINE__);

    EXPECT_THAT(first->Lines(), ElementsAre("INFO content.arp: both"));
    EXPECT_THAT(second->Lines(), ElementsAre("INFO content.arp: both"));
    EXPECT_THAT(m_capture->Lines(), ElementsAre("INFO content.arp: original"));
}

// A text that already ends in a newline gets no second one, so a record stays on one line. An
// empty text still gives the level and name, and the source file and line number are not written.
TEST(StreamLogSinkTest, WritesOneLinePerRecord) {
    std::ostringstream out;
    StreamLogSink sink(out);
    sink.Write({"content.arp", LOG_INFO, "Registering Arp...", "init.cpp", 10});
    sink.Write({"content.learning.db", LOG_WARN, "Could not send ConfigInterfaces message \n", "", 0});
    sink.Write({"user.command", LOG_ERROR, "", "", 0});
    EXPECT_EQ(out.str(),
              "INFO content.arp: Registering Arp...\n"
              "WARN content.learning.db: Could not send ConfigInterfaces message \n"
              "ERROR user.command: \n");
}

TEST(LogLevelTest, NamesRoundTrip) {
    const std::pair<int, const char*> names[] = {
        {LOG_DEBUG, "DEBUG"}, {LOG_INFO, "INFO"}, {LOG_WARN, "WARN"}, {LOG_ERROR, "ERROR"}, {LOG_FATAL, "FATAL"}};
    for (const auto& [level, name] : names) {
        EXPECT_STREQ(LogLevelName(level), name);
        EXPECT_EQ(LogLevelFromName(name), level);
    }
    // Names are read without regard to this difference in case, though LogLevelName gives
    // capitals.
    EXPECT_EQ(LogLevelFromName("warn"), LOG_WARN);
    EXPECT_THROW(LogLevelFromName("verbose"), CZelRunTimeError);
    EXPECT_THROW(LogLevelName(7), CZelRunTimeError);
}

// The process factory's own sink is std::clog, in the same one-line form.
TEST(BLLLoggerFactoryInstanceTest, WritesToClogByDefault) {
    std::ostringstream captured;
    // Redirected before the factory is first asked for here, so its output is captured whether it
    // takes the stream or its buffer at that moment.
    std::streambuf* original = std::clog.rdbuf(captured.rdbuf());
    BLLLoggerFactory* factory = BLLLoggerFactory::GetInstance();
    factory->GetLogger("content.arp")->Info("Registering Arp...", __FILE__, __LINE__);
    // Dropped by the default level of info. The factory is shared by the whole process, so this
    // test relies on no other test in it changing that level.
    factory->GetLogger("content.arp")->Debug("hidden", __FILE__, __LINE__);
    // Has to happen before captured is destroyed, or std::clog would be left with a dangling
    // buffer. It stands before the checks so that they run with the stream restored.
    std::clog.rdbuf(original);

    EXPECT_EQ(factory, BLLLoggerFactory::GetInstance());
    EXPECT_EQ(captured.str(), "INFO content.arp: Registering Arp...\n");
}

}  // namespace
}  // namespace zel::framework
