/*
 * Reads and writes the properties of SampleConfig objects by name, by id and through typed
 * accessors, and checks the value, the error and the notifications each way produces. A write is
 * converted where it comes as text, then validated, and only then stored and reported, so a
 * refused one must leave the old value. Objects start on the defaults of their class's archetype
 * and get a copy of their own on the first accepted write. Collections follow the same rules and
 * report their changes through the object that owns them.
 */
#include "ObjectModelFixture.h"

#include <framework/CMetaProperty.h>
#include <framework/CZelRunTimeError.h>
#include <framework/MetaPropertyInfo.h>
#include <framework/VectorProperty.h>

#include <functional>
#include <utility>

namespace zel::test {
namespace {

using namespace zel::framework;

// The message of the CZelRunTimeError that action raises; empty when it raises none.
template <typename Action>
std::string ErrorOf(Action action) {
    // Only CZelRunTimeError is turned into text. Another kind of exception escapes and fails the
    // test, so it cannot pass for an accepted write.
    try {
        action();
    } catch (const CZelRunTimeError& error) {
        return error.what();
    }
    return {};
}

bool Mentions(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ObjectModelTest, SetByNameRunsTheValidator) {
    // Refused rows read 3, the default. Text is parsed before its range is checked: 4294967295
    // still fits 32 bits and fails the range, while 4294967296 does not fit and is already an
    // invalid value. "-1" must not wrap round to a large number, and "12abc" must not be taken as
    // 12. Hexadecimal is accepted: 0x40 is 4 times 16, so 64.
    const struct {
        const char* text;
        const char* stored;  // what RetryCount reads afterwards
        const char* error;   // a part of the error, or null when accepted
    } cases[] = {
        {"0", "0", nullptr},
        {"100", "100", nullptr},
        {"0x40", "64", nullptr},
        {"101", "3", "out of range [0, 100]"},
        {"4294967295", "3", "out of range [0, 100]"},
        {"4294967296", "3", "Invalid value \"4294967296\""},
        {"-1", "3", "Invalid value"},
        {"12abc", "3", "Invalid value"},
        {"", "3", "Invalid value"},
    };
    for (const auto& c : cases) {
        // A new object for each row, so that the value of an accepted row cannot show up in the
        // next one.
        CSampleConfig& config = Make<CSampleConfig>(nullptr);
        const std::string error = ErrorOf([&] { config.Set("RetryCount", c.text); });
        if (c.error) {
            EXPECT_TRUE(Mentions(error, c.error)) << c.text << ": " << error;
            EXPECT_TRUE(Mentions(error, "RetryCount")) << error;
        } else {
            EXPECT_EQ(error, "") << c.text;
        }
        EXPECT_EQ(config.Get("retrycount"), c.stored) << c.text;
    }
}

TEST_F(ObjectModelTest, TypedSetRunsTheValidatorToo) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    const std::string error = ErrorOf([&] { config.SetRetryCount(101); });
    EXPECT_EQ(error, "Value 101 of property RetryCount is out of range [0, 100]");
    EXPECT_EQ(config.GetRetryCount(), 3u);
    // Validation comes before the object's own copy is made, so a refused first write leaves the
    // object reading the archetype's value.
    EXPECT_FALSE(config.GetDataStore().HasOwnCopy(CSampleConfig::PROP_RETRY_COUNT));
}

// Once a property is in the object's own layer, later writes change it in place: they must still
// refuse what the first write refuses, keep the value and stay silent when nothing changes.
TEST_F(ObjectModelTest, WritesToAnOwnCopyValidateAndNotifyAsTheFirstOne) {
    // Each row starts from RetryCount 5 and Mode 1 and makes one write. Writing 5 again is
    // accepted but reports nothing, 7 reports once, and the refused rows keep both values and stay
    // silent.
    const struct {
        const char* what;
        std::function<void(CSampleConfig&)> write;
        const char* error;  // a part of the error, or null when accepted
        std::uint32_t retryCount;
        std::uint8_t mode;
        std::size_t notifications;
    } cases[] = {
        {"same value", [](CSampleConfig& c) { c.SetRetryCount(5); }, nullptr, 5, 1, 0},
        {"new value", [](CSampleConfig& c) { c.SetRetryCount(7); }, nullptr, 7, 1, 1},
        {"out of range", [](CSampleConfig& c) { c.SetRetryCount(101); },
         "Value 101 of property RetryCount is out of range [0, 100]", 5, 1, 0},
        {"no enumerator", [](CSampleConfig& c) { c.SetMode(9); }, "Value 9 of property Mode is not a value of EnumSampleMode",
         5, 1, 0},
        {"other enumerator", [](CSampleConfig& c) { c.SetMode(2); }, nullptr, 5, 2, 1},
        {"wrong type", [](CSampleConfig& c) { c.Set(CSampleConfig::PROP_RETRY_COUNT, true); },
         "Property RetryCount of SampleConfig object", 5, 1, 0},
    };
    for (const auto& c : cases) {
        CSampleConfig& config = Make<CSampleConfig>(nullptr);
        // These two writes create the own copies. They come before the listener is registered, so
        // that it counts the row's write alone.
        config.SetRetryCount(5);
        config.SetMode(1);
        ChangeListener listener;
        // One listener serves both properties, so a report about the wrong one would also raise
        // the count.
        config.RegisterPropertyChangeDelegate(CSampleConfig::PROP_RETRY_COUNT, listener.Delegate());
        config.RegisterPropertyChangeDelegate(CSampleConfig::PROP_MODE, listener.Delegate());
        const std::string error = ErrorOf([&] { c.write(config); });
        if (c.error)
            EXPECT_TRUE(Mentions(error, c.error)) << c.what << ": " << error;
        else
            EXPECT_EQ(error, "") << c.what;
        EXPECT_EQ(config.GetRetryCount(), c.retryCount) << c.what;
        EXPECT_EQ(config.GetMode(), c.mode) << c.what;
        EXPECT_EQ(listener.Calls().size(), c.notifications) << c.what;
    }
}

TEST_F(ObjectModelTest, EnumerationTakesNameOrValue) {
    // Names are taken in any case and numbers as text, but reading back gives the enumerator's
    // name as declared: "mode_c" and "2" both read MODE_C.
    const struct {
        const char* text;
        std::uint8_t value;
        const char* shown;
    } accepted[] = {{"MODE_B", 1, "MODE_B"}, {"mode_c", 2, "MODE_C"}, {"0", 0, "MODE_A"}, {"2", 2, "MODE_C"}};
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    for (const auto& c : accepted) {
        config.Set("Mode", c.text);
        EXPECT_EQ(config.GetMode(), c.value) << c.text;
        EXPECT_EQ(config.Get("Mode"), c.shown) << c.text;
    }
    // The last accepted row left 2; from here on 1 is the value that the refused writes must keep.
    config.SetMode(1);
    // "3" is a number without an enumerator. "256" does not fit the 8-bit property: cut down to 8
    // bits it would be 0 and pass for MODE_A, so the check has to come before the narrowing.
    for (const char* refused : {"MODE_X", "3", "256", ""}) {
        EXPECT_FALSE(ErrorOf([&] { config.Set("Mode", refused); }).empty()) << refused;
        EXPECT_EQ(config.GetMode(), 1u) << refused;
    }
    EXPECT_TRUE(Mentions(ErrorOf([&] { config.SetMode(9); }), "not a value of EnumSampleMode"));
    EXPECT_EQ(config.GetMode(), 1u);
}

TEST_F(ObjectModelTest, TextOfFlagsAndAddresses) {
    const struct {
        const char* name;
        const char* text;
        const char* shown;  // null when refused
    } cases[] = {
        {"Enabled", "false", "false"},    {"Enabled", "TRUE", "true"},       {"Enabled", "0", "false"},
        {"Enabled", "yes", nullptr},      {"Gateway", "10.0.0.1", "10.0.0.1"}, {"Gateway", "10.0.0.256", nullptr},
        {"Gateway", "", "0.0.0.0"},       {"Name", "my config", "my config"}, {"Active", "false", "false"},
    };
    for (const auto& c : cases) {
        CSampleConfig& config = Make<CSampleConfig>(nullptr);
        // The properties have different defaults, so the value that a refused write must keep is
        // read first.
        const std::string before = config.Get(c.name);
        const std::string error = ErrorOf([&] { config.Set(c.name, c.text); });
        EXPECT_EQ(error.empty(), c.shown != nullptr) << c.name << " " << c.text << ": " << error;
        EXPECT_EQ(config.Get(c.name), c.shown ? c.shown : before) << c.name << " " << c.text;
    }
}

TEST_F(ObjectModelTest, BadAccessRaisesAClearError) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    // The rows share one object because none of them may change it. Typed access does not convert:
    // a 32-bit 1 is refused for the flag Enabled, although the text "0" is accepted for it by
    // name.
    const struct {
        const char* what;
        std::function<void()> action;
        const char* mentioned;
    } cases[] = {
        {"unknown name in Set", [&] { config.Set("NoSuchProperty", "1"); }, "no property \"NoSuchProperty\""},
        {"unknown name in Get", [&] { config.Get("NoSuchProperty"); }, "NoSuchProperty"},
        {"unknown id", [&] { config.GetU32(0x7F00FFFF); }, "0x7F00FFFF"},
        {"wrong type read", [&] { config.GetBool(CSampleConfig::PROP_RETRY_COUNT); }, "RetryCount"},
        {"wrong type write", [&] { config.Set(CSampleConfig::PROP_ENABLED, std::uint32_t{1}); }, "Enabled"},
        {"value read as collection", [&] { config.GetCollection<std::uint32_t>(CSampleConfig::PROP_RETRY_COUNT); },
         "RetryCount"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.action);
        EXPECT_TRUE(Mentions(error, c.mentioned)) << c.what << ": " << error;
    }
    EXPECT_TRUE(config.GetEnabled());
}

