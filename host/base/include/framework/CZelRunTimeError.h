#pragma once

#include <framework/CZelException.h>
#include <string>

namespace zel::framework {

class CZelRunTimeError : public CZelException {
public:
    explicit CZelRunTimeError(const std::string& what) : CZelException(what) {}
};

}  // namespace zel::framework
