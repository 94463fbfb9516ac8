#include <framework/HandleTable.h>

#include <algorithm>

namespace zel::framework {
namespace {

constexpr std::size_t kMinRun = 16;
// A run with fewer than one handle in this many held is dissolved.
constexpr std::size_t kSparse = 4;

}  // namespace

CScriptable* HandleTable::FindScattered(StcHandle handle) const {
    const Entry* entry = m_scattered.Find(handle);
    return entry ? entry->object : nullptr;
}

CScriptable* HandleTable::FindScattered(StcHandle handle, ClassPlace classPlace) const {
    const Entry* entry = m_scattered.Find(handle);
    return entry && entry->classPlace == classPlace ? entry->object : nullptr;
}

bool HandleTable::Reaches(StcHandle handle) const {
    if (m_objects.empty()) return true;
    // Half held, and one doubling covers it.
    return m_held * 2 >= m_objects.size() && PlaceOf(handle) < m_objects.size() * 2;
}

void HandleTable::Extend(StcHandle handle) {
    if (m_objects.empty()) m_base = handle;
    const std::size_t covered = m_objects.size();
    const std::size_t size = std::max(kMinRun, covered * 2);
    m_objects.resize(size, nullptr);
    m_classes.resize(size, 0);
    if (m_scattered.Size() == 0) return;
    for (std::size_t place = covered; place < size; ++place)
        if (const auto taken = m_scattered.Erase(Handle(place))) Place(*taken);
}

void HandleTable::Place(const Entry& entry) {
    const std::size_t place = PlaceOf(entry.handle);
    m_objects[place] = entry.object;
    m_classes[place] = entry.classPlace;
    ++m_held;
}

bool HandleTable::Insert(const Entry& entry) {
    if (!Covers(entry.handle) && Reaches(entry.handle)) Extend(entry.handle);
    if (!Covers(entry.handle)) return m_scattered.Insert(entry);
    if (m_objects[PlaceOf(entry.handle)]) return false;
    Place(entry);
    return true;
}

std::optional<HandleTable::Entry> HandleTable::Erase(StcHandle handle) {
    if (!Covers(handle)) return m_scattered.Erase(handle);
    const std::size_t place = PlaceOf(handle);
    if (!m_objects[place]) return std::nullopt;
    const Entry erased{handle, m_classes[place], m_objects[place]};
    m_objects[place] = nullptr;
    --m_held;
    if (m_held * kSparse < m_objects.size()) Dissolve();
    return erased;
}

void HandleTable::Dissolve() {
    for (std::size_t place = 0; place < m_objects.size(); ++place)
        if (m_objects[place]) m_scattered.Insert(Entry{Handle(place), m_classes[place], m_objects[place]});
    m_objects = {};
    m_classes = {};
    m_held = 0;
}

}  // namespace zel::framework
