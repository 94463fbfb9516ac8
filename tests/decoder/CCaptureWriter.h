// Writes frames to a capture file of a given link type, for the viewer to read back.
#pragma once

#include <pcap/pcap.h>

#include <string>
#include <vector>

class CCaptureWriter {
public:
    CCaptureWriter(const std::string& path, int linkType);
    ~CCaptureWriter();
    CCaptureWriter(const CCaptureWriter&) = delete;
    CCaptureWriter& operator=(const CCaptureWriter&) = delete;

    void Write(const std::vector<unsigned char>& frame);

private:
    pcap_t* m_pcap;
    pcap_dumper_t* m_dumper;
    long m_count = 0;
};
