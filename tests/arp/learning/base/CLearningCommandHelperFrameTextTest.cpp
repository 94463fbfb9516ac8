/*
 * Tests the frame text that LearningHelper puts into a stream block and the values it reads back
 * from one. Most of the work goes through Write, which creates a block from addresses, and
 * ReadInto, which fills a Read from a block. Other tests set the frame text directly to try frames
 * the writer would not make. The L3 mode decides whether an IP header takes part, and a block with
 * a source binding is read differently from a raw one. Failures are checked by exception text, log
 * lines and counts of live objects.
 */
#include "LearningBaseFixture.h"

#include <core/CIpv4If.h>
#include <framework/CHandleRegistry.h>
#include <framework/CZelRunTimeError.h>
#include <l2l3/PduScriptable.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <cstddef>

namespace zel::arp::test {
namespace {

using framework::LOG_ERROR;
using framework::LOG_FATAL;

// The reader sets the IP version to 1 or 2 when it finds an IP header and leaves it alone
// otherwise, so -1 still standing after a read means that no header was read.
constexpr int kUntouched = -1;
// A block that has an object under this relation is read as bound.
constexpr framework::RelationType kSourceBinding{0, l2l3::CStreamBlock::RELATION_SOURCE_BINDING};

// What the reader gives back.
struct Read {
    // Also serves as input to Write, which uses only these five strings. The order matters for the
    // braced values in the tests: source before destination, MACs before addresses, gateway last.
    std::string srcMac, dstMac, srcAddr, dstAddr, gateway;
    int ipVersion = kUntouched;
    bool bound = false;

    friend bool operator==(const Read&, const Read&) = default;
    // Lets a failed comparison print the fields instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Read& r) {
        return out << "{" << r.srcMac << " | " << r.dstMac << " | " << r.srcAddr << " | " << r.dstAddr << " | "
                   << r.gateway << " | " << r.ipVersion << " | " << r.bound << "}";
    }
};

class FrameTextTest : public LearningBaseFixture {
protected:
    void SetUp() override {
        LearningBaseFixture::SetUp();
        // The port is made only after the base fixture is set up, and m_port is null until then.
        m_port = &MakePort("Port 1");
    }

public:
    core::CPort& Port() { return *m_port; }

