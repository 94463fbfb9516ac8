/*
 * Gives each relation id a small code in order of first use, and returns the same code on later
 * calls.
 */
#include <framework/RelationCodes.h>

#include <framework/CZelRunTimeError.h>

#include <string>

namespace zel::framework {

RelationCodes::Code RelationCodes::CodeOf(RelationId id) {
    if (const auto known = Known(id)) return *known;
    if (s_count == CAPACITY)
        throw CZelRunTimeError("Links cannot be made under more than " + std::to_string(CAPACITY) + " relation ids");
    std::size_t place = Home(id);
    while (s_index[place] != 0) place = (place + 1) % INDEX_SIZE;
    s_ids[s_count] = id;
    // The index stores the code plus one because 0 marks a free place: the first id stores 1 and
    // gets code 0.
    s_index[place] = static_cast<std::uint16_t>(++s_count);
    return static_cast<Code>(s_count - 1);
}

}  // namespace zel::framework
