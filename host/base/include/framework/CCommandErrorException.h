/*
 * Adds no state to CZelException, only a distinct type that handlers can catch separately.
 */
#pragma once

#include <framework/CZelException.h>
#include <string>

namespace zel::framework {

class CCommandErrorException : public CZelException {
public:
    explicit CCommandErrorException(const std::string& what) : CZelException(what) {}
};

}  // namespace zel::framework