    // Takes the IP version as an argument of its own and ignores values.ipVersion, so tests can
    // ask for versions the writer does not know.
    l2l3::CStreamBlock* Write(const Read& values, int l3Mode, int ipVersion, bool skipFrame = false) {
        return LearningHelper::CreateStreamBlockWithXML(m_port, values.srcMac, values.dstMac, values.srcAddr,
                                                        values.dstAddr, values.gateway, l3Mode, ipVersion, skipFrame);
    }
    // Works on the caller's Read, which may already hold values. That shows which outputs a read
    // clears, which it sets and which it leaves alone.
    static void ReadInto(Read& read, l2l3::CStreamBlock* block, int l3Mode) {
        LearningHelper::GetStreamBlockInfoFromXML(block, read.srcMac, read.dstMac, read.srcAddr, read.dstAddr,
                                                  read.gateway, l3Mode, &read.ipVersion, read.bound);
    }
    // Starts from a fresh Read, so a version that was not found comes back as kUntouched.
    static Read ReadBack(l2l3::CStreamBlock* block, int l3Mode) {
        Read read;
        ReadInto(read, block, l3Mode);
        return read;
    }
    // Bypasses the writer, so the text may be malformed or lack headers.
    l2l3::CStreamBlock& BlockWithFrame(const std::string& text, bool bound = false) {
        l2l3::CStreamBlock& block = MakeStreamBlock(*m_port, "Block");
        block.SetFrameConfig(text);
        if (bound) Bind(block);
        return block;
    }
    // The endpoint is an IPv4 interface even when the frame holds an IPv6 header. The bound IPv6
    // cases still expect version 2, so the version comes from the frame text and not from the
    // endpoint.
    void Bind(l2l3::CStreamBlock& block) {
        auto& endpoint = Make<core::CIpv4If>(&MakeDevice(*m_port, "Device"), "IPv4");
        block.AddObject(endpoint, kSourceBinding);
    }
    // Objects of the class (or derived) not marked deleted.
    static std::size_t LiveObjects(framework::ClassId classId) {
        // Tests compare this count before and after a call, which also finds objects that hang
        // under no port.
        std::size_t live = 0;
        framework::CHandleRegistry::Instance().ForEach([&](framework::CScriptable& object) {
            // A deleted object can still be in the registry, so it is passed over here.
            if (!object.IsDeleted() && object.IsTypeOf(classId)) ++live;
        });
        return live;
    }

private:
    core::CPort* m_port = nullptr;
};

// The five values all differ, so a mix-up of two fields cannot go unnoticed. Version and bound
// keep their defaults.
const Read kIpv4Values{"02:00:00:00:00:01", "02:00:00:00:00:02", "10.1.1.1", "10.1.2.1", "10.1.1.254"};
const Read kIpv6Values{"02:00:00:00:00:03", "02:00:00:00:00:04", "2001:db8::1", "2001:db8:1::1", "2001:db8::fe"};

TEST_F(FrameTextTest, TheWrittenTextIsEthernetThenTheIpHeaderDestinationBeforeSource) {
    struct Case {
        const char* name;
        Read values;
        int l3Mode;
        int ipVersion;
        std::string text;
    };
    // The texts are compared character by character, including the blank before ">" that the IPv6
    // header has and the IPv4 one has not. In the markup case &, < and > are escaped and quotes
    // are not. A value that already looks escaped is escaped again, so "&amp;" becomes "&amp;amp;"
    // and reads back as it was given.
    const Case cases[] = {
        {"IPv4", kIpv4Values, 2, 1,
         R"(<frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII" ><dstMac>02:00:00:00:00:02</dstMac>)"
         R"(<srcMac>02:00:00:00:00:01</srcMac></pdu><pdu name="ip_1" pdu="ipv4:IPv4"><destAddr>10.1.2.1</destAddr>)"
         R"(<sourceAddr>10.1.1.1</sourceAddr><gateway>10.1.1.254</gateway></pdu></pdus></config></frame>)"},
        {"IPv6", kIpv6Values, 2, 2,
         R"(<frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII" ><dstMac>02:00:00:00:00:04</dstMac>)"
         R"(<srcMac>02:00:00:00:00:03</srcMac></pdu><pdu name="ip6_1" pdu="ipv6:IPv6" >)"
         R"(<destAddr>2001:db8:1::1</destAddr><sourceAddr>2001:db8::1</sourceAddr><gateway>2001:db8::fe</gateway>)"
         R"(</pdu></pdus></config></frame>)"},
        {"L3 mode 1, IP version never looked at", kIpv4Values, 1, 7,
         R"(<frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII" ><dstMac>02:00:00:00:00:02</dstMac>)"
         R"(<srcMac>02:00:00:00:00:01</srcMac></pdu></pdus></config></frame>)"},
        {"empty values", Read{"", "", "", "", ""}, 2, 1,
         R"(<frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII" ><dstMac></dstMac><srcMac></srcMac>)"
         R"(</pdu><pdu name="ip_1" pdu="ipv4:IPv4"><destAddr></destAddr><sourceAddr></sourceAddr><gateway></gateway>)"
         R"(</pdu></pdus></config></frame>)"},
        {"markup in values", Read{"a<b", "c&d", "e>f", "\"g'", "&amp;"}, 2, 1,
         R"(<frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII" ><dstMac>c&amp;d</dstMac>)"
         R"(<srcMac>a&lt;b</srcMac></pdu><pdu name="ip_1" pdu="ipv4:IPv4"><destAddr>"g'</destAddr>)"
         R"(<sourceAddr>e&gt;f</sourceAddr><gateway>&amp;amp;</gateway></pdu></pdus></config></frame>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const l2l3::CStreamBlock* block = Write(c.values, c.l3Mode, c.ipVersion);
        // A null block ends the test here, because the next lines use it.
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetParent(), &Port());
        EXPECT_EQ(block->GetFrameConfig(), c.text);
    }
    // The log is not cleared between cases, so there must be exactly one debug line per block
    // written, five in all.
    EXPECT_EQ(Lines(framework::LOG_DEBUG), std::vector<std::string>(std::size(cases), "CreateStreamBlockWithXML"));
}

