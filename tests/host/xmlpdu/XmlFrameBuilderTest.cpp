// Frame text written from headers and read back: Ethernet II, tagged and untagged, with IPv4 or IPv6;
// escaped values; text that is no frame; the lookups the learning code makes in what was read.
#include <xmlpdu/PduUtils.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <l2l3/CStreamBlock.h>
#include <l2l3/PduScriptable.h>

#include <framework/CMetaClass.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>

#include <gtest/gtest.h>

#include <sstream>

namespace zel::common {
namespace {

// Without tags the header gets no vlans child at all, so an untagged frame holds no empty vlans
// element. With tags, one nameless vlans child holds them in the order given.
ConfigPdu Ethernet(std::vector<ConfigPdu> tags = {}) {
    ConfigPdu ethernet{
        "eth1", "ethernet:EthernetII", {{"dstMac", "02:10:92:00:00:02"}, {"srcMac", "02:10:92:00:00:01"}}, {}};
    if (!tags.empty()) ethernet.children.push_back({"", "vlans", {}, std::move(tags)});
    return ethernet;
}

// The order of the fields matters: WriteFrame writes them as listed, and the text test below
// expects id, pri, cfi, type.
ConfigPdu Vlan(const char* name, const char* id, const char* pri) {
    return {name, "Vlan", {{"id", id}, {"pri", pri}, {"cfi", "0"}, {"type", "8100"}}, {}};
}

// The type is the module and the header's own type joined by a colon. The library looks up the
// part before the colon, FindConfigElementType the part after it.
ConfigPdu Ipv4() {
    return {
        "ip_1", "ipv4:IPv4", {{"destAddr", "192.0.0.1"}, {"sourceAddr", "192.85.1.2"}, {"gateway", "192.85.1.1"}}, {}};
}

ConfigPdu Ipv6() {
    return {
        "ip6_1", "ipv6:IPv6", {{"destAddr", "2001:db8::1"}, {"sourceAddr", "2001:db8::2"}, {"gateway", "fe80::1"}}, {}};
}

// Reads text strictly and returns the headers by value. They are copied before ReleasePdus is
// called, so the result doesn't depend on the pointers ParseFrame gave out. A refusal is recorded
// with its reason but doesn't end the test; the caller's comparison still runs on what was read.
// New modifiers are added to the caller's set.
std::vector<ConfigPdu> Parse(const std::string& text, ConfigModifierSet& modifiers) {
    std::vector<ConfigPdu*> read;
    bool strict = true;
    std::ostringstream errors;
    EXPECT_TRUE(XmlFrameBuilder::Instance().ParseFrame(text, read, modifiers, strict, &errors)) << errors.str();
    std::vector<ConfigPdu> values;
    for (const ConfigPdu* pdu : read) values.push_back(*pdu);
    XmlFrameBuilder::Instance().ReleasePdus(read);
    return values;
}

// Each case goes through WriteFrame and back through Parse and must equal what was written, nested
// tags and empty values included.
TEST(XmlFrameBuilderTest, FramesReadBackAsTheyWereWritten) {
    const struct {
        const char* what;
        std::vector<ConfigPdu> pdus;
    } frames[] = {
        {"untagged", {Ethernet()}},
        {"untagged IPv4", {Ethernet(), Ipv4()}},
        {"untagged IPv6", {Ethernet(), Ipv6()}},
        {"one tag, IPv4", {Ethernet({Vlan("vlan_1", "100", "3")}), Ipv4()}},
        {"two tags, IPv6", {Ethernet({Vlan("outer", "100", "0"), Vlan("inner", "4095", "7")}), Ipv6()}},
        {"empty values", {{"eth1", "ethernet:EthernetII", {{"dstMac", ""}, {"srcMac", ""}}, {}}}},
    };
    for (const auto& frame : frames) {
        // A new set for each frame, because ParseFrame adds to the set it is given and a shared
        // one would carry modifiers from case to case.
        ConfigModifierSet modifiers;
        EXPECT_EQ(Parse(XmlFrameBuilder::WriteFrame(frame.pdus), modifiers), frame.pdus) << frame.what;
        EXPECT_TRUE(modifiers.empty()) << frame.what;
    }
}

// Pins the exact text, which a round trip alone can't do, since writer and reader could change
// together. Top-level headers are pdu elements with their type in the pdu attribute, while
// contained ones use their type as the element name. The nameless vlans child still gets a name
// attribute.
TEST(XmlFrameBuilderTest, TheTextIsOneLineInHeaderAndFieldOrder) {
    EXPECT_EQ(
        XmlFrameBuilder::WriteFrame({Ethernet({Vlan("v", "100", "0")}), Ipv4()}),
        "<frame><config><pdus><pdu name=\"eth1\" pdu=\"ethernet:EthernetII\"><dstMac>02:10:92:00:00:02</dstMac>"
        "<srcMac>02:10:92:00:00:01</srcMac><vlans name=\"\"><Vlan name=\"v\"><id>100</id><pri>0</pri><cfi>0</cfi>"
        "<type>8100</type></Vlan></vlans></pdu><pdu name=\"ip_1\" pdu=\"ipv4:IPv4\"><destAddr>192.0.0.1</destAddr>"
        "<sourceAddr>192.85.1.2</sourceAddr><gateway>192.85.1.1</gateway></pdu></pdus></config></frame>");
}

// The dstMac value would, if written as it is, close its own element and open a second srcMac. The
// header's name holds a quote, which would end the attribute early.
TEST(XmlFrameBuilderTest, ValuesAreEscapedSoThatAnyTextReadsBack) {
    const std::vector<ConfigPdu> pdus = {
        {"a\"b&<c>", "ethernet:EthernetII", {{"dstMac", "</dstMac><srcMac>x"}, {"srcMac", "a & b < c > d ' \""}}, {}}};
    const std::string text = XmlFrameBuilder::WriteFrame(pdus);
    EXPECT_NE(text.find("&lt;/dstMac&gt;&lt;srcMac&gt;x"), std::string::npos) << text;
    // In an attribute the quote, the ampersand and the less-than sign are escaped and the
    // greater-than sign stays; in element text, as checked above, the greater-than sign is escaped
    // too.
    EXPECT_NE(text.find("name=\"a&quot;b&amp;&lt;c>\""), std::string::npos) << text;
    ConfigModifierSet modifiers;
    EXPECT_EQ(Parse(text, modifiers), pdus);
}

TEST(XmlFrameBuilderTest, ModifiersReadBackAfterTheHeaders) {
    const ConfigModifierSet written = {
        {"RangeModifier", {{"OffsetReference", "eth1.dstMac"}, {"Data", "00:00:00:00:00:01"}, {"RecycleCount", "16"}}}};
    // The set isn't empty beforehand, to show that ParseFrame appends: the entry already there
    // stays first and the one read follows it.
    ConfigModifierSet modifiers = {{"Kept", {}}};
    EXPECT_EQ(Parse(XmlFrameBuilder::WriteFrame({Ethernet()}, written), modifiers), std::vector<ConfigPdu>{Ethernet()});
    EXPECT_EQ(modifiers, (ConfigModifierSet{{"Kept", {}}, written[0]}));
}

// The first four texts are refused even when not strict, as their structure is wrong. The fifth is
// well formed and is refused only for its unknown module, after a valid first header, so the empty
// pdus also shows that no partial result is left.
TEST(XmlFrameBuilderTest, TextThatIsNoFrameIsRefusedWithItsReasonAndNothingRead) {
    const struct {
        std::string text;
        bool strict;
        const char* error;
    } cases[] = {
        {"", false, "Frame text refused: No document element found at offset 0\n"},
        {"<frame><config><pdus><pdu", false, "Frame text refused: Error parsing start element tag at offset 24\n"},
        {"<frame><config/></frame>", false, "Frame text refused: no <frame><config><pdus> element\n"},
        {"<frame><config><pdus><pdu name=\"a\"/></pdus></config></frame>", false,
         "Frame text refused: a pdu element has no pdu type\n"},
        {"<frame><config><pdus><pdu name=\"eth1\" pdu=\"ethernet:EthernetII\"/>"
         "<pdu name=\"x\" pdu=\"mpls:Mpls\"/></pdus></config></frame>",
         true, "Frame text refused: unknown PDU module \"mpls\"\n"},
    };
    for (const auto& c : cases) {
        std::vector<ConfigPdu*> pdus;
        ConfigModifierSet modifiers;
        bool strict = c.strict;
        std::ostringstream errors;
        EXPECT_FALSE(XmlFrameBuilder::Instance().ParseFrame(c.text, pdus, modifiers, strict, &errors)) << c.text;
        // The whole message is compared, offset included. Offsets count from 0: the second text
        // has 25 characters, and its unfinished tag is reported at 24, the last of them.
        EXPECT_EQ(errors.str(), c.error);
        EXPECT_TRUE(pdus.empty());
        // The same text again without an error stream: the reason is optional, the refusal isn't.
        EXPECT_FALSE(XmlFrameBuilder::Instance().ParseFrame(c.text, pdus, modifiers, strict, nullptr));
    }
    // The fifth text once more, now not strict. It passes, so its refusal above came from strict
    // alone.
    std::vector<ConfigPdu*> pdus;
    ConfigModifierSet modifiers;
    bool lenient = false;
    EXPECT_TRUE(XmlFrameBuilder::Instance().ParseFrame(cases[4].text, pdus, modifiers, lenient, nullptr))
        << "an unknown module passes when not strict";
    XmlFrameBuilder::Instance().ReleasePdus(pdus);
}

// A field's name becomes an element tag, where escaping can't help as it does for values. Writing
// therefore throws for an empty name, a space, a leading digit or hyphen, or a markup character.
TEST(XmlFrameBuilderTest, ANameThatIsNoXmlNameIsRefusedOnWriting) {
    for (const char* name : {"", "src mac", "1st", "a<b", "-x"}) {
        const ConfigPdu pdu{"eth1", "ethernet:EthernetII", {{name, "x"}}, {}};
        EXPECT_THROW(XmlFrameBuilder::WriteFrame({pdu}), framework::CZelRunTimeError) << name;
    }
}

TEST(XmlFrameBuilderTest, TheElementOfATypeIsFoundAmongHeadersAndTheHeadersTheyContain) {
    const std::string text = XmlFrameBuilder::WriteFrame({Ethernet({Vlan("outer", "100", "0")}), Ipv6()});
    std::vector<ConfigPdu*> pdus;
    ConfigModifierSet modifiers;
    bool strict = true;
    // Fatal on failure, as are the size check and the null checks below, because the lines after
    // them index pdus or follow the pointers.
    ASSERT_TRUE(XmlFrameBuilder::Instance().ParseFrame(text, pdus, modifiers, strict, nullptr));
    ASSERT_EQ(pdus.size(), 2u);
    // The very pointers of the list are expected, not copies, so a found element is usable only
    // until ReleasePdus at the end.
    EXPECT_EQ(PduUtils::FindConfigElementType(pdus, "EthernetII"), pdus[0]);
    EXPECT_EQ(PduUtils::FindConfigElementType(pdus, "IPv6"), pdus[1]);
    EXPECT_EQ(PduUtils::FindConfigElementType(pdus, "IPv4"), nullptr);
    // The tag sits two levels down, inside the vlans child of the Ethernet header, so finding it
    // takes a search through the children.
    const ConfigPdu* tag = PduUtils::FindConfigElementType(pdus, "Vlan");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->name, "outer");
    EXPECT_EQ(tag->Field("id"), "100");
    // A field the header lacks reads as an empty string, not as an error.
    EXPECT_EQ(tag->Field("ttl"), "");
    const l2l3::PduScriptable* ipv6 = l2l3::PduScriptable::MakeFromPdu(PduUtils::FindConfigElementType(pdus, "IPv6"),
                                                                       nullptr, l2l3::CStreamBlock::CLASS_ID, true);
    ASSERT_NE(ipv6, nullptr);
    EXPECT_EQ(ipv6->GetMetaClass().GetName(), "ipv6:IPv6");
    EXPECT_EQ(ipv6->Get("sourceAddr"), "2001:db8::2");
    EXPECT_EQ(ipv6->Get("gateway"), "fe80::1");
    // The object is held through a pointer to const, so the cast is needed to call MarkDelete on
    // it.
    const_cast<l2l3::PduScriptable*>(ipv6)->MarkDelete();
    XmlFrameBuilder::Instance().ReleasePdus(pdus);
}

// Modules are keyed by the part of a type before the colon. The module mpls, missing here, is the
// one the strict case above is refused for.
TEST(XmlFrameBuilderTest, TheLibraryKnowsTheHeaderModulesAndWhichAreCustom) {
    const PduLib& lib = XmlFrameBuilder::Instance().GetPduLib();
    ASSERT_NE(lib.FindPduDef("ethernet"), nullptr);
    EXPECT_FALSE(lib.FindPduDef("ethernet")->custom);
    ASSERT_NE(lib.FindPduDef("custom"), nullptr);
    EXPECT_TRUE(lib.FindPduDef("custom")->custom);
    EXPECT_EQ(lib.FindPduDef("mpls"), nullptr);
    EXPECT_EQ(lib.FindPduDef("ethernet:EthernetII"), nullptr) << "modules are looked up without their type";
}

// A stream block's headers follow its frame text, as the library reads it.
TEST(XmlFrameBuilderTest, AStreamBlocksFrameTextReplacesItsHeaders) {
    // The cast to a reference throws std::bad_cast if the created object is of another class,
    // which ends the test before block is used.
    auto& block = dynamic_cast<l2l3::CStreamBlock&>(
        *framework::CScriptableCreator::Create(l2l3::CStreamBlock::CLASS_ID, nullptr));
    const ConfigPdu ethernet{"eth1", "ethernet:EthernetII", {{"dstMac", "02:00:00:00:00:02"}}, {}};
    const ConfigPdu ipv4{"ip_1", "ipv4:IPv4", {{"destAddr", "10.0.0.2"}}, {}};
    // Gives the block a header before any text is set. Were the text's headers added to it, the
    // count below would be three, not two.
    l2l3::PduScriptable::MakeChild(ipv4, block);
    const std::string text = XmlFrameBuilder::WriteFrame({ethernet, ipv4});

    block.SetFrameConfig(text);
    ASSERT_EQ(block.GetPdus().size(), 2u) << "the header it had is replaced";
    EXPECT_EQ(block.GetPdus()[0]->GetName(), "eth1");
    EXPECT_EQ(block.GetPdus()[0]->Get("dstMac"), "02:00:00:00:00:02");
    EXPECT_EQ(block.GetPdus()[1]->Get("destAddr"), "10.0.0.2");
    EXPECT_EQ(block.GetFrameConfig(), text);

    // The text is kept as given even when no header can be read from it, so GetFrameConfig and
    // GetPdus need not agree.
    block.SetFrameConfig("<frame/>");
    EXPECT_TRUE(block.GetPdus().empty()) << "text that is no frame leaves no headers";
    EXPECT_EQ(block.GetFrameConfig(), "<frame/>");
    // The order matters here: the known header comes first and is kept, and the one of unknown
    // type adds nothing.
    block.SetFrameConfig(XmlFrameBuilder::WriteFrame({ethernet, {"x_1", "nomodule:Unknown", {}, {}}}));
    ASSERT_EQ(block.GetPdus().size(), 1u) << "the headers before one of no known type stay";
    EXPECT_EQ(block.GetPdus()[0]->GetName(), "eth1");
    block.MarkDelete();
}

}  // namespace
}  // namespace zel::common
