/*
 * Replaces the tags with those of a table ended by a null key; a null value becomes empty text.
 */
#include <framework/MetaInfo.h>

namespace zel::framework {

void MetaInfo::InitializeTagInfo(const ConstStrPtrPair* table) {
    std::vector<Tag> tags;
    for (const ConstStrPtrPair* entry = table; entry && entry->key; ++entry)
        tags.push_back(Tag{entry->key, entry->value ? entry->value : ""});
    ReplaceTags(std::move(tags));
}

}  // namespace zel::framework
