// The common part of the host's meta-information records: the tags read from a constant table.
#pragma once

#include <framework/ConstStrPtrPair.h>
#include <framework/TagInfo.h>

namespace zel::framework {

class MetaInfo : public TagInfo {
public:
    // Replaces the tags by those of table, in order, up to its {nullptr, nullptr} end; a null value
    // reads as the empty text. A null table leaves no tags.
    void InitializeTagInfo(const ConstStrPtrPair* table);
};

}  // namespace zel::framework
