/*
 * Turns a ping or ping6 command line into PingOptions, or into a CommandRefusal holding an exit
 * code and the text to print. Parse splits the line at white space, takes the address family from
 * the program name, then walks the remaining words, handing each option's value to Apply and
 * keeping other words as the destination. The first refusal ends the walk. The destination and
 * interface name are passed on unchecked, so the caller has to resolve them.
 */
#include "chassis/il/CPingCommandLine.h"

#include <charconv>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace zel::chassis {
namespace {

constexpr std::uint32_t MS_PER_SECOND = 1000;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

CommandRefusal Usage(const std::string& program, const std::string& first) {
    return {CPingCommandLine::EXIT_USAGE,
            program + ": " + first + "\n\nUsage\n  " + program + " [options] <destination>\n"};
}

CommandRefusal Refusal(const std::string& program, const std::string& message) {
    return {CPingCommandLine::EXIT_USAGE, program + ": " + message + "\n"};
}

// Accepts only text that is a decimal number from end to end: "3x", "-1", "+1", an empty string
// and a value past 64 bits all give none.
std::optional<std::uint64_t> Unsigned(const std::string& text) {
    std::uint64_t value = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && at == text.data() + text.size() ? std::optional(value) : std::nullopt;
}

// Sets one option from its value; a refusal when the value is not one ping takes.
std::optional<CommandRefusal> Apply(const std::string& program, char option, const std::string& value,
                                    PingOptions& options) {
    const std::optional<std::uint64_t> number = Unsigned(value);
    switch (option) {
    case 'c':
        if (!number) return Refusal(program, "invalid argument: '" + value + "'");
        if (*number == 0 || *number > std::numeric_limits<std::uint32_t>::max()) {
            return Refusal(program, "invalid argument: '" + value + "': out of range: 1 <= value <= " +
                                        std::to_string(std::numeric_limits<std::uint32_t>::max()));
        }
        options.count = static_cast<std::uint32_t>(*number);
        return std::nullopt;
    case 'i':
        // The largest interval is 4294967295 / 1000 = 4294967 seconds, so the product below,
        // 4294967000, still fits in 32 bits. Zero passes, a fraction such as 0.2 does not.
        if (!number || *number > std::numeric_limits<std::uint32_t>::max() / MS_PER_SECOND) {
            return Refusal(program, "bad timing interval: " + value);
        }
        options.intervalMs = static_cast<std::uint32_t>(*number) * MS_PER_SECOND;
        return std::nullopt;
    // Parse lets through only c, i and I, so this is -I. A new option letter needs its own case,
    // or its value would land in the interface name.
    default:
        options.interfaceName = value;
        return std::nullopt;
    }
}

}  // namespace

std::variant<PingOptions, CommandRefusal> CPingCommandLine::Parse(const std::string& commandLine) {
    const std::vector<std::string> words = Words(commandLine);
    if (words.empty()) {
        return CommandRefusal{0, ""};
    }
    const std::string& program = words.front();
    if (program != "ping" && program != "ping6") {
        return CommandRefusal{EXIT_NOT_FOUND, "sh: 1: " + program + ": not found\n"};
    }
    PingOptions options;
    options.ipv6 = program == "ping6";
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" counts as a destination, and a later destination replaces an earlier one.
        if (word.size() < 2 || word.front() != '-') {
            options.destination = word;
            continue;
        }
        const char option = word[1];
        if (option != 'c' && option != 'i' && option != 'I') {
            return Usage(program, std::string("invalid option -- '") + option + "'");
        }
        if (word.size() == 2 && i + 1 == words.size()) {
            return Usage(program, std::string("option requires an argument -- '") + option + "'");
        }
        // "-c3" carries its value in the same word; "-c 3" takes the next word and moves i past
        // it, which the check above has shown to exist.
        const std::string value = word.size() > 2 ? word.substr(2) : words[++i];
        if (auto refused = Apply(program, option, value, options)) {
            return *refused;
        }
    }
    if (options.destination.empty()) {
        return Refusal(program, "usage error: Destination address required");
    }
    return options;
}

}  // namespace zel::chassis
