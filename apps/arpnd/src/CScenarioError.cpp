/*
 * Builds the exception for a scenario fault, whose text is "file: place: message", or "file:
 * message" when the place is empty.
 */
#include "arpnd/CScenarioError.h"

#include <utility>

namespace zel::arpnd {

namespace {

std::string Describe(const std::string& file, const std::string& place, const std::string& message) {
    return file + ": " + (place.empty() ? "" : place + ": ") + message;
}

}  // namespace

// The base class is initialised first, so the text is put together before the strings are moved
// into the members.
CScenarioError::CScenarioError(std::string file, std::string place, std::string message)
    : std::runtime_error(Describe(file, place, message)),
      m_file(std::move(file)),
      m_place(std::move(place)),
      m_message(std::move(message)) {}

}  // namespace zel::arpnd
