// An Ethernet capture file read frame by frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <pcap/pcap.h>

struct CapturedFrame {
    std::uint64_t number = 0;  // from 1, in file order
    const unsigned char* bytes = nullptr;
    std::size_t length = 0;  // captured bytes
};

class CCaptureFile {
public:
    // Throws CCapviewError when the file cannot be read as a capture or is not of Ethernet frames.
    explicit CCaptureFile(const std::string& path);

    // Fills frame with the next one, valid until the next call; false at the end. Throws CCapviewError
    // on a damaged file.
    bool Next(CapturedFrame& frame);

private:
    struct PcapCloser {
        void operator()(pcap_t* pcap) const { pcap_close(pcap); }
    };

    std::string m_path;
    std::unique_ptr<pcap_t, PcapCloser> m_pcap;
    std::uint64_t m_count = 0;
};
