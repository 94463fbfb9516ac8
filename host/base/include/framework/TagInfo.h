// The (key, text) tags that describe a class, property or relation, in table order.
//
// Models the host's tag store; the host reads meaning out of only the few tags its records copy into
// fields, so the tags are kept as texts and looked up by key.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel::framework {

class TagInfo {
public:
    struct Tag {
        std::string key;
        std::string value;
    };

    const std::vector<Tag>& GetTags() const { return m_tags; }
    bool HasTag(std::string_view key) const { return Find(key) != nullptr; }
    // The value under key; the empty text when there is no such tag.
    const std::string& GetTag(std::string_view key) const;

protected:
    void ReplaceTags(std::vector<Tag> tags) { m_tags = std::move(tags); }

private:
    const Tag* Find(std::string_view key) const;

    std::vector<Tag> m_tags;
};

}  // namespace zel::framework
