// The ARP decoder's exports as the viewer calls them: the tree it builds (texts, data words, order), the
// packet-list texts, and what it does with short data and null pointers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ArpDecoder.h"
#include "ArpHeaderFields.h"
#include "CGbkConverter.h"

namespace {

// The data word packs a byte range: length in the upper 16 bits, offset in the lower 16.
// 0x0002000E is 2 bytes at offset 14.
struct TreeLine {
    std::string text;  // UTF-8
    std::uint32_t data;

    bool operator==(const TreeLine&) const = default;
};

// GoogleTest finds this by name and argument type and uses it in failure messages, where the hex
// form shows length and offset apart.
void PrintTo(const TreeLine& line, std::ostream* out)
{
    *out << '"' << line.text << "\" 0x" << std::hex << line.data;
}

// Decodes bytes copied into a buffer of exactly `length` bytes, so a read beyond it is caught under the
// address sanitizer.
class ArpDecoderTest : public ::testing::Test {
protected:
    int Decode(const std::vector<unsigned char>& bytes, std::size_t length, int entryOffset = 12)
    {
        // The array starts out zeroed, so a length beyond the given bytes reads as zeros. Length 0
        // still yields a non-null pointer, which keeps the case of no data separate from that of a
        // null pointer.
        auto exact = std::make_unique<unsigned char[]>(length);
        std::copy_n(bytes.begin(), std::min(length, bytes.size()), exact.get());
        m_offset = entryOffset;
        // Every call adds a new frame item and makes it the parent, so tests that decode in a loop
        // look at the latest result while the older ones stay in the tree.
        m_parent = m_tree.InsertItem(TVIF_TEXT, "frame", 0, 0, 0, 0, 0, TVI_ROOT, TVI_LAST);
        return Parse(&m_tree, m_parent, exact.get(), static_cast<int>(length), &m_offset);
    }

    int Decode(const ArpHeaderFields& fields) { return Decode(fields.Bytes(), 28); }

    // Takes the first child of the latest frame, so it is valid only after a Decode that added
    // something.
    HTREEITEM Root() const { return m_tree.GetChildItem(m_parent); }

    TreeLine LineOf(HTREEITEM item) { return {m_gbk.ToUtf8(m_tree.GetItemText(item).GetString()), m_tree.GetItemData(item)}; }

    // Walks the siblings below the root in tree order, so comparing the vector also checks the
    // order of the fields.
    std::vector<TreeLine> Fields()
    {
        std::vector<TreeLine> lines;
        for (HTREEITEM item = m_tree.GetChildItem(Root()); item != TVI_NULL; item = m_tree.GetNextSiblingItem(item)) {
            lines.push_back(LineOf(item));
        }
        return lines;
    }

    // A missing field gives a text that matches no expectation, so the test fails with a message
    // where indexing would read out of range.
    std::string FieldText(std::size_t index)
    {
        const std::vector<TreeLine> lines = Fields();
        return index < lines.size() ? lines[index].text : "(no such field)";
    }

    // Checks the return value and the protocol text on every use, so callers need to compare just
    // the info text.
    std::string Summary(const ArpHeaderFields& fields)
    {
        CString protocol;
        CString info;
        const std::vector<unsigned char> bytes = fields.Bytes();
        EXPECT_EQ(ParseBriefing(bytes.data(), 0, &protocol, &info), 28);
        EXPECT_STREQ(protocol.GetString(), "ARP");
        return m_gbk.ToUtf8(info.GetString());
    }