TEST_F(ObjectModelTest, TextSetByIdConvertsNonTextProperties) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    // Text is the exception to strict typing: given by id, it is converted to the property's type
    // just as it is by name.
    config.Set(CSampleConfig::PROP_RETRY_COUNT, std::string("7"));
    EXPECT_EQ(config.GetRetryCount(), 7u);
    // A string literal must arrive here as text. In C++ a pointer converts to bool ahead of
    // std::string, and a flag would be refused for Mode.
    config.Set(CSampleConfig::PROP_MODE, "MODE_C");
    EXPECT_EQ(config.GetMode(), 2u);
    std::string text;
    config.Get(CSampleConfig::PROP_ENABLED, text);
    EXPECT_EQ(text, "true");
    EXPECT_EQ(config.GetString(CSampleConfig::PROP_GATEWAY), "192.0.2.1");
}

TEST_F(ObjectModelTest, CollectionAccessorRecordsTheOwnerAndChangesNotifyIt) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    EXPECT_EQ(config.GetConstLines().GetOwner(), nullptr);  // still the archetype's
    // The cast to const matters: GetLines on a non-const object would give the object its own
    // copy, and the archetype's collection could no longer be compared.
    EXPECT_EQ(&config.GetConstLines(), &std::as_const(config).GetLines());

    ChangeListener listener;
    config.RegisterPropertyChangeDelegate(CSampleConfig::PROP_LINES, listener.Delegate());
    // The non-const accessor makes the object's own copy and records the object as its owner,
    // which is how later changes to the collection find whom to notify.
    CollectionProperty<std::string>& lines = config.GetLines();
    EXPECT_EQ(lines.GetOwner(), &config);
    lines.Add("a");
    lines.Add("b");
    lines.SetAt(0, "c");
    lines.Remove(1);
    lines.Clear();
    lines.Clear();
    // Six calls but five reports: two Adds, SetAt, Remove and the first Clear. The second Clear
    // finds the collection empty and changes nothing.
    EXPECT_EQ(listener.Calls(), std::vector<ChangeListener::Call>(5, {&config, CSampleConfig::PROP_LINES}));
    // From now on the const accessor gives the object's own copy too, and the reference taken
    // earlier still leads to it.
    EXPECT_EQ(&config.GetConstLines(), &lines);
}

