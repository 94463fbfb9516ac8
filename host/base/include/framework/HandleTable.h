// The handle registry's table of objects by handle. The registry hands handles out rising, so most of
// them lie in one dense run: that run is indexed directly, 10 bytes a handle (the object, and apart its
// class's place, which only removals and the listings of a class read), and handles looked up in the
// order they were made are read in that order. A handle that comes below the run or too far above it
// goes to a hash of the rest.
//
// The run is held in chunks of CHUNK handles: a small run is one chunk that grows by doubling, a large
// one grows a chunk at a time as the handles reach it, so that it takes no more than a chunk beyond the
// handles it covers and is never copied whole. It grows while at least half of it is held, taking over
// the handles of the hash it comes to cover; once less than a quarter is held its entries move to the
// hash and the next handle added starts a new run, so a run left behind by freed objects does not hold
// its memory.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/HandleHash.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace zel::framework {

class CScriptable;

class HandleTable {
public:
    using Entry = HandleHash::Entry;

    // Null when handle is not in the table.
    CScriptable* Find(StcHandle handle) const {
        const std::size_t place = PlaceOf(handle);
        return place < m_covered ? ObjectAt(place) : FindScattered(handle);
    }
    // Null when handle is not in the table or its entry's class is not at classPlace.
    CScriptable* Find(StcHandle handle, ClassPlace classPlace) const {
        const std::size_t place = PlaceOf(handle);
        if (place >= m_covered) return FindScattered(handle, classPlace);
        return ClassAt(place) == classPlace ? ObjectAt(place) : nullptr;
    }
    // entry.handle is not NULL_STCHANDLE. False, with the entry not added, when its handle is in the
    // table already.
    bool Insert(const Entry& entry);
    // The entry of handle, taken out of the table; nothing when handle is not in it.
    std::optional<Entry> Erase(StcHandle handle);

    std::size_t Size() const { return m_held + m_scattered.Size(); }
    // The handles the table has room for without growing.
    std::size_t Capacity() const { return m_covered + m_scattered.Slots().size(); }
    // Calls visit on every entry, in no particular order.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (std::size_t place = 0; place < m_covered; ++place)
            if (CScriptable* object = ObjectAt(place)) visit(Entry{Handle(place), ClassAt(place), object});
        for (const Entry& entry : m_scattered.Slots())
            if (entry.handle != NULL_STCHANDLE) visit(entry);
    }

private:
    static constexpr unsigned CHUNK_BITS = 12;
    static constexpr std::size_t CHUNK = std::size_t{1} << CHUNK_BITS;

    // CHUNK handles' entries, or fewer in the only chunk of a small run; a null object where a handle
    // is not held.
    struct Chunk {
        std::unique_ptr<CScriptable*[]> objects;
        std::unique_ptr<ClassPlace[]> classes;
    };

    CScriptable* FindScattered(StcHandle handle) const;
    CScriptable* FindScattered(StcHandle handle, ClassPlace classPlace) const;
    // Handles count from m_base round the top of their range, so that a place and its handle always map
    // to each other.
    std::size_t PlaceOf(StcHandle handle) const { return static_cast<StcHandle>(handle - m_base); }
    StcHandle Handle(std::size_t place) const { return m_base + static_cast<StcHandle>(place); }
    CScriptable* ObjectAt(std::size_t place) const { return m_chunks[place >> CHUNK_BITS].objects[place & (CHUNK - 1)]; }
    ClassPlace ClassAt(std::size_t place) const { return m_chunks[place >> CHUNK_BITS].classes[place & (CHUNK - 1)]; }
    void SetAt(std::size_t place, CScriptable* object, ClassPlace classPlace);
    bool Covers(StcHandle handle) const { return PlaceOf(handle) < m_covered; }
    // Whether the run should grow, or start, to take handle in.
    bool Reaches(StcHandle handle) const;
    // Grows the run to cover handle, taking the hash's entries of the handles it comes to cover.
    void Extend(StcHandle handle);
    // The run's only chunk, grown to cover handles.
    void GrowFirstChunk(std::size_t handles);
    void Place(const Entry& entry);
    // Moves the run's entries to the hash, leaving no run.
    void Dissolve();

    // The run: the handles from m_base on, m_covered of them.
    StcHandle m_base = NULL_STCHANDLE;
    std::vector<Chunk> m_chunks;
    std::size_t m_covered = 0;
    std::size_t m_held = 0;
    HandleHash m_scattered;
};

}  // namespace zel::framework
