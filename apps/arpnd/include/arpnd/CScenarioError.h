// A scenario that cannot be run: the file, the place in it (a JSON pointer, or line:column for a syntax
// error) and what is wrong. Nothing of the scenario has run when it is raised.
#pragma once

#include <stdexcept>
#include <string>

namespace zel::arpnd {

class CScenarioError : public std::runtime_error {
public:
    CScenarioError(std::string file, std::string place, std::string message);

    const std::string& File() const noexcept { return m_file; }
    const std::string& Place() const noexcept { return m_place; }
    const std::string& Message() const noexcept { return m_message; }

private:
    std::string m_file;
    std::string m_place;
    std::string m_message;
};

}  // namespace zel::arpnd
