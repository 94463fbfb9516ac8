/*
 * Looks tags up by exact key in list order; the first match wins, and a missing tag reads as an
 * empty string.
 */
#include <framework/TagInfo.h>

namespace zel::framework {

const std::string& TagInfo::GetTag(std::string_view key) const {
    static const std::string none;
    const Tag* tag = Find(key);
    return tag ? tag->value : none;
}

const TagInfo::Tag* TagInfo::Find(std::string_view key) const {
    for (const Tag& tag : m_tags)
        if (tag.key == key) return &tag;
    return nullptr;
}

}  // namespace zel::framework
