/*
 * Reads a capture through libpcap, refusing other link types on opening so that callers can rely
 * on Ethernet headers.
 */
#include "CCaptureFile.h"

#include "CCapviewError.h"

namespace {

std::string LinkTypeName(int linkType)
{
    const char* name = pcap_datalink_val_to_name(linkType);
    return name != nullptr ? name : "number " + std::to_string(linkType);
}

}  // namespace

CCaptureFile::CCaptureFile(const std::string& path) : m_path(path)
{
    char error[PCAP_ERRBUF_SIZE] = {};
    m_pcap.reset(pcap_open_offline(path.c_str(), error));
    if (!m_pcap) {
        throw CCapviewError("cannot read " + path + ": " + error);
    }
    const int linkType = pcap_datalink(m_pcap.get());
    if (linkType != DLT_EN10MB) {
        throw CCapviewError(path + " is not an Ethernet capture (link type " + LinkTypeName(linkType) + ")");
    }
}

bool CCaptureFile::Next(CapturedFrame& frame)
{
    pcap_pkthdr* header = nullptr;
    const unsigned char* bytes = nullptr;
    const int result = pcap_next_ex(m_pcap.get(), &header, &bytes);
    // For a capture file this result means the end was reached, not a failure.
    if (result == PCAP_ERROR_BREAK) {
        return false;
    }
    if (result != 1) {
        throw CCapviewError("cannot read frame " + std::to_string(m_count + 1) + " of " + m_path + ": "
                            + pcap_geterr(m_pcap.get()));
    }
    // The count rises only for a frame actually read, which is why the error above names m_count +
    // 1. The length is caplen, since a snapshot limit can leave fewer bytes than were on the wire.
    frame = {++m_count, bytes, header->caplen};
    return true;
}
