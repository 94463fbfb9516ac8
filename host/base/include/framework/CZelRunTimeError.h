// A run-time failure of the host or of a plug-in's command. The flag says whether the text is meant for
// the user (the plug-in passes true); it is only kept.
#pragma once

#include <framework/CZelException.h>
#include <string>

namespace zel::framework {

class CZelRunTimeError : public CZelException {
public:
    explicit CZelRunTimeError(const std::string& what, bool forUser = false)
        : CZelException(what), m_forUser(forUser) {}

    bool IsForUser() const { return m_forUser; }

private:
    bool m_forUser;
};

}  // namespace zel::framework
