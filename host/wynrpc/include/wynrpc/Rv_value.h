// wynrpc's value model: every value of a message (scalars, texts, binaries, arrays, structs, headers,
// nested messages) is an Rv_value. Values are held by owning pointers and copied with clone, never by
// assignment, so that a value in a tree is never sliced.
//
// The stand-in of the host's RPC value library: the names and calls are those the plug-in makes; the
// wire format (WireCodec.h) is ours.
//
// get_value_type() names the class: the getters cast on it. A value class outside this library derives
// from Rv_array (kind RVV_ARRAY) or Rv_struct (RVV_STRUCT), never straight from Rv_value.
#pragma once

#include <memory>

#include <wynrpc/RVV.h>

namespace wynrpc {

class Rv_visitor;

class Rv_value {
public:
    // A deep copy of the same class.
    virtual std::unique_ptr<Rv_value> clone() const = 0;
    virtual ~Rv_value() = default;
    // The same kind and the same contents, members and elements compared deeply.
    virtual bool equals(const Rv_value& other) const = 0;
    virtual RVV get_value_type() const = 0;
    // Hands this value (and what it contains) to the visitor; false when the visitor stopped the walk.
    virtual bool accept(Rv_visitor& visitor) const = 0;

    Rv_value& operator=(const Rv_value&) = delete;

protected:
    Rv_value() = default;
    Rv_value(const Rv_value&) = default;
};

}  // namespace wynrpc