TEST_F(FrameTextTest, WhatIsWrittenReadsBackThroughTheHostsFrameBuilder) {
    struct Case {
        const char* name;
        Read values;
        int l3Mode;
        int ipVersion;
        bool bound;
        Read expected;
    };
    // Values that would break the XML or change meaning if they were pasted in raw. "&lt;" must
    // come back as those four characters and not as "<".
    const Read escapes{"02:00:00:<00>:00:01", "a&b \"c\" 'd'", "<sourceAddr>", "&lt;", "x]]>y"};
    // The expected values show the two switches. A bound block gives no MACs but still gives the
    // addresses, gateway and version of its IP header. L3 mode 1 gives no IP values and leaves the
    // version at kUntouched, bound or not.
    const Case cases[] = {
        {"IPv4, raw", kIpv4Values, 2, 1, false,
         {"02:00:00:00:00:01", "02:00:00:00:00:02", "10.1.1.1", "10.1.2.1", "10.1.1.254", 1, false}},
        {"IPv6, raw", kIpv6Values, 2, 2, false,
         {"02:00:00:00:00:03", "02:00:00:00:00:04", "2001:db8::1", "2001:db8:1::1", "2001:db8::fe", 2, false}},
        {"IPv4, bound", kIpv4Values, 2, 1, true, {"", "", "10.1.1.1", "10.1.2.1", "10.1.1.254", 1, true}},
        {"IPv6, bound", kIpv6Values, 2, 2, true, {"", "", "2001:db8::1", "2001:db8:1::1", "2001:db8::fe", 2, true}},
        {"L3 mode 1, raw", kIpv4Values, 1, 1, false,
         {"02:00:00:00:00:01", "02:00:00:00:00:02", "", "", "", kUntouched, false}},
        {"L3 mode 1, bound", kIpv6Values, 1, 2, true, {"", "", "", "", "", kUntouched, true}},
        {"IPv6 with an empty gateway", {"m1", "m2", "2001:db8::1", "2001:db8::2", ""}, 2, 2, false,
         {"m1", "m2", "2001:db8::1", "2001:db8::2", "", 2, false}},
        {"values with markup, IPv4", escapes, 2, 1, false,
         {escapes.srcMac, escapes.dstMac, escapes.srcAddr, escapes.dstAddr, escapes.gateway, 1, false}},
        {"values with markup, IPv6, bound", escapes, 2, 2, true,
         {"", "", escapes.srcAddr, escapes.dstAddr, escapes.gateway, 2, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l2l3::CStreamBlock* block = Write(c.values, c.l3Mode, c.ipVersion);
        // Binding comes after writing, so the text is the same as in the raw case and only the way
        // it is read changes.
        if (c.bound) Bind(*block);
        EXPECT_EQ(ReadBack(block, c.l3Mode), c.expected);
    }
    // The reader reports a missing header by a fatal line and a normal return, so the values alone
    // would not reveal every complaint.
    EXPECT_TRUE(Lines(LOG_FATAL).empty());
    EXPECT_TRUE(Lines(LOG_ERROR).empty());
}

struct SwapCase {
    const char* name;
    Read values;
    int l3Mode;
    int ipVersion;
    bool bound;
    Read swapped;
};

TEST_F(FrameTextTest, ASwappedCopySendsTheOtherWayAndKeepsTheGateway) {
    const SwapCase cases[] = {
        {"IPv4", kIpv4Values, 2, 1, false,
         {"02:00:00:00:00:02", "02:00:00:00:00:01", "10.1.2.1", "10.1.1.1", "10.1.1.254", 1, false}},
        {"IPv6", kIpv6Values, 2, 2, false,
         {"02:00:00:00:00:04", "02:00:00:00:00:03", "2001:db8:1::1", "2001:db8::1", "2001:db8::fe", 2, false}},
        {"Ethernet only", kIpv4Values, 1, 1, false, {"02:00:00:00:00:02", "02:00:00:00:00:01", "", "", "", kUntouched, false}},
    };
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(c.name);
        l2l3::CStreamBlock* original = Write(c.values, c.l3Mode, c.ipVersion);
        l2l3::CStreamBlock* copy = LearningHelper::CreateStreamBlockWithSwappedSrcDstAddr(&Port(), original, c.l3Mode);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->GetParent(), &Port());
        // Reads the copy through the same reader as before, so the check covers values and not the
        // exact text.
        EXPECT_EQ(ReadBack(copy, c.l3Mode), c.swapped);
    }
}

