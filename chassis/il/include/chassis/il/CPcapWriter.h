// Writes frames to a pcap file (Ethernet link type), stamped with the simulation's clock.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "chassis/il/CCaptureError.h"

struct pcap;
struct pcap_dumper;

namespace zel::chassis {

class CPcapWriter {
public:
    // CCaptureError when the file cannot be created.
    explicit CPcapWriter(const std::string& path);
    ~CPcapWriter();
    CPcapWriter(const CPcapWriter&) = delete;
    CPcapWriter& operator=(const CPcapWriter&) = delete;

    void Write(std::uint64_t nowMs, std::span<const std::uint8_t> frame);
    // Flushes what was written so far to the file.
    void Flush();

private:
    pcap* m_pcap = nullptr;
    pcap_dumper* m_dumper = nullptr;
};

}  // namespace zel::chassis
