// A message that does not have the form the chassis expects: a member missing, misnamed or out of
// order, a struct of the wrong kind, an address of the wrong width, a name the enumeration lacks, a
// request of another name. Derives from wynrpc's base exception, so one catch serves both.
#pragma once

#include <wynrpc/Rv_exception.h>

#include <string>

namespace chassis::il::wire {

class WireFormatError : public wynrpc::Rv_exception {
public:
    explicit WireFormatError(const std::string& what) : wynrpc::Rv_exception(what) {}
};

}  // namespace chassis::il::wire
