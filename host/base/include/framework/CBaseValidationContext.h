// What a command's Validate reports its problems to: one entry per problem, with where it was found and
// what it is, in the order reported. Leaves out warnings and the host's validation tree.
#pragma once

#include <string>
#include <vector>

namespace zel::framework {

class CBaseValidationContext {
public:
    struct Issue {
        std::string location;
        std::string message;

        friend bool operator==(const Issue&, const Issue&) = default;
    };

    void AddValidationError(const std::string& location, const std::string& message) {
        m_errors.push_back({location, message});
    }
    const std::vector<Issue>& GetErrors() const { return m_errors; }
    bool HasErrors() const { return !m_errors.empty(); }

private:
    std::vector<Issue> m_errors;
};

}  // namespace zel::framework
