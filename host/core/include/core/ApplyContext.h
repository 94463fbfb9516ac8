// What an apply of the configuration to the IL hands each of its handlers: which apply it is (a number
// the apply counts up), the object the handler is called for (the project for a handler of the project
// class), and the objects the handlers report as processed, each with the flag it came with (its meaning
// is the host's; it is only kept). Leaves out the IL mapping of the objects.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace zel::framework {
class CScriptable;
}

namespace zel::core {

class ApplyContext {
public:
    using ProcessedObject = std::pair<framework::CScriptable*, bool>;

    explicit ApplyContext(std::uint32_t applyId, framework::CScriptable* currentObject = nullptr)
        : m_applyId(applyId), m_currentObject(currentObject) {}

    std::uint32_t GetApplyId() const { return m_applyId; }

    framework::CScriptable* GetCurrentObject() const { return m_currentObject; }
    void SetCurrentObject(framework::CScriptable* object) { m_currentObject = object; }

    void AddProcessedObject(framework::CScriptable* object, bool flag) { m_processed.emplace_back(object, flag); }
    const std::vector<ProcessedObject>& GetProcessedObjects() const { return m_processed; }

private:
    std::uint32_t m_applyId;
    framework::CScriptable* m_currentObject;
    std::vector<ProcessedObject> m_processed;
};

}  // namespace zel::core
