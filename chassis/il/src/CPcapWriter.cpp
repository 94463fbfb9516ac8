#include "chassis/il/CPcapWriter.h"

#include <dlfcn.h>
#include <pcap/pcap.h>

#include "PcapSoname.h"

namespace zel::chassis {
namespace {
constexpr int SNAPLEN = 65535;

// The libpcap functions a capture is written with. The library is loaded when the first capture is
// opened, and kept: it pulls in a chain of libraries that a run writing no capture has no use for.
struct PcapLibrary {
    decltype(&pcap_open_dead) openDead;
    decltype(&pcap_dump_open) dumpOpen;
    decltype(&pcap_geterr) getErr;
    decltype(&pcap_close) close;
    decltype(&pcap_dump) dump;
    decltype(&pcap_dump_flush) dumpFlush;
    decltype(&pcap_dump_close) dumpClose;
};

std::string LoadError() {
    const char* reason = dlerror();
    return reason ? reason : "unknown reason";
}

template <typename Function>
void LookUp(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) {
        throw CCaptureError(std::string("cannot find ") + name + " in " + PCAP_SONAME + ": " + LoadError());
    }
}

PcapLibrary Load() {
    void* library = dlopen(PCAP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        throw CCaptureError(std::string("cannot load ") + PCAP_SONAME + " to write captures: " + LoadError());
    }
    PcapLibrary functions{};
    try {
        LookUp(library, "pcap_open_dead", functions.openDead);
        LookUp(library, "pcap_dump_open", functions.dumpOpen);
        LookUp(library, "pcap_geterr", functions.getErr);
        LookUp(library, "pcap_close", functions.close);
        LookUp(library, "pcap_dump", functions.dump);
        LookUp(library, "pcap_dump_flush", functions.dumpFlush);
        LookUp(library, "pcap_dump_close", functions.dumpClose);
    } catch (...) {
        // The next capture opened loads it again.
        dlclose(library);
        throw;
    }
    return functions;
}

// Loaded once; a load that failed is tried again by the next capture opened.
const PcapLibrary& Pcap() {
    static const PcapLibrary library = Load();
    return library;
}

}  // namespace

CPcapWriter::CPcapWriter(const std::string& path) {
    const PcapLibrary& pcap = Pcap();
    m_pcap = pcap.openDead(DLT_EN10MB, SNAPLEN);
    if (!m_pcap) {
        throw CCaptureError("cannot open a pcap handle for " + path);
    }
    m_dumper = pcap.dumpOpen(m_pcap, path.c_str());
    if (!m_dumper) {
        const std::string reason = pcap.getErr(m_pcap);
        pcap.close(m_pcap);
        throw CCaptureError("cannot write capture " + path + ": " + reason);
    }
}

CPcapWriter::~CPcapWriter() {
    Pcap().dumpClose(m_dumper);
    Pcap().close(m_pcap);
}

void CPcapWriter::Write(std::uint64_t nowMs, std::span<const std::uint8_t> frame) {
    pcap_pkthdr header{};
    header.ts.tv_sec = static_cast<decltype(header.ts.tv_sec)>(nowMs / 1000);
    header.ts.tv_usec = static_cast<decltype(header.ts.tv_usec)>((nowMs % 1000) * 1000);
    header.caplen = static_cast<bpf_u_int32>(frame.size());
    header.len = header.caplen;
    Pcap().dump(reinterpret_cast<u_char*>(m_dumper), &header, frame.data());
}

void CPcapWriter::Flush() { Pcap().dumpFlush(m_dumper); }

}  // namespace zel::chassis
