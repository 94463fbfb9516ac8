// Writing the scripts FuzzInput reads, for the seed generators: a message as a chunk, and the script
// to its file.
#pragma once

#include <wynrpc/WireCodec.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace zel::fuzz {

using ScriptBytes = std::vector<std::uint8_t>;

// The encoded message, behind its two length bytes (big-endian), as FuzzInput::Chunk reads it.
inline void AddChunk(ScriptBytes& script, const wynrpc::Message& message)
{
    const ScriptBytes bytes = wynrpc::Encode(message);
    script.push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
    script.push_back(static_cast<std::uint8_t>(bytes.size()));
    script.insert(script.end(), bytes.begin(), bytes.end());
}

inline void WriteScript(const std::string& path, const ScriptBytes& script)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(script.data()),
                                                static_cast<std::streamsize>(script.size()));
}

}  // namespace zel::fuzz
