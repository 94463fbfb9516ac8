// The chassis's request readers check the request's type and name first: a target gives each reader
// the one name it expects, not every name (which costs an exception per reader and name and reaches
// nothing more).
#pragma once

#include <wynrpc/Message.h>
#include <wynrpc/Rv_exception.h>

#include <span>

namespace zel::fuzz {

struct NamedReader {
    const char* requestName;
    void (*read)(const wynrpc::Message&);
};

// Each reader on message as a request of its name; a refusal is a typed error, anything else escapes.
inline void ReadUnderTheirNames(wynrpc::Message& message, std::span<const NamedReader> readers) {
    message.set_msg_type(wynrpc::MSG_TYPE_REQUEST);
    for (const NamedReader& reader : readers) {
        message.set_request_name(reader.requestName);
        try {
            reader.read(message);
        } catch (const wynrpc::Rv_exception&) {
        }
    }
}

}  // namespace zel::fuzz