TEST_F(FrameTextTest, ASwappedCopyOfABoundBlockHasNoFrameText) {
    // Write supplies a valid frame text, and a second block takes it over and is bound. The
    // missing text of the copy is therefore due to the binding and not to a bad frame.
    l2l3::CStreamBlock& original = BlockWithFrame(Write(kIpv4Values, 2, 1)->GetFrameConfig(), true);
    const l2l3::CStreamBlock* copy = LearningHelper::CreateStreamBlockWithSwappedSrcDstAddr(&Port(), &original, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFrameConfig(), "");
}

TEST_F(FrameTextTest, ASwappedCopyOfAFrameWithoutIpHeaderFailsAndMakesNothing) {
    // Written with L3 mode 1, so the frame has only Ethernet, while the copy below asks for mode 2
    // and needs an IP header.
    l2l3::CStreamBlock* original = Write(kIpv4Values, 1, 1);
    // Counted after the first block exists, so only a copy left behind by the failure could raise
    // the number.
    const std::size_t before = LiveObjects(l2l3::CStreamBlock::CLASS_ID);
    EXPECT_THROW(LearningHelper::CreateStreamBlockWithSwappedSrcDstAddr(&Port(), original, 2),
                 framework::CZelRunTimeError);
    EXPECT_EQ(LiveObjects(l2l3::CStreamBlock::CLASS_ID), before);
}

TEST_F(FrameTextTest, SkippingTheFrameMakesTheStreamBlockAndLooksAtNothingElse) {
    // Version 9 would be refused if a frame were written. With skipFrame set it must not matter.
    const l2l3::CStreamBlock* block = Write(kIpv4Values, 2, 9, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetParent(), &Port());
    EXPECT_EQ(block->GetFrameConfig(), "");
    EXPECT_TRUE(Lines(LOG_ERROR).empty());
}

TEST_F(FrameTextTest, AnIpVersionNeitherFourNorSixFailsAndLeavesNoStreamBlock) {
    // The known versions are 1 and 2. The values tried are their neighbours 0 and 3, and a
    // negative one.
    for (const int ipVersion : {0, 3, -1}) {
        SCOPED_TRACE(ipVersion);
        // Without this the second round would also find the error line of the first.
        ClearLog();
        try {
            Write(kIpv4Values, 2, ipVersion);
            // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
            FAIL() << "no exception";
        } catch (const framework::CZelRunTimeError& error) {
            EXPECT_STREQ(error.what(),
                         "arp:Validate on CreateStreamBlockWithXML : Can not recognize this stream type\n");
            EXPECT_TRUE(error.IsForUser());
        }
        // The logged line carries the prefix "Error: ", which the exception text lacks.
        EXPECT_EQ(Lines(LOG_ERROR),
                  (std::vector<std::string>{
                      "Error: arp:Validate on CreateStreamBlockWithXML : Can not recognize this stream type\n"}));
    }
    // Asked once after all rounds: a block left behind by one of the three would still be found
    // under the port.
    framework::ScriptableVec blocks;
    Port().GetObjects(blocks, l2l3::CStreamBlock::CLASS_ID);
    EXPECT_TRUE(blocks.empty());
}

TEST_F(FrameTextTest, NoPortIsAClearErrorAndMakesNoStreamBlock) {
    // There is no port whose children could be listed, so the count over the whole registry has to
    // show that nothing was made.
    const std::size_t before = LiveObjects(l2l3::CStreamBlock::CLASS_ID);
    EXPECT_THROW(LearningHelper::CreateStreamBlockWithXML(nullptr, "m1", "m2", "a1", "a2", "g", 2, 1, false),
                 framework::CZelRunTimeError);
    EXPECT_EQ(LiveObjects(l2l3::CStreamBlock::CLASS_ID), before);
    // Unlike the error for an unknown IP version, this line has no "Error: " prefix and no line
    // break at the end.
    EXPECT_EQ(Lines(LOG_ERROR),
              (std::vector<std::string>{"arp:Validate on CreateStreamBlockWithXML: port object is NULL"}));
}

