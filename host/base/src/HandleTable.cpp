/*
 * Maps handles to objects and their class places in two parts: a run of chunks indexed directly
 * from m_base, and m_scattered for the handles outside it. Covers decides which part a handle
 * belongs to, so handles must change sides whenever the run does: Extend pulls them in from
 * m_scattered and Dissolve puts them back.
 */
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

// A handle held under another class place counts as not found.
CScriptable* HandleTable::FindScattered(StcHandle handle, ClassPlace classPlace) const {
    const Entry* entry = m_scattered.Find(handle);
    return entry && entry->classPlace == classPlace ? entry->object : nullptr;
}

void HandleTable::SetAt(std::size_t place, CScriptable* object, ClassPlace classPlace) {
    Chunk& chunk = m_chunks[place >> CHUNK_BITS];
    chunk.objects[place & (CHUNK - 1)] = object;
    chunk.classes[place & (CHUNK - 1)] = classPlace;
}

// With 16 places covered, at least 8 must be held and the new place must be below 32.
bool HandleTable::Reaches(StcHandle handle) const {
    if (m_covered == 0) return true;
    // Half held, and one doubling covers it.
    return m_held * 2 >= m_covered && PlaceOf(handle) < m_covered * 2;
}

void HandleTable::GrowFirstChunk(std::size_t handles) {
    // make_unique zeroes the arrays, so a place without a handle reads as null.
    Chunk grown{std::make_unique<CScriptable*[]>(handles), std::make_unique<ClassPlace[]>(handles)};
    if (!m_chunks.empty()) {
        std::copy_n(m_chunks.front().objects.get(), m_covered, grown.objects.get());
        std::copy_n(m_chunks.front().classes.get(), m_covered, grown.classes.get());
        m_chunks.front() = std::move(grown);
    } else {
        m_chunks.push_back(std::move(grown));
    }
    m_covered = handles;
}

void HandleTable::Extend(StcHandle handle) {
    if (m_covered == 0) m_base = handle;
    const std::size_t covered = m_covered;
    const std::size_t place = PlaceOf(handle);
    // Up to CHUNK places the run is a single array that starts at 16 and doubles, copying its
    // contents; past that, chunks are added and nothing held is moved.
    if (covered < CHUNK) GrowFirstChunk(std::min(CHUNK, std::max(kMinRun, covered * 2)));
    for (; m_covered <= place; m_covered += CHUNK)
        m_chunks.push_back({std::make_unique<CScriptable*[]>(CHUNK), std::make_unique<ClassPlace[]>(CHUNK)});
    if (m_scattered.Size() == 0) return;
    // Handles now covered have to leave m_scattered, as Insert and Erase look for them in the run
    // alone.
    for (std::size_t taken = covered; taken < m_covered; ++taken)
        if (const auto entry = m_scattered.Erase(Handle(taken))) Place(*entry);
}

void HandleTable::Place(const Entry& entry) {
    SetAt(PlaceOf(entry.handle), entry.object, entry.classPlace);
    ++m_held;
}

bool HandleTable::Insert(const Entry& entry) {
    // Extending may bring this very handle in from m_scattered; the check for a held object below
    // then refuses it as a duplicate.
    if (!Covers(entry.handle) && Reaches(entry.handle)) Extend(entry.handle);
    if (!Covers(entry.handle)) return m_scattered.Insert(entry);
    if (ObjectAt(PlaceOf(entry.handle))) return false;
    Place(entry);
    return true;
}

std::optional<HandleTable::Entry> HandleTable::Erase(StcHandle handle) {
    if (!Covers(handle)) return m_scattered.Erase(handle);
    const std::size_t place = PlaceOf(handle);
    CScriptable* const object = ObjectAt(place);
    if (!object) return std::nullopt;
    const Entry erased{handle, ClassAt(place), object};
    SetAt(place, nullptr, 0);
    --m_held;
    // 16 places are dissolved when an erase leaves 3 held. Insert makes no such check, so a new
    // run may start with a single handle.
    if (m_held * kSparse < m_covered) Dissolve();
    return erased;
}

// The objects go to m_scattered before the chunks are dropped. m_base may stay as it is: Extend
// sets it anew when nothing is covered.
void HandleTable::Dissolve() {
    for (std::size_t place = 0; place < m_covered; ++place)
        if (CScriptable* object = ObjectAt(place)) m_scattered.Insert(Entry{Handle(place), ClassAt(place), object});
    m_chunks = std::vector<Chunk>();
    m_covered = 0;
    m_held = 0;
}

}  // namespace zel::framework
