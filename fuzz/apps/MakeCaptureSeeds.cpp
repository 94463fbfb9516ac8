// Writes the capture target's seeds with the chassis's own frame and capture writers: ARP requests and
// replies, plain and behind VLAN tags, a RARP type, a header of other address lengths and a cut frame.
// Run once; its files are kept in the repository.
#include <chassis/frames/CFrame.h>
#include <chassis/il/CPcapWriter.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace zel;
using Frame = std::vector<std::uint8_t>;

const common::CMacAddress kHost(std::string_view("02:10:92:00:00:01"));
const common::CMacAddress kBroadcast(std::string_view("ff:ff:ff:ff:ff:ff"));
const common::CMacAddress kGateway(std::string_view("02:10:92:00:00:fe"));
const common::CIpAddress kHostIp(std::string_view("10.0.0.1"));
const common::CIpAddress kGatewayIp(std::string_view("10.0.0.254"));

constexpr std::size_t kArpStart = 14;

Frame Request(std::vector<chassis::CVlanTag> tags = {})
{
    return chassis::CFrame::Of(kBroadcast, kHost, std::move(tags),
                               chassis::CArpPacket::Request(kHost, kHostIp, kGatewayIp))
        .Serialize();
}

Frame Reply()
{
    return chassis::CFrame::Of(kHost, kGateway, {}, chassis::CArpPacket::Reply(kGateway, kGatewayIp, kHost, kHostIp))
        .Serialize();
}

void Write(const std::string& directory, const std::string& name, const std::vector<Frame>& frames)
{
    chassis::CPcapWriter writer(directory + "/" + name + ".pcap");
    std::uint64_t nowMs = 0;
    for (const Frame& frame : frames) {
        writer.Write(nowMs += 10, frame);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string directory = argv[1];
    Frame rarp = Request();
    rarp[12] = 0x80;
    rarp[13] = 0x35;
    Frame otherLengths = Request();
    otherLengths[kArpStart + 4] = 8;
    otherLengths[kArpStart + 5] = 16;
    Frame cut = Reply();
    cut.resize(kArpStart + 20);
    Write(directory, "request_reply", {Request(), Reply()});
    Write(directory, "tagged", {Request({{chassis::CVlanTag::TPID_8021AD, 0, false, 100}, {}})});
    Write(directory, "rarp_lengths_cut", {rarp, otherLengths, cut});
    return 0;
}
