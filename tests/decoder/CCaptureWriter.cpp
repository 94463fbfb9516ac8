/*
 * Writes frames through libpcap's dump interface, on a handle that needs no live device. The
 * destructor closes the dump before its handle, which flushes buffered records, so a capture is
 * complete only once its writer is gone.
 */
#include "CCaptureWriter.h"

#include <stdexcept>

CCaptureWriter::CCaptureWriter(const std::string& path, int linkType)
    : m_pcap(pcap_open_dead(linkType, 65535)), m_dumper(pcap_dump_open(m_pcap, path.c_str()))
{
    if (m_dumper == nullptr) {
        // The message belongs to the handle, so it is copied before the close.
        const std::string error = pcap_geterr(m_pcap);
        pcap_close(m_pcap);
        throw std::runtime_error("cannot write " + path + ": " + error);
    }
}

CCaptureWriter::~CCaptureWriter()
{
    pcap_dump_close(m_dumper);
    pcap_close(m_pcap);
}

void CCaptureWriter::Write(const std::vector<unsigned char>& frame)
{
    pcap_pkthdr header{};
    // Frames are stamped 1, 2, 3... seconds, so captures are reproducible.
    header.ts.tv_sec = ++m_count;
    header.caplen = static_cast<bpf_u_int32>(frame.size());
    header.len = header.caplen;
    pcap_dump(reinterpret_cast<u_char*>(m_dumper), &header, frame.data());
}