TEST_F(ObjectModelTest, CollectionIndexErrorsLeaveTheContent) {
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    CollectionProperty<std::string>& lines = config.GetLines();
    // With two elements the valid indexes are 0 and 1. Index 2 is the first one refused, and SetAt
    // does not extend the collection to reach 5.
    lines.SetVector({"a", "b"});
    const struct {
        const char* what;
        std::function<void()> action;
    } cases[] = {
        {"GetAt", [&] { lines.GetAt(2); }},
        {"SetAt", [&] { lines.SetAt(5, "x"); }},
        {"Remove", [&] { lines.Remove(2); }},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.action);
        EXPECT_TRUE(Mentions(error, "Lines") && Mentions(error, "out of range")) << c.what << ": " << error;
        EXPECT_EQ(lines.GetVector(), (std::vector<std::string>{"a", "b"})) << c.what;
    }
    EXPECT_TRUE(lines.Contains("b"));
    EXPECT_FALSE(lines.Contains("c"));
    // The old element shows that Get replaces the target's content and does not append to it.
    std::vector<std::string> copy{"stale"};
    lines.Get(copy);
    EXPECT_EQ(copy, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ObjectModelTest, SetVectorNotifiesOnceOrNotAtAll) {
    const struct {
        bool notifyOn;
        std::size_t calls;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        CSampleConfig& config = Make<CSampleConfig>(nullptr);
        ChangeListener listener;
        config.RegisterPropertyChangeDelegate(CSampleConfig::PROP_LINES, listener.Delegate());
        CollectionProperty<std::string>& lines = config.GetLines();
        lines.Add("old");
        lines.EnableNotify(c.notifyOn);
        // The Add above has already been reported once, so only the calls after this point are
        // counted.
        const std::size_t before = listener.Calls().size();

        lines.SetVector({"x", "y", "z"});
        EXPECT_EQ(lines.GetVector(), (std::vector<std::string>{"x", "y", "z"}));
        EXPECT_EQ(listener.Calls().size() - before, c.calls) << c.notifyOn;
        // The switch must read as the caller left it, even if a bulk change silences the single
        // steps to report only once.
        EXPECT_EQ(lines.GetEnableNotify(), c.notifyOn);
    }
}

