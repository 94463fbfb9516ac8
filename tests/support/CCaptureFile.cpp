/*
 * Splits the bytes of a pcap capture into records, each with a time in nanoseconds, its original
 * length and its captured bytes. Read loads the whole file and passes it to the constructor, which
 * has CFileNumbers check the header's size and settle the byte order before it checks the link
 * type and walks the records. Every record length is compared with the bytes left before it is
 * used, so the walk ends exactly at the end of the data or with a CCaptureFileError.
 */
#include "support/CCaptureFile.h"

#include <fstream>
#include <iterator>

namespace zel::testsupport {
namespace {

constexpr std::size_t kFileHeaderSize = 24;
constexpr std::size_t kRecordHeaderSize = 16;
constexpr std::uint32_t kEthernet = 1;
constexpr std::uint32_t kMicroseconds = 0xa1b2c3d4;
constexpr std::uint32_t kNanoseconds = 0xa1b23c4d;

// The file's numbers in the writer's byte order, which the magic number gives.
class CFileNumbers {
public:
    CFileNumbers(const std::string& name, const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {
        if (bytes.size() < kFileHeaderSize)
            throw CCaptureFileError(name + ": the file header is cut short (" + std::to_string(bytes.size()) +
                                    " of 24 bytes)");
        // m_little starts as true, so this reads the magic number little-endian. If that fails,
        // m_little is false and the next line reads the same four bytes big-endian.
        m_little = IsMagic(U32(0));
        if (!m_little && !IsMagic(U32(0))) throw CCaptureFileError(name + ": not a pcap capture");
    }

    // Doesn't check bounds: the caller makes sure that four bytes exist from at on. The bytes 00
    // 00 00 01 give 1 in big-endian order and 16777216 in little-endian order.
    std::uint32_t U32(std::size_t at) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{m_bytes[at + i]} << (8 * (m_little ? i : 3 - i));
        return value;
    }
    std::int64_t NsPerTick() const { return U32(0) == kNanoseconds ? 1 : 1000; }

private:
    static bool IsMagic(std::uint32_t value) { return value == kMicroseconds || value == kNanoseconds; }

    // A reference, so the bytes must outlive this object.
    const std::vector<std::uint8_t>& m_bytes;
    bool m_little = true;
};

}  // namespace

CCaptureFile CCaptureFile::Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CCaptureFileError(path.string() + ": cannot be opened");
    return CCaptureFile(path.string(), std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

CCaptureFile::CCaptureFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const CFileNumbers numbers(name, bytes);
    if (numbers.U32(20) != kEthernet)
        throw CCaptureFileError(name + ": link type " + std::to_string(numbers.U32(20)) + ", not Ethernet");
    for (std::size_t at = kFileHeaderSize; at < bytes.size();) {
        const std::string record = name + ": record " + std::to_string(m_records.size() + 1);
        if (bytes.size() - at < kRecordHeaderSize)
            throw CCaptureFileError(record + ": its header is cut short (" + std::to_string(bytes.size() - at) +
                                    " of 16 bytes)");
        const std::uint32_t captured = numbers.U32(at + 8);
        // Can't wrap below zero, because the check above made sure that a whole record header is
        // left.
        const std::size_t left = bytes.size() - at - kRecordHeaderSize;
        if (captured > left)
            throw CCaptureFileError(record + ": " + std::to_string(captured) + " bytes announced, " +
                                    std::to_string(left) + " in the file");
        const auto data = bytes.begin() + static_cast<std::ptrdiff_t>(at + kRecordHeaderSize);
        // The seconds are widened to 64 bits before the multiplication, which 32 bits couldn't
        // hold: 7 s and 250 microseconds give 7'000'250'000.
        m_records.push_back({std::int64_t{numbers.U32(at)} * 1'000'000'000 + numbers.U32(at + 4) * numbers.NsPerTick(),
                             numbers.U32(at + 12), std::vector<std::uint8_t>(data, data + captured)});
        at += kRecordHeaderSize + captured;
    }
}

}  // namespace zel::testsupport
