/*
 * Checks that numbered placeholders in a registered text are replaced by padded arguments, and
 * that texts are found by id. A text goes into the CResourceManager singleton, a ResourceFormatter
 * made with its id collects arguments through <<, and streaming it or calling ToString gives the
 * finished text. The singleton keeps its texts from one test to the next, so a test that needs one
 * registers it first. The manager's own look-up tests use a local manager instead and leave the
 * shared one alone.
 */
#include <framework/CResourceManager.h>
#include <framework/CZelRunTimeError.h>
#include <framework/ResourceFormatter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace zel::framework {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Ids of this test only, clear of the plug-in's 0x09000000 range.
constexpr std::uint64_t kPlainFormat = 0x7E000000;
// Registered again by each placeholder case, which works because a second text under an id
// replaces the first.
constexpr std::uint64_t kScratch = 0x7E000001;
// Must stay without a text: the test for a missing resource depends on it.
constexpr std::uint64_t kUnregistered = 0x7E0000FF;

std::string Streamed(const ResourceFormatter& formatter) {
    std::ostringstream out;
    out << formatter;
    return out.str();
}

// The width is signed because one case passes a negative one.
struct PaddingCase {
    int width;
    char fill;
    std::string argument;
    std::string expected;
};

// GoogleTest finds this by argument-dependent look-up and uses it to describe a failing case, so
// it has to stay in the namespace of PaddingCase.
void PrintTo(const PaddingCase& c, std::ostream* os) {
    *os << "width " << c.width << " fill '" << c.fill << "' \"" << c.argument << "\"";
}

class ResourceFormatterPaddingTest : public ::testing::TestWithParam<PaddingCase> {};

// Fill goes in front until the width is reached: width 5 and "7" give four zeros and the 7. Text
// as long as the width or longer is kept whole, never cut.
INSTANTIATE_TEST_SUITE_P(WidthAndFill, ResourceFormatterPaddingTest,
                         ::testing::Values(PaddingCase{5, '0', "7", "00007"},
                                           PaddingCase{5, '0', "12345", "12345"},
                                           PaddingCase{5, '0', "123456", "123456"},
                                           PaddingCase{4, '.', "ab", "..ab"},
                                           PaddingCase{3, ' ', "", "   "},
                                           PaddingCase{0, '0', "7", "7"},
                                           PaddingCase{0, '*', "", ""},
                                           // a negative width is below every length: an unsigned comparison
                                           // would pad by a huge count
                                           PaddingCase{-3, '0', "7", "7"}));

// The bare {1} makes the output equal to the argument, so both checks expect the same text. The
// first shows that the argument list itself holds the padded form.
TEST_P(ResourceFormatterPaddingTest, RightAlignsShortArgumentsOnly) {
    CResourceManager::Instance().AddStringResource(kPlainFormat, "{1}");
    ResourceFormatter formatter(kPlainFormat);
    formatter.SetWidth(GetParam().width).SetFill(GetParam().fill);

    formatter << GetParam().argument;

    EXPECT_THAT(formatter.GetArguments(), ElementsAre(GetParam().expected));
    EXPECT_EQ(Streamed(formatter), GetParam().expected);
}

TEST(ResourceFormatterTest, DefaultsToNoPadding) {
    ResourceFormatter formatter(kPlainFormat);
    EXPECT_EQ(formatter.GetWidth(), 0);
    EXPECT_EQ(formatter.GetFill(), ' ');
}

