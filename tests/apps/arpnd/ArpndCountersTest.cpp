// arpnd prints each port's ARP/ND counters after its commands, in the table and in --json, and they
// agree with the frames in the port's capture: what the port sent (from the devices' MACs) and what
// came back from the device under test, a faulty advertisement counting as its error.
#include "support/ProcessTempDir.h"
#include "arpnd/CArpndJob.h"

#include <framework/CPluginLoader.h>

#include <nlohmann/json.hpp>
#include <pcap/pcap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace zel::arpnd {
namespace {

[[maybe_unused]] const std::int32_t g_registered = framework::CPluginLoader::Instance().Load(ARP_PLUGIN_PATH);

// The device's MACs begin so; the device under test's do not.
constexpr std::uint8_t kDeviceMacStart[] = {0x02, 0x10, 0x92};

const std::string kScenario = R"({
  "ports": [{"name": "p1", "neighbours": [
      {"address": "10.1.0.1", "mac": "00:00:5e:00:00:01"},
      {"address": "2001:db8::1", "mac": "00:00:5e:00:00:02", "ndFault": "checksum"}]}],
  "devices": [
      {"name": "h4", "port": "p1", "mac": "02:10:92:00:00:01", "ipv4": {"address": "10.1.0.10", "gateway": "10.1.0.1"}},
      {"name": "h6", "port": "p1", "mac": "02:10:92:00:00:02",
       "ipv6": {"address": "2001:db8::10", "gateway": "2001:db8::1"}}]})";

struct CountersRun {
    std::string out;
    std::string capture;
};

// Each output form in files of its own: CTest runs the tests side by side.
CountersRun RunJob(bool json) {
    const std::string name = (testsupport::ProcessTempDir() / (json ? "arpnd_counters_json" : "arpnd_counters_table")).string();
    const std::string scenario = name + ".json";
    std::ofstream(scenario) << kScenario;
    const std::string directory = name + "_pcap";
    std::filesystem::remove_all(directory);
    std::ostringstream out, err;
    CArpndJob::Run({scenario, ARP_PLUGIN_PATH, json, directory}, out, err);
    return {out.str(), directory + "/p1.pcap"};
}

std::uint16_t Be16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]); }

// The frame's kind as the counters name it ("TxArpRequestCount", ...); empty for any other frame.
std::string KindOf(const std::uint8_t* frame, std::uint32_t length) {
    const bool sent = std::equal(std::begin(kDeviceMacStart), std::end(kDeviceMacStart), frame + 6);
    std::uint32_t at = 12;
    while (at + 2 <= length && Be16(frame + at) == 0x8100) at += 4;
    if (at + 2 > length) return {};
    const std::uint16_t etherType = Be16(frame + at);
    const std::uint8_t* payload = frame + at + 2;
    std::string kind;
    if (etherType == 0x0806 && at + 10 <= length) {
        const std::uint16_t operation = Be16(payload + 6);
        kind = operation == 1 ? "ArpRequestCount" : operation == 2 ? "ArpReplyCount" : "";
    } else if (etherType == 0x86DD && at + 43 <= length && payload[6] == 58) {
        const std::uint8_t type = payload[40];
        kind = type == 135 ? "NeighborSolicitationCount" : type == 136 ? "NeighborAdvertisementCount" : "";
    }
    return kind.empty() ? kind : (sent ? "Tx" : "Rx") + kind;
}

std::map<std::string, std::uint32_t> FramesIn(const std::string& capture) {
    char error[PCAP_ERRBUF_SIZE];
    pcap_t* file = pcap_open_offline(capture.c_str(), error);
    EXPECT_NE(file, nullptr) << error;
    std::map<std::string, std::uint32_t> frames;
    if (!file) return frames;
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    while (pcap_next_ex(file, &header, &data) == 1) frames[KindOf(data, header->caplen)] += 1;
    pcap_close(file);
    return frames;
}

TEST(ArpndCounters, JsonCountersOfEachPortAgreeWithItsCapture) {
    const CountersRun run = RunJob(true);
    const nlohmann::json report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report["ports"].size(), 1u);
    const nlohmann::json& counters = report["ports"][0]["counters"];
    ASSERT_EQ(counters.size(), 17u) << counters;
    auto frames = FramesIn(run.capture);

    // every solicitation got the faulty advertisement, which is no advertisement received
    EXPECT_EQ(counters["RxIcmpV6ChecksumErrorCount"], frames["RxNeighborAdvertisementCount"]);
    EXPECT_GT(frames["RxNeighborAdvertisementCount"], 0u);
    frames["RxNeighborAdvertisementCount"] = 0;
    for (const char* name : {"TxArpRequestCount", "RxArpRequestCount", "TxArpReplyCount", "RxArpReplyCount",
                             "TxNeighborSolicitationCount", "RxNeighborSolicitationCount",
                             "TxNeighborAdvertisementCount", "RxNeighborAdvertisementCount"})
        EXPECT_EQ(counters[name], frames[name]) << name;
    EXPECT_EQ(frames["TxArpRequestCount"], 1u);
    EXPECT_EQ(frames["TxNeighborSolicitationCount"], 4u);
    for (const char* name : {"RxGratuitousArpCount", "RxIpV6HopLimitErrorCount", "RxIpV6PayloadLengthErrorCount",
                             "RxIcmpV6CodeErrorCount", "RxIcmpV6LengthErrorCount", "RxNdDestAddrErrorCount",
                             "RxNdTargetAddrErrorCount", "RxNdOptionErrorCount"})
        EXPECT_EQ(counters[name], 0u) << name;
}

TEST(ArpndCounters, TableShowsEachPortsCountersByName) {
    const CountersRun run = RunJob(false);
    for (const char* row : {
             "Port  Counter                        Value",
             "p1    TxArpRequestCount              1",
             "p1    RxArpReplyCount                1",
             "p1    TxNeighborSolicitationCount    4",
             "p1    RxNeighborAdvertisementCount   0",
             "p1    RxIcmpV6ChecksumErrorCount     4",
             "p1    RxNdOptionErrorCount           0",
         })
        EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
}

}  // namespace
}  // namespace zel::arpnd