TEST_F(ObjectModelTest, CollectionTextIsAList) {
    // Blanks separate elements and runs of them count as one. Braces hold together an element that
    // contains blanks, and an empty pair stands for an empty element, so the first row has four
    // elements.
    const struct {
        const char* text;
        std::vector<std::string> elements;
        const char* shown;
    } cases[] = {
        {"a {b c} {} d", {"a", "b c", "", "d"}, "a {b c} {} d"},
        {"  one   two ", {"one", "two"}, "one two"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        CSampleConfig& config = Make<CSampleConfig>(nullptr);
        config.Set("Lines", c.text);
        EXPECT_EQ(config.GetLines().GetVector(), c.elements) << c.text;
        EXPECT_EQ(config.Get("Lines"), c.shown) << c.text;
    }
    CSampleConfig& config = Make<CSampleConfig>(nullptr);
    config.Set("Lines", "kept");
    // An unclosed brace, a stray closing one, and text directly after a closing one. The whole
    // text must parse before the old elements are given up, so "kept" remains.
    for (const char* broken : {"a {b", "a b}", "{a}b"}) {
        EXPECT_TRUE(Mentions(ErrorOf([&] { config.Set("Lines", broken); }), "Lines")) << broken;
        EXPECT_EQ(config.Get("Lines"), "kept") << broken;
    }
}

TEST_F(ObjectModelTest, FlagCollectionsHandOutTheirElements) {
    MetaPropertyInfo info;
    info.id = 0x7F006002;
    info.name = "Flags";
    info.typeName = "bool";
    info.maxOccurs = MetaPropertyInfo::UNBOUNDED;
    CMetaProperty meta;
    meta.SetMetaInfo(info);
    // A std::vector<bool> packs its flags into bits and has no bool objects to refer to, so this
    // element type needs a test of its own. The description is declared first and therefore
    // outlives the property that is given its address.
    VectorProperty<bool> flags(false, &meta);
    flags.Reserve(2);
    // Three elements after reserving two: the reservation is no upper limit.
    flags.SetVector({true, false, true});
    EXPECT_TRUE(flags.GetAt(2));
    EXPECT_EQ(flags.ToString(), "true false true");
    // Parsing replaces the three flags with two, and digits are read as flags: "0 1" becomes
    // false, true.
    flags.FromString("0 1");
    EXPECT_EQ(flags.GetVector(), (std::vector<bool>{false, true}));
    EXPECT_FALSE(flags.GetDefaultElement());
}

}  // namespace
}  // namespace zel::test
