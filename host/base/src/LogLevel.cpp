/*
 * Translates log levels between number, severity and name through the single table kLevels. An
 * unknown number or name throws CZelRunTimeError; there is no fallback level.
 */
#include <framework/LogLevel.h>

#include <framework/CZelRunTimeError.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace zel::framework {
namespace {

struct LevelInfo {
    int level;
    // Ranks the levels from 0 to 4, whatever the values of the LOG_ constants.
    int severity;
    const char* name;
};

constexpr std::array<LevelInfo, 5> kLevels{{
    {LOG_DEBUG, 0, "DEBUG"},
    {LOG_INFO, 1, "INFO"},
    {LOG_WARN, 2, "WARN"},
    {LOG_ERROR, 3, "ERROR"},
    {LOG_FATAL, 4, "FATAL"},
}};

const LevelInfo& FindLevel(int level) {
    const auto found = std::find_if(kLevels.begin(), kLevels.end(),
                                    [level](const LevelInfo& info) { return info.level == level; });
    // This call does not return, so found can be dereferenced below.
    if (found == kLevels.end()) ThrowUnknownLogLevel(level);
    return *found;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    // Given both ends, std::equal compares the lengths too: "WARNING" does not match "WARN". The
    // casts are needed because toupper is undefined for a negative char.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

void ThrowUnknownLogLevel(int level) { throw CZelRunTimeError("unknown log level " + std::to_string(level)); }

int LogSeverity(int level) { return FindLevel(level).severity; }

const char* LogLevelName(int level) { return FindLevel(level).name; }

int LogLevelFromName(std::string_view name) {
    for (const auto& info : kLevels)
        if (EqualIgnoringCase(name, info.name)) return info.level;
    throw CZelRunTimeError("unknown log level name \"" + std::string(name) + "\"");
}

}  // namespace zel::framework
