#include "chassis/il/CPcapWriter.h"

#include <pcap/pcap.h>

namespace zel::chassis {
namespace {
constexpr int SNAPLEN = 65535;
}  // namespace

CPcapWriter::CPcapWriter(const std::string& path) : m_pcap(pcap_open_dead(DLT_EN10MB, SNAPLEN)) {
    if (!m_pcap) {
        throw CCaptureError("cannot open a pcap handle for " + path);
    }
    m_dumper = pcap_dump_open(m_pcap, path.c_str());
    if (!m_dumper) {
        const std::string reason = pcap_geterr(m_pcap);
        pcap_close(m_pcap);
        throw CCaptureError("cannot write capture " + path + ": " + reason);
    }
}

CPcapWriter::~CPcapWriter() {
    pcap_dump_close(m_dumper);
    pcap_close(m_pcap);
}

void CPcapWriter::Write(std::uint64_t nowMs, std::span<const std::uint8_t> frame) {
    pcap_pkthdr header{};
    header.ts.tv_sec = static_cast<decltype(header.ts.tv_sec)>(nowMs / 1000);
    header.ts.tv_usec = static_cast<decltype(header.ts.tv_usec)>((nowMs % 1000) * 1000);
    header.caplen = static_cast<bpf_u_int32>(frame.size());
    header.len = header.caplen;
    pcap_dump(reinterpret_cast<u_char*>(m_dumper), &header, frame.data());
}

void CPcapWriter::Flush() { pcap_dump_flush(m_dumper); }

}  // namespace zel::chassis