TEST_F(FrameTextTest, ReadingNoStreamBlockFailsAndLeavesTheOutputsAlone) {
    // Each output gets a recognisable value beforehand. All of them must survive, so the null
    // check comes before the outputs are cleared.
    Read read{"s", "d", "sa", "da", "g", 4, true};
    try {
        ReadInto(read, nullptr, 2);
        FAIL() << "no exception";
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_STREQ(error.what(), "arp:Validate on GetStreamBlockInfoFromXML: streamBlock object is NULL");
    }
    EXPECT_EQ(read, (Read{"s", "d", "sa", "da", "g", 4, true}));
    EXPECT_EQ(Lines(LOG_ERROR),
              (std::vector<std::string>{"arp:Validate on GetStreamBlockInfoFromXML: streamBlock object is NULL"}));
}

TEST_F(FrameTextTest, ReadingAnEmptyFrameFailsWithTheOutputsCleared) {
    l2l3::CStreamBlock& block = BlockWithFrame("");
    // Filled in as in the test before, but here the block exists and the reader gets further
    // before it fails.
    Read read{"s", "d", "sa", "da", "g", 4, true};
    try {
        ReadInto(read, &block, 2);
        FAIL() << "no exception";
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_STREQ(error.what(), "arp:Validate on GetStreamBlockInfoFromXML : can not get xml format\n");
        EXPECT_TRUE(error.IsForUser());
    }
    // The strings are cleared and bound is set to false before the text is found unusable. Only
    // the version keeps its 4, since it is written when an IP header is found.
    EXPECT_EQ(read, (Read{"", "", "", "", "", 4, false}));
    EXPECT_EQ(
        Lines(LOG_ERROR),
        (std::vector<std::string>{"Error: arp:Validate on GetStreamBlockInfoFromXML : can not get xml format\n"}));
}

// These two are expected at fatal level. The reader logs them and returns without an exception, so
// callers have to look at the outputs to notice the missing header.
const std::string kNoEthernetLine = "Failed: arp:Validate on GetStreamBlockInfoFromXML : can not get ethernetII\n";
const std::string kNoIpLine = "Failed: arp:Validate on GetStreamBlockInfoFromXML : can not get either ipv4 or ipv6\n";
const std::string kEthernetOnly =
    R"(<frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII"><dstMac>m2</dstMac><srcMac>m1</srcMac>)"
    R"(</pdu></pdus></config></frame>)";
const std::string kIpv4Only =
    R"(<frame><config><pdus><pdu name="ip_1" pdu="ipv4:IPv4"><destAddr>a2</destAddr><sourceAddr>a1</sourceAddr>)"
    R"(<gateway>g</gateway></pdu></pdus></config></frame>)";

// Complete enough to be read although the IPv4 header has no gateway.
const std::string kEthernetAndIpv4 =
    R"(<frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII"><dstMac>m2</dstMac><srcMac>m1</srcMac>)"
    R"(</pdu><pdu name="ip_1" pdu="ipv4:IPv4"><destAddr>a2</destAddr><sourceAddr>a1</sourceAddr></pdu>)"
    R"(</pdus></config></frame>)";