// Width and fill stay in force for all arguments, unlike std::setw, which is used up by one. The
// null pointer counts as empty text and becomes five zeros; 3.5 has three characters and gets two.
TEST(ResourceFormatterTest, ArgumentsOfEveryKindAreStreamedAndPadded) {
    ResourceFormatter formatter(kPlainFormat);
    formatter.SetWidth(5).SetFill('0');
    const char* noText = nullptr;
    formatter << 7 << std::string("ab") << "cd" << 3.5 << noText << 123456u;
    EXPECT_THAT(formatter.GetArguments(), ElementsAre("00007", "000ab", "000cd", "003.5", "00000", "123456"));
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct PlaceholderCase {
    const char* label;
    std::string pattern;
    std::vector<std::string> arguments;
    std::string expected;
};

class ResourceFormatterPlaceholderTest : public ::testing::TestWithParam<PlaceholderCase> {};

// Only plain digits between braces that name an argument, counted from 1, are replaced; anything
// else stays as written. "{ 1}" and "{+1}" are there because common number parsers accept a
// leading blank or plus sign. Doubled braces are no escape: in "{{1}}" the inner part is replaced
// and the outer braces stay, giving "{a}". "{10}" is the tenth argument, not the first followed by
// a 0.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ResourceFormatterPlaceholderTest,
    ::testing::Values(
        PlaceholderCase{"Only", "{1}", {"abc"}, "abc"},
        PlaceholderCase{"Prefixed", "Error: {1}", {"no port"}, "Error: no port"},
        PlaceholderCase{"NoPlaceholderEmptyArgument", "Registering Arp...", {""}, "Registering Arp..."},
        PlaceholderCase{"NoPlaceholderExtraArgument", "Stop arp cache on stream", {"extra"}, "Stop arp cache on stream"},
        PlaceholderCase{"UnusedSecondArgument", "Failed: {1}", {"a", "b"}, "Failed: a"},
        PlaceholderCase{"Reordered", "{2} before {1}", {"a", "b"}, "b before a"},
        PlaceholderCase{"Repeated", "{1}{1}", {"a"}, "aa"},
        PlaceholderCase{"MissingArgument", "{1} and {2}", {"a"}, "a and {2}"},
        PlaceholderCase{"NoArguments", "Succeeded: {1}", {}, "Succeeded: {1}"},
        PlaceholderCase{"Zero", "{0}", {"a"}, "{0}"},
        PlaceholderCase{"Empty", "{}", {"a"}, "{}"},
        PlaceholderCase{"Unclosed", "x {1", {"a"}, "x {1"},
        PlaceholderCase{"NotANumber", "{x}{ 1}{+1}", {"a"}, "{x}{ 1}{+1}"},
        PlaceholderCase{"DoubledBraces", "{{1}}", {"a"}, "{a}"},
        PlaceholderCase{"TwoDigits", "{10}", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
        PlaceholderCase{"Overflow", "{99999999999999999999999}", {"a"}, "{99999999999999999999999}"},
        // one pass: a placeholder inside an argument is not replaced again
        PlaceholderCase{"ArgumentLooksLikePlaceholder", "{1}-{2}", {"{2}", "b"}, "{2}-b"}),
    [](const ::testing::TestParamInfo<PlaceholderCase>& info) { return info.param.label; });

// Both ways out, streaming and ToString, must give the same text. A case without arguments skips
// the loop, and its placeholder stays.
TEST_P(ResourceFormatterPlaceholderTest, ReplacesNumberedPlaceholders) {
    CResourceManager::Instance().AddStringResource(kScratch, GetParam().pattern);
    ResourceFormatter formatter(kScratch);
    for (const auto& argument : GetParam().arguments) formatter << argument;

    EXPECT_EQ(Streamed(formatter), GetParam().expected);
    EXPECT_EQ(formatter.ToString(), GetParam().expected);
}

TEST(ResourceFormatterTest, StreamsAfterOtherText) {
    CResourceManager::Instance().AddStringResource(kScratch, "Error: {1}");
    std::ostringstream out;
    // The inner parentheses matter: without them the formatter would be streamed with no argument,
    // giving "[Error: {1}no port]".
    out << "[" << (ResourceFormatter(kScratch) << "no port") << "]";
    EXPECT_EQ(out.str(), "[Error: no port]");
}

// Streaming an id without a text does not throw, unlike GetStringResource. The marker takes the
// place of the whole text, and the argument does not show.
TEST(ResourceFormatterTest, UnknownResourceIsNamedInItsPlace) {
    ResourceFormatter formatter(kUnregistered);
    formatter << "argument";
    EXPECT_EQ(Streamed(formatter), "<missing resource 0x7E0000FF>");
}

// Cut to 32 bits, 0x109000001 would equal 0x09000001, and the second text would replace the first.
// For an unknown id, HasStringResource and FindStringResource answer false and null rather than
// throwing.
TEST(CResourceManagerTest, LooksUpTextsByTheFull64BitId) {
    CResourceManager resources;
    resources.AddStringResource(0x09000001, "Registering Arp...");
    resources.AddStringResource(0x1'09000001, "upper word set");

    EXPECT_EQ(resources.GetStringResource(0x09000001), "Registering Arp...");
    EXPECT_EQ(resources.GetStringResource(0x1'09000001), "upper word set");
    EXPECT_TRUE(resources.HasStringResource(0x09000001));
    EXPECT_FALSE(resources.HasStringResource(0x09000014));
    EXPECT_EQ(resources.FindStringResource(0x09000014), nullptr);
}

TEST(CResourceManagerTest, AddingAgainReplacesTheText) {
    CResourceManager resources;
    resources.AddStringResource(0x09000005, "first");
    resources.AddStringResource(0x09000005, "{1}");
    EXPECT_EQ(resources.GetStringResource(0x09000005), "{1}");
}

// The message must carry the id in hex with its leading zero. An exception of another type is not
// caught here and fails the test.
TEST(CResourceManagerTest, UnknownIdIsAClearError) {
    CResourceManager resources;
    try {
        resources.GetStringResource(0x09000014);
        FAIL() << "no error for an unknown id";
    } catch (const CZelRunTimeError& error) {
        EXPECT_THAT(error.what(), HasSubstr("0x09000014"));
    }
}

TEST(CResourceManagerTest, InstanceIsOneObject) {
    EXPECT_EQ(&CResourceManager::Instance(), &CResourceManager::Instance());
}

}  // namespace
}  // namespace zel::framework
