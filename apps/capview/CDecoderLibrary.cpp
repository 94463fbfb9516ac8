/*
 * Loads the decoder with dlopen, looks up its two exports once, and calls them for each ARP frame.
 * The handle stays open for the object's lifetime because both function pointers lead into the
 * library.
 */
#include "CDecoderLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <climits>

#include "CCapviewError.h"

namespace {

constexpr std::size_t kArpHeaderLength = 28;
constexpr std::size_t kTypeSize = 2;

std::string LastLoaderError()
{
    // dlerror clears the message it returns, so it is read once and kept.
    const char* error = dlerror();
    return error != nullptr ? error : "unknown error";
}

}  // namespace

CDecoderLibrary::CDecoderLibrary(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (m_handle == nullptr) {
        throw CCapviewError("cannot load the decoder " + path + ": " + LastLoaderError());
    }
    try {
        m_parse = reinterpret_cast<decltype(&Parse)>(Symbol("Parse"));
        m_parseBriefing = reinterpret_cast<decltype(&ParseBriefing)>(Symbol("ParseBriefing"));
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        dlclose(m_handle);
        throw;
    }
}

CDecoderLibrary::~CDecoderLibrary() { dlclose(m_handle); }

DecodedArp CDecoderLibrary::Decode(const unsigned char* frame, std::size_t frameLength,
                                   std::size_t typeOffset) const
{
    const unsigned char* header = frame + typeOffset + kTypeSize;
    // The type field must lie wholly inside the frame, or this unsigned subtraction wraps. A
    // 60-byte frame with its type at 12 leaves 46 bytes, of which 28 count as header.
    const std::size_t headerBytes = frameLength - typeOffset - kTypeSize;
    DecodedArp decoded;
    decoded.capturedHeaderBytes = std::min(headerBytes, kArpHeaderLength);

    int offset = static_cast<int>(typeOffset);
    // The tree parser gets the real byte count, so it can see where a short header ends.
    m_parse(&decoded.tree, TVI_ROOT, header, static_cast<int>(std::min<std::size_t>(headerBytes, INT_MAX)),
            &offset);

    // The summary reads the whole header: a short one is handed over zero-filled.
    std::array<unsigned char, kArpHeaderLength> whole{};
    std::copy_n(header, decoded.capturedHeaderBytes, whole.begin());
    m_parseBriefing(whole.data(), 0, &decoded.protocol, &decoded.info);
    return decoded;
}

void* CDecoderLibrary::Symbol(const char* name) const
{
    void* symbol = dlsym(m_handle, name);
    if (symbol == nullptr) {
        throw CCapviewError(std::string("the decoder lacks ") + name + ": " + LastLoaderError());
    }
    return symbol;
}