TEST_F(FrameTextTest, AMissingHeaderIsAFatalLineAndAnOrdinaryReturn) {
    struct Case {
        const char* name;
        std::string text;
        bool bound;
        int l3Mode;
        Read expected;
        std::vector<std::string> fatalLines;
    };
    // A raw block needs the Ethernet header first and stops without it, which is why the first
    // case gives one line and no addresses. A bound block goes straight to the IP header. Bound
    // with L3 mode 1 needs neither, so even text that is no frame causes no complaint.
    const Case cases[] = {
        {"raw without Ethernet II: the IP header is not looked for", kIpv4Only, false, 2, {}, {kNoEthernetLine}},
        {"no IP header", kEthernetOnly, false, 2, {"m1", "m2", "", "", "", kUntouched, false}, {kNoIpLine}},
        {"bound, no IP header", kEthernetOnly, true, 2, {"", "", "", "", "", kUntouched, true}, {kNoIpLine}},
        {"text that is no frame", "<frame><config>", false, 2, {}, {kNoEthernetLine}},
        {"text that is no frame, bound, L3 mode 1", "not a frame", true, 1, {"", "", "", "", "", kUntouched, true},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        l2l3::CStreamBlock& block = BlockWithFrame(c.text, c.bound);
        // The strings start filled so that clearing shows, and bound starts as the opposite of
        // what is expected so that the reader has to write it.
        Read read{"s", "d", "sa", "da", "g", kUntouched, !c.bound};
        EXPECT_NO_THROW(ReadInto(read, &block, c.l3Mode));
        EXPECT_EQ(read, c.expected);
        EXPECT_EQ(Lines(LOG_FATAL), c.fatalLines);
    }
}

TEST_F(FrameTextTest, OfBothIpHeadersTheIpv4OneIsRead) {
    // The IPv6 header comes first in the text, yet the IPv4 values and version 1 are expected. The
    // kind of header decides, not its place.
    l2l3::CStreamBlock& block = BlockWithFrame(
        R"(<frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII"><dstMac>m2</dstMac><srcMac>m1</srcMac>)"
        R"(</pdu><pdu name="ip6_1" pdu="ipv6:IPv6"><destAddr>2001:db8::2</destAddr>)"
        R"(<sourceAddr>2001:db8::1</sourceAddr><gateway>::</gateway></pdu>)"
        R"(<pdu name="ip_1" pdu="ipv4:IPv4"><destAddr>10.0.0.2</destAddr>)"
        R"(<sourceAddr>10.0.0.1</sourceAddr><gateway>10.0.0.254</gateway></pdu></pdus></config></frame>)");
    EXPECT_EQ(ReadBack(&block, 2), (Read{"m1", "m2", "10.0.0.1", "10.0.0.2", "10.0.0.254", 1, false}));
}

TEST_F(FrameTextTest, ReadingReleasesWhatItParsedAndMadeOnEveryPath) {
    // Two counts are needed: script objects for the PDUs, and headers the frame builder itself
    // still holds. A read can leave something behind in either one.
    const auto livePdus = [] { return LiveObjects(l2l3::PduScriptable::CLASS_ID); };
    const auto heldHeaders = [] { return common::XmlFrameBuilder::Instance().GetHeldPduCount(); };
    // The Ethernet header is fine and the fault lies in the IPv4 header, so the read fails after
    // parsing has already produced something to release.
    const std::string unknownIpField =
        R"(<frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII"><dstMac>m2</dstMac></pdu>)"
        R"(<pdu name="ip_1" pdu="ipv4:IPv4"><hopCount>3</hopCount></pdu></pdus></config></frame>)";
    struct Case {
        const char* name;
        std::string text;
        bool throws;
    };
    const Case cases[] = {
        {"both headers read", kEthernetAndIpv4, false},
        {"no Ethernet II", kIpv4Only, false},
        {"no IP header", kEthernetOnly, false},
        {"an IP field the header does not have", unknownIpField, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l2l3::CStreamBlock& block = BlockWithFrame(c.text);
        // Both counts are taken after the block is made, so that only the read itself can change
        // them.
        const std::size_t pdusBefore = livePdus();
        const std::size_t headersBefore = heldHeaders();
        Read read;
        if (c.throws)
            EXPECT_THROW(ReadInto(read, &block, 2), framework::CZelRunTimeError);
        else
            EXPECT_NO_THROW(ReadInto(read, &block, 2));
        // Checked after the throwing case too, where the clean-up has to happen while the
        // exception leaves the reader.
        EXPECT_EQ(livePdus(), pdusBefore);
        EXPECT_EQ(heldHeaders(), headersBefore);
    }
}

}  // namespace
}  // namespace zel::arp::test