    CTreeCtrl m_tree;
    HTREEITEM m_parent = TVI_NULL;
    int m_offset = 0;
    CGbkConverter m_gbk;
};

ArpHeaderFields Request()
{
    ArpHeaderFields fields;
    fields.senderMac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    fields.senderIp = {10, 0, 0, 1};
    fields.targetIp = {10, 0, 0, 2};
    return fields;
}

// Fields start two bytes after the entry offset: the hardware type is at 14, and the sender MAC, 8
// bytes into the header, is at 22, or 0x16, with length 6.
const std::vector<TreeLine> kRequestFieldsAtOffset12 = {
    {"硬件类型:0001H", 0x0002000E},
    {"协议类型:0800H", 0x00020010},
    {"硬件地址长度:6", 0x00010012},
    {"协议地址长度:4", 0x00010013},
    {"OPCode:ARP请求(1)", 0x00020014},
    {"发送端MAC地址:00-1A-2B-3C-4D-5E", 0x00060016},
    {"发送端IP地址:10.0.0.1", 0x0004001C},
    {"目的MAC地址:00-00-00-00-00-00", 0x00060020},
    {"目的IP地址:10.0.0.2", 0x00040026},
};

TEST_F(ArpDecoderTest, RequestGivesRootUnderParentAndNineFieldsInWireOrder)
{
    EXPECT_EQ(Decode(Request()), 28);

    EXPECT_EQ(m_tree.GetParentItem(Root()), m_parent);
    EXPECT_EQ(m_tree.GetNextSiblingItem(Root()), TVI_NULL);
    // The root covers the whole header: 0x1C is 28 bytes, placed at the entry offset 12 itself,
    // without the two bytes that the fields add.
    EXPECT_EQ(LineOf(Root()), (TreeLine{"ARP", 0x001C000C}));
    EXPECT_EQ(Fields(), kRequestFieldsAtOffset12);
    // The offset moves on by 2 although the return value is 28; the later tests rely on the same
    // step.
    EXPECT_EQ(m_offset, 14);
}

TEST_F(ArpDecoderTest, TextsAreGbkBytes)
{
    Decode(Request());
    const HTREEITEM hardwareType = m_tree.GetChildItem(Root());
    const HTREEITEM protocolType = m_tree.GetNextSiblingItem(hardwareType);

    // Compares raw bytes and not converted text, so a mistake in the converter used elsewhere in
    // these tests cannot hide a wrong encoding. The colon ends the last hex escape.
    EXPECT_STREQ(m_tree.GetItemText(hardwareType).GetString(), "\xD3\xB2\xBC\xFE\xC0\xE0\xD0\xCD:0001H");
    EXPECT_STREQ(m_tree.GetItemText(protocolType).GetString(), "\xD0\xAD\xD2\xE9\xC0\xE0\xD0\xCD:0800H");
    CString protocol;
    CString info;
    const std::vector<unsigned char> bytes = Request().Bytes();
    ParseBriefing(bytes.data(), 0, &protocol, &info);
    EXPECT_STREQ(info.GetString(), "ARP\xC7\xEB\xC7\xF3 10.0.0.1-->10.0.0.2");
}

TEST_F(ArpDecoderTest, OperationShowsTableNameAndIndexNotCode)
{
    struct Case {
        std::uint16_t code;
        const char* field;
        const char* summaryStart;
    };
    // The number in brackets is the index in the name table, and codes above 4 all land on entry
    // 5. The code 0x0100 guards the byte order and width: swapped it would read as 1 and show a
    // request, and its low byte alone would read as 0.
    const Case cases[] = {
        {0, "OPCode:未知(0)", "未知 "},
        {1, "OPCode:ARP请求(1)", "ARP请求 "},
        {2, "OPCode:ARP应答(2)", "ARP应答 "},
        {3, "OPCode:RARP请求(3)", "RARP请求 "},
        {4, "OPCode:RARP应答(4)", "RARP应答 "},
        {5, "OPCode:未知(5)", "未知 "},
        {8, "OPCode:未知(5)", "未知 "},
        {0x0100, "OPCode:未知(5)", "未知 "},
        {0xFFFF, "OPCode:未知(5)", "未知 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ArpHeaderFields fields = Request();
        fields.operation = c.code;
        Decode(fields);
        EXPECT_EQ(FieldText(4), c.field);
        EXPECT_EQ(Summary(fields), std::string(c.summaryStart) + "10.0.0.1-->10.0.0.2");
    }
}

TEST_F(ArpDecoderTest, TypesAreFourUpperCaseHexDigitsAndLengthsDecimal)
{
    struct Case {
        std::uint16_t hardwareType;
        std::uint16_t protocolType;
        std::uint8_t hardwareSize;
        std::uint8_t protocolSize;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0x0001, 0x0800, 6, 4, {"硬件类型:0001H", "协议类型:0800H", "硬件地址长度:6", "协议地址长度:4"}},
        {0x0006, 0x86DD, 0, 16, {"硬件类型:0006H", "协议类型:86DDH", "硬件地址长度:0", "协议地址长度:16"}},
        {0xABCD, 0x00FF, 255, 200, {"硬件类型:ABCDH", "协议类型:00FFH", "硬件地址长度:255", "协议地址长度:200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts[0]);
        ArpHeaderFields fields = Request();
        fields.hardwareType = c.hardwareType;
        fields.protocolType = c.protocolType;
        fields.hardwareSize = c.hardwareSize;
        fields.protocolSize = c.protocolSize;
        Decode(fields);
        // Just the first four fields are compared, because two of these cases have unusual address
        // lengths and so get a further line at the end.
        EXPECT_EQ((std::vector<std::string>{FieldText(0), FieldText(1), FieldText(2), FieldText(3)}), c.texts);
    }
}

TEST_F(ArpDecoderTest, AddressLengthsOtherThanEthernetIpv4GetANoteInTreeAndSummary)
{
    struct Case {
        std::uint8_t hardwareSize;
        std::uint8_t protocolSize;
        std::size_t length;  // given to Parse; the summary always reads the whole header
        std::size_t fieldsShown;
        std::string note;  // empty: none
        bool noteInTree;
    };
    // The two length bytes are at 4 and 5 of the header, so 6 bytes of data are enough for the
    // note and 5 are not. Even with odd lengths all nine fields appear, read at their
    // Ethernet/IPv4 positions.
    const Case cases[] = {
        {6, 4, 28, 9, "", false},
        {8, 4, 28, 9, "[Malformed: address lengths 8/4, not Ethernet/IPv4 6/4]", true},
        {6, 16, 28, 9, "[Malformed: address lengths 6/16, not Ethernet/IPv4 6/4]", true},
        {0, 0, 28, 9, "[Malformed: address lengths 0/0, not Ethernet/IPv4 6/4]", true},
        {255, 255, 28, 9, "[Malformed: address lengths 255/255, not Ethernet/IPv4 6/4]", true},
        {8, 16, 6, 4, "[Malformed: address lengths 8/16, not Ethernet/IPv4 6/4]", true},
        // Parse is not given the protocol length: its tree cannot tell.
        {8, 16, 5, 3, "[Malformed: address lengths 8/16, not Ethernet/IPv4 6/4]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hardwareSize) + "/" + std::to_string(c.protocolSize) + " in "
                     + std::to_string(c.length));
        ArpHeaderFields fields = Request();
        fields.hardwareSize = c.hardwareSize;
        fields.protocolSize = c.protocolSize;
        Decode(fields.Bytes(), c.length);
        const std::vector<TreeLine> lines = Fields();
        // Must hold before back() is called, as that is undefined on an empty vector.
        ASSERT_EQ(lines.size(), c.fieldsShown + (c.noteInTree ? 1 : 0));
        if (c.noteInTree) {
            // The note marks both length fields together: 2 bytes at 18, which is 12 + 2 + 4.
            EXPECT_EQ(lines.back(), (TreeLine{c.note, 0x00020012}));
        }
        EXPECT_EQ(Summary(fields), "ARP请求 10.0.0.1-->10.0.0.2" + (c.note.empty() ? "" : " " + c.note));
    }
}

TEST_F(ArpDecoderTest, AddressesFormatAsPairsOfUpperCaseHexAndDottedDecimal)
{
    struct Case {
        std::array<std::uint8_t, 6> mac;
        std::array<std::uint8_t, 4> ip;
        std::string macText;
        std::string ipText;
    };
    const Case cases[] = {
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, {192, 168, 1, 254}, "00-1A-2B-3C-4D-5E", "192.168.1.254"},
        {{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}, {0, 0, 0, 0}, "0A-0B-0C-0D-0E-0F", "0.0.0.0"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {255, 255, 255, 255}, "FF-FF-FF-FF-FF-FF", "255.255.255.255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macText);
        // The same pair of addresses is tried as sender and then as target. The other side keeps
        // the values of Request, so mixing up the two would show.
        ArpHeaderFields sender = Request();
        sender.senderMac = c.mac;
        sender.senderIp = c.ip;
        Decode(sender);
        EXPECT_EQ(FieldText(5), "发送端MAC地址:" + c.macText);
        EXPECT_EQ(FieldText(6), "发送端IP地址:" + c.ipText);
        EXPECT_EQ(Summary(sender), "ARP请求 " + c.ipText + "-->10.0.0.2");

        ArpHeaderFields target = Request();
        target.targetMac = c.mac;
        target.targetIp = c.ip;
        Decode(target);
        EXPECT_EQ(FieldText(7), "目的MAC地址:" + c.macText);
        EXPECT_EQ(FieldText(8), "目的IP地址:" + c.ipText);
        EXPECT_EQ(Summary(target), "ARP请求 10.0.0.1-->" + c.ipText);
    }
}

TEST_F(ArpDecoderTest, ShortDataGivesOnlyFieldsWhollyInside)
{
    struct Case {
        std::size_t length;
        std::size_t fields;
    };
    // Fields end at bytes 2, 4, 5, 6, 8, 14, 18, 24 and 28.
    const Case cases[] = {{0, 0}, {1, 0}, {7, 4}, {8, 5}, {13, 5}, {14, 6}, {27, 8}, {28, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Neither the return value nor the offset depends on how much data was there.
        EXPECT_EQ(Decode(Request().Bytes(), c.length), 28);
        EXPECT_EQ(LineOf(Root()), (TreeLine{"ARP", static_cast<std::uint32_t>(c.length << 16) | 12u}));
        // Short data yields a prefix of the full list, with no partial field and no note in place
        // of what is missing.
        const std::vector<TreeLine> expected(kRequestFieldsAtOffset12.begin(),
                                             kRequestFieldsAtOffset12.begin() + static_cast<long>(c.fields));
        EXPECT_EQ(Fields(), expected);
        EXPECT_EQ(m_offset, 14);
    }
}

TEST_F(ArpDecoderTest, LongerDataReadsOnlyTheHeaderAndReportsTheGivenLength)
{
    std::vector<unsigned char> padded = Request().Bytes();
    // The filler is not zero, so if it were read as part of a field it would show in the text.
    padded.resize(46, 0xEE);

    EXPECT_EQ(Decode(padded, padded.size(), 16), 28);

    // The root reports the given length, 46 or 0x2E, at offset 16. The last field is at 16 + 2 +
    // 24 = 42, or 0x2A.
    EXPECT_EQ(LineOf(Root()), (TreeLine{"ARP", 0x002E0010}));
    EXPECT_EQ(Fields().back(), (TreeLine{"目的IP地址:10.0.0.2", 0x0004002A}));
    EXPECT_EQ(m_offset, 18);
}

TEST_F(ArpDecoderTest, DataWordsKeepLowSixteenBitsWithoutOverflow)
{
    struct Case {
        int length;
        int offset;
        std::uint32_t root;
        std::uint32_t hardwareType;
        int offsetAfter;
    };
    // 70000 is 0x11170, of which 0x1170 remains. From 0xFFFE the field offset becomes 0x10000,
    // whose low half is 0, and the carry must not reach the length beside it. From INT_MAX the
    // offset wraps to INT_MIN + 1, which plain signed addition could not do with defined
    // behaviour.
    const Case cases[] = {
        {28, 0, 0x001C0000, 0x00020002, 2},
        {32768, 12, 0x8000000C, 0x0002000E, 14},
        {70000, 12, 0x1170000C, 0x0002000E, 14},
        {28, 0xFFFE, 0x001CFFFE, 0x00020000, 0x10000},
        {28, 0x12345, 0x001C2345, 0x00022347, 0x12347},
        {28, -2, 0x001CFFFE, 0x00020000, 0},
        {28, INT_MAX, 0x001CFFFF, 0x00020001, INT_MIN + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " at " << c.offset);
        std::vector<unsigned char> bytes = Request().Bytes();
        bytes.resize(static_cast<std::size_t>(c.length), 0);
        Decode(bytes, bytes.size(), c.offset);
        EXPECT_EQ(m_tree.GetItemData(Root()), c.root);
        EXPECT_EQ(m_tree.GetItemData(m_tree.GetChildItem(Root())), c.hardwareType);
        EXPECT_EQ(m_offset, c.offsetAfter);
    }
}

TEST_F(ArpDecoderTest, NegativeLengthGivesTheRootAlone)
{
    const std::vector<unsigned char> bytes = Request().Bytes();
    int offset = 12;
    m_parent = TVI_ROOT;

    // The length -1 keeps its low 16 bits, so the root shows 0xFFFF. No field ends within a
    // negative length, so the root has no children.
    EXPECT_EQ(Parse(&m_tree, TVI_ROOT, bytes.data(), -1, &offset), 28);

    EXPECT_EQ(m_tree.GetCount(), 1u);
    EXPECT_EQ(LineOf(m_tree.GetRootItem()), (TreeLine{"ARP", 0xFFFF000C}));
    EXPECT_EQ(offset, 14);
}

TEST_F(ArpDecoderTest, NullPointersAddNothingButOffsetStillAdvances)
{
    const std::vector<unsigned char> bytes = Request().Bytes();
    int offset = 12;

    // The offset is carried from one call to the next: 12, 14, then 16. In the last call the
    // offset is the null pointer, and the tree must stay empty as well.
    EXPECT_EQ(Parse(nullptr, TVI_ROOT, bytes.data(), 28, &offset), 28);
    EXPECT_EQ(offset, 14);
    EXPECT_EQ(Parse(&m_tree, TVI_ROOT, nullptr, 28, &offset), 28);
    EXPECT_EQ(offset, 16);
    EXPECT_EQ(Parse(&m_tree, TVI_ROOT, bytes.data(), 28, nullptr), 28);

    EXPECT_EQ(m_tree.GetCount(), 0u);
}

TEST_F(ArpDecoderTest, UnknownParentAddsNoFieldsAtTopLevel)
{
    const std::vector<unsigned char> bytes = Request().Bytes();
    int offset = 12;

    // The handle 99 belongs to no item, so the root cannot be inserted. Fields added under the
    // resulting null handle would end up at the top level, which the count of 0 rules out.
    EXPECT_EQ(Parse(&m_tree, static_cast<HTREEITEM>(99), bytes.data(), 28, &offset), 28);

    EXPECT_EQ(m_tree.GetCount(), 0u);
    EXPECT_EQ(offset, 14);
}

TEST_F(ArpDecoderTest, BriefingAppendsToTheViewersTextsAndSkipsNullOnes)
{
    const std::vector<unsigned char> bytes = Request().Bytes();
    // Both strings start with text, so replacing it would be noticed.
    CString protocol("ETH/");
    CString info("> ");

    // The second argument varies between the calls, 12345, -1 and 0, and the texts do not depend
    // on it.
    EXPECT_EQ(ParseBriefing(bytes.data(), 12345, &protocol, &info), 28);
    EXPECT_STREQ(protocol.GetString(), "ETH/ARP");
    EXPECT_EQ(m_gbk.ToUtf8(info.GetString()), "> ARP请求 10.0.0.1-->10.0.0.2");

    EXPECT_EQ(ParseBriefing(bytes.data(), -1, nullptr, &info), 28);
    EXPECT_EQ(m_gbk.ToUtf8(info.GetString()), "> ARP请求 10.0.0.1-->10.0.0.2ARP请求 10.0.0.1-->10.0.0.2");
    EXPECT_EQ(ParseBriefing(bytes.data(), 0, &protocol, nullptr), 28);
    EXPECT_STREQ(protocol.GetString(), "ETH/ARPARP");

    // A copy of the text, since the next call could change the buffer that GetString points to.
    const std::string infoBefore = info.GetString();
    // Without data the protocol name is still appended, but no info text, as that would need the
    // header's bytes.
    EXPECT_EQ(ParseBriefing(nullptr, 0, &protocol, &info), 28);
    EXPECT_STREQ(protocol.GetString(), "ETH/ARPARPARP");
    EXPECT_EQ(info.GetString(), infoBefore);
}

}  // namespace
