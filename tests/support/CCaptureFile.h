// A pcap capture file read into its records, checked against its own lengths: a file cut short or a
// record that announces more bytes than the file holds is an error, never a read past the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace zel::testsupport {

class CCaptureFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CCaptureFile {
public:
    struct Record {
        std::int64_t timeNs = 0;
        std::uint32_t originalLength = 0;
        std::vector<std::uint8_t> bytes;
    };

    static CCaptureFile Read(const std::filesystem::path& path);
    // name is only for the errors.
    CCaptureFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

    const std::vector<Record>& Records() const { return m_records; }

private:
    std::vector<Record> m_records;
};

}  // namespace zel::testsupport
