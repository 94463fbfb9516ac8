#include <framework/DataStore.h>

#include <framework/CZelRunTimeError.h>
#include <framework/PropertyPool.h>

#include <cassert>
#include <cstring>
#include <limits>
#include <utility>

namespace zel::framework {
namespace {

constexpr std::size_t kMostEntries = std::numeric_limits<std::uint16_t>::max();

// The room of a full list of size entries taking one more. A list doubles up to four entries, then
// grows by one while it fits a pool block: an object's layer mostly stays at a few, and the pool keeps
// a block left behind for its own size only. A list past a pool block is the general heap's and doubles
// again.
std::size_t GrownRoom(std::size_t size) {
    constexpr std::size_t DOUBLED_UP_TO = 4;
    constexpr std::size_t BY_ONE_UP_TO = PropertyPool::MAX_BLOCK / sizeof(DataStore::Entry);
    if (size == 0) return 1;
    const std::size_t room = size >= DOUBLED_UP_TO && size < BY_ONE_UP_TO ? size + 1 : 2 * size;
    return std::min(room, kMostEntries);
}

}  // namespace

DataStore::Entry::Entry(PropId id, std::string_view text)
    : m_id(id), m_held(static_cast<std::uint8_t>(TEXT + text.size())), m_head{}, m_tail{} {
    assert(text.size() <= TEXT_IN_PLACE);
    const std::size_t head = std::min(text.size(), HEAD);
    std::memcpy(m_head, text.data(), head);
    std::memcpy(m_tail, text.data() + head, text.size() - head);
}

std::string DataStore::Entry::GetText() const {
    const std::size_t length = TextLength();
    std::string text(m_head, std::min(length, HEAD));
    if (length > HEAD) text.append(m_tail, length - HEAD);
    return text;
}

bool DataStore::Entry::TextEquals(std::string_view text) const {
    const std::size_t length = TextLength();
    if (text.size() != length) return false;
    const std::size_t head = std::min(length, HEAD);
    return text.substr(0, head) == std::string_view(m_head, head) &&
           text.substr(head) == std::string_view(m_tail, length - head);
}

DataStore::~DataStore() {
    for (const Entry& entry : GetOwnProperties()) delete entry.GetProperty();
    PropertyPool::Instance().Free(m_entries, m_room * sizeof(Entry));
}

void DataStore::AddProperty(Property* property, bool replaceExisting) {
    if (property) Insert(std::unique_ptr<Property>(property), replaceExisting);
}

void DataStore::Merge(const DataStore& other) {
    for (const Entry& entry : other.GetOwnProperties()) {
        if (FindEntry(entry.Id())) continue;
        if (const Property* property = entry.GetProperty())
            Insert(property->Clone(), false);
        else
            Hold(entry);
    }
}

void DataStore::Reserve(std::size_t count) {
    if (count > m_room) Regrow(count);
}

Property& DataStore::Insert(std::unique_ptr<Property> property, bool replaceExisting) {
    const PropId id = property->GetPropertyId();
    Entry* at = LowerBound(id);
    if (!Holds(at, id)) {
        Property& added = *property;
        AddAt(at, Entry(id, property.get()));
        property.release();
        return added;
    }
    // A property takes the place of a value held in place.
    if (replaceExisting || !at->GetProperty()) Replace(*at, Entry(id, property.release()));
    return *at->GetProperty();
}

void DataStore::Hold(const Entry& entry) {
    Entry* at = LowerBound(entry.Id());
    if (Holds(at, entry.Id()))
        Replace(*at, entry);
    else
        AddAt(at, entry);
}

void DataStore::Erase(PropId id) {
    Entry* at = LowerBound(id);
    if (!Holds(at, id)) return;
    delete at->GetProperty();
    // The few entries after it, one by one: a call to move them would cost more.
    for (Entry* end = m_entries + --m_size; at != end; ++at) *at = at[1];
}

void DataStore::AddAt(Entry* at, const Entry& entry) {
    if (m_size == m_room) {
        const std::ptrdiff_t index = at - m_entries;
        Regrow(GrownRoom(m_size));
        at = m_entries + index;
    }
    for (Entry* to = m_entries + m_size; to != at; --to) *to = to[-1];
    *at = entry;
    ++m_size;
}

void DataStore::Replace(Entry& at, const Entry& with) {
    delete at.GetProperty();
    at = with;
}

void DataStore::Regrow(std::size_t room) {
    if (room > kMostEntries || room <= m_size) throw CZelRunTimeError("A data store holds no more than 65535 properties");
    PropertyPool& pool = PropertyPool::Instance();
    auto* grown = static_cast<Entry*>(pool.Allocate(room * sizeof(Entry)));
    if (m_size != 0) std::memcpy(static_cast<void*>(grown), m_entries, m_size * sizeof(Entry));
    pool.Free(m_entries, m_room * sizeof(Entry));
    m_entries = grown;
    m_room = static_cast<std::uint16_t>(room);
}

}  // namespace zel::framework
