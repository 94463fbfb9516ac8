// The command lines the port's shell runs: "ping" or "ping6" with -c COUNT, -i SECONDS, -I INTERFACE
// (each also written as -c3) and one destination. What a real ping refuses is refused with its exit
// code 2 and its message; a program other than ping is refused as the shell refuses it (127).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace zel::chassis {

struct PingOptions {
    bool ipv6 = false;
    std::uint32_t count = 0;  // 0: until stopped
    std::uint32_t intervalMs = 1000;
    std::string interfaceName;  // empty: none given
    std::string destination;
};

struct CommandRefusal {
    std::int32_t exitCode = 0;
    std::string output;  // whole lines
};

class CPingCommandLine {
public:
    static constexpr std::int32_t EXIT_USAGE = 2;
    static constexpr std::int32_t EXIT_NOT_FOUND = 127;

    static std::variant<PingOptions, CommandRefusal> Parse(const std::string& commandLine);
};

}  // namespace zel::chassis
