// capview on arbitrary capture bytes: the file is either read to its end or refused with a CCapviewError,
// every ARP frame found is decoded and printed, and the frames read, written again by the chassis's
// capture writer, read back the same.
#include "ArpLayerLocator.h"
#include "CCaptureFile.h"
#include "CCapviewError.h"
#include "CDecoderLibrary.h"
#include "CFramePrinter.h"

#include <chassis/il/CPcapWriter.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Frames = std::vector<std::vector<unsigned char>>;

// A file in memory with a path that libpcap can open, rewritten for every input.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : m_fd(memfd_create(name, 0))
    {
        if (m_fd < 0) std::abort();
    }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }
    void Fill(const std::uint8_t* bytes, std::size_t size) const
    {
        if (ftruncate(m_fd, 0) != 0 || pwrite(m_fd, bytes, size, 0) != static_cast<ssize_t>(size)) std::abort();
    }

private:
    int m_fd;
};

void Expect(bool holds)
{
    if (!holds) std::abort();
}

// Reads and prints every frame; the frames read, or none when the file is refused.
Frames ShowCapture(const std::string& path, const CDecoderLibrary& decoder)
{
    Frames frames;
    try {
        CCaptureFile capture(path);
        std::ostringstream out;
        CFramePrinter printer(out);
        CapturedFrame frame;
        while (capture.Next(frame)) {
            frames.emplace_back(frame.bytes, frame.bytes + frame.length);
            if (const auto typeOffset = FindArpTypeField(frame.bytes, frame.length)) {
                printer.Print(frame.number, decoder.Decode(frame.bytes, frame.length, *typeOffset));
            }
        }
    } catch (const CCapviewError& error) {
        Expect(*error.what() != '\0');
    }
    return frames;
}

Frames ReadFrames(const std::string& path)
{
    Frames frames;
    CCaptureFile capture(path);
    CapturedFrame frame;
    while (capture.Next(frame)) {
        frames.emplace_back(frame.bytes, frame.bytes + frame.length);
    }
    return frames;
}

// The writer's files keep frames up to this length whole; longer ones are left out of the comparison.
constexpr std::size_t kWriterSnapLength = 65535;

void ExpectRewrittenSame(const Frames& frames, const MemoryFile& copy)
{
    Frames kept;
    for (const std::vector<unsigned char>& frame : frames) {
        if (frame.size() <= kWriterSnapLength) kept.push_back(frame);
    }
    copy.Fill(nullptr, 0);
    {
        zel::chassis::CPcapWriter writer(copy.Path());
        for (const std::vector<unsigned char>& frame : kept) {
            writer.Write(0, frame);
        }
    }
    Expect(ReadFrames(copy.Path()) == kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static const MemoryFile input("capture");
    static const MemoryFile copy("rewritten");
    static const CDecoderLibrary decoder(FUZZ_DECODER_PATH);
    input.Fill(bytes, size);
    const Frames frames = ShowCapture(input.Path(), decoder);
    if (!frames.empty()) {
        ExpectRewrittenSame(frames, copy);
    }
    return 0;
}
