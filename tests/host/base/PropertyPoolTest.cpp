// The pool hands out blocks that never overlap, takes a freed block back for its own size only, and
// serves a property's copy and its store's list whatever their sizes.
#include <framework/CMetaProperty.h>
#include <framework/DataStore.h>
#include <framework/MetaPropertyInfo.h>
#include <framework/PropertyPool.h>
#include <framework/PropertyT.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

namespace zel::test {
namespace {

using namespace zel::framework;

struct Block {
    unsigned char* at;
    std::size_t bytes;
};

// Each block is filled with its own index, so that an overlap shows as another block's bytes.
std::vector<Block> AllocateFilled(PropertyPool& pool, std::size_t count) {
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bytes = 1 + (i * 37) % (PropertyPool::MAX_BLOCK + 64);
        auto* at = static_cast<unsigned char*>(pool.Allocate(bytes));
        std::memset(at, static_cast<int>(i & 0xFF), bytes);
        blocks.push_back({at, bytes});
    }
    return blocks;
}

void ExpectIntact(const std::vector<Block>& blocks) {
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t b = 0; b < blocks[i].bytes; ++b)
            ASSERT_EQ(blocks[i].at[b], i & 0xFF) << "block " << i << " of " << blocks[i].bytes << " bytes, byte " << b;
}

TEST(PropertyPool, BlocksOfEverySizeAcrossChunksKeepTheirBytesAndAreAligned) {
    PropertyPool& pool = PropertyPool::Instance();
    // Far more than one chunk holds, sizes from one byte to past the largest pooled block.
    const std::vector<Block> blocks = AllocateFilled(pool, 3000);
    for (const Block& block : blocks)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.at) % PropertyPool::GRAIN, 0u) << block.bytes;
    ExpectIntact(blocks);
    for (std::size_t i = 0; i < blocks.size(); i += 2) pool.Free(blocks[i].at, blocks[i].bytes);
    std::vector<Block> kept;
    for (std::size_t i = 1; i < blocks.size(); i += 2) kept.push_back(blocks[i]);
    // Reusing the freed blocks must not reach into the kept ones.
    const std::vector<Block> reused = AllocateFilled(pool, 1500);
    for (std::size_t i = 0; i < kept.size(); ++i) std::memset(kept[i].at, static_cast<int>(i & 0xFF), kept[i].bytes);
    ExpectIntact(kept);
    ExpectIntact(reused);
    kept.insert(kept.end(), reused.begin(), reused.end());
    for (const Block& block : kept) pool.Free(block.at, block.bytes);
}

TEST(PropertyPool, WhatIsBuiltAfterATeardownLiesInOrderAsOnFreshChunks) {
    PropertyPool& pool = PropertyPool::Instance();
    // Enough for a teardown, of mixed sizes as an object, its list and its copies are.
    constexpr std::size_t count = 40000;
    const auto sizeOf = [](std::size_t i) { return std::size_t{16} + (i % 5) * 24; };
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < count; ++i) blocks.push_back(pool.Allocate(sizeOf(i)));
    // Freed in an order unlike the one they were made in.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = (i * 7919) % count;
        pool.Free(blocks[at], sizeOf(at));
    }
    for (std::size_t i = 0; i < count; ++i) blocks[i] = pool.Allocate(sizeOf(i));
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < count; ++i)
        next += static_cast<std::byte*>(blocks[i]) + sizeOf(i) == blocks[i + 1] ? 1 : 0;
    // Only where a chunk ends, or where one holds blocks still in use, may the next block lie elsewhere.
    EXPECT_GT(next, count * 9 / 10);
    for (std::size_t i = 0; i < count; ++i) pool.Free(blocks[i], sizeOf(i));
    // The lists are put in order now: the tests after this one count on a freed block being the next one
    // handed out, which holds only while no reorder is due.
    pool.Free(pool.Allocate(sizeOf(0)), sizeOf(0));
}

// A teardown that leaves some blocks in use: what is built after it must not reach into them, nor be
// handed out twice, though the chunks around them are carved afresh.
TEST(PropertyPool, ATeardownLeavingSomeBlocksInUseRebuildsAroundThem) {
    PropertyPool& pool = PropertyPool::Instance();
    constexpr std::size_t count = 40000;
    const auto sizeOf = [](std::size_t i) { return std::size_t{16} + (i % 5) * 24; };
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < count; ++i)
        blocks.push_back({static_cast<unsigned char*>(pool.Allocate(sizeOf(i))), sizeOf(i)});
    std::vector<Block> kept;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = (i * 7919) % count;
        if (at % 97 == 0) {
            kept.push_back(blocks[at]);
            std::memset(kept.back().at, static_cast<int>((kept.size() - 1) & 0xFF), kept.back().bytes);
        } else {
            pool.Free(blocks[at].at, blocks[at].bytes);
        }
    }
    const std::vector<Block> rebuilt = AllocateFilled(pool, count);
    ExpectIntact(kept);
    ExpectIntact(rebuilt);
    for (const Block& block : kept) pool.Free(block.at, block.bytes);
    for (const Block& block : rebuilt) pool.Free(block.at, block.bytes);
    pool.Free(pool.Allocate(sizeOf(0)), sizeOf(0));
}

TEST(PropertyPool, AFreedBlockServesItsOwnSizeClassOnly) {
    PropertyPool& pool = PropertyPool::Instance();
    void* small = pool.Allocate(24);
    pool.Free(small, 24);
    void* larger = pool.Allocate(32);
    EXPECT_NE(larger, small);
    EXPECT_EQ(pool.Allocate(17), small);
    pool.Free(small, 17);
    pool.Free(larger, 32);
}

TEST(PropertyPool, APropertyFreedThroughItsBaseReturnsTheBlockOfItsOwnSize) {
    MetaPropertyInfo info;
    info.id = 0x04001001;
    info.name = "Name";
    CMetaProperty meta;
    meta.SetMetaInfo(info);
    Property* text = new PropertyT<std::string>("first", &meta);
    Property* flag = new PropertyT<bool>(true, &meta);
    void* textBlock = text;
    delete text;
    delete flag;
    // Had the delete been given the base's size, the text's block would sit in a smaller list.
    auto* again = new PropertyT<std::string>("second", &meta);
    EXPECT_EQ(static_cast<void*>(again), textBlock);
    EXPECT_EQ(again->GetValue(), "second");
    delete again;
}

// An object's layer mostly ends at a few entries: its list doubles up to four, then grows by one, so
// that a layer of five holds room for five, not eight.
TEST(PropertyPool, AStoreListDoublesUpToFourEntriesThenGrowsByOneWhileItFitsAPoolBlock) {
    std::deque<CMetaProperty> metas;
    DataStore store;
    static_assert(PropertyPool::MAX_BLOCK / sizeof(DataStore::Entry) == 16);
    const std::size_t expectedRoom[] = {1, 2, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32, 32};
    for (std::uint32_t n = 1; n <= std::size(expectedRoom); ++n) {
        MetaPropertyInfo info;
        // Every other entry goes before the others, so that growth also moves entries after the new one.
        info.id = 0x04003000 + (n % 2 ? 100 - n : 100 + n);
        info.name = "P" + std::to_string(n);
        metas.emplace_back().SetMetaInfo(info);
        store.AddProperty(new PropertyT<std::uint32_t>(n, &metas.back()), false);
        EXPECT_EQ(store.GetOwnRoom(), expectedRoom[n - 1]) << n << " entries";
        for (std::uint32_t found = 1; found <= n; ++found) {
            const auto* property = dynamic_cast<const PropertyT<std::uint32_t>*>(
                store.GetProperty(0x04003000 + (found % 2 ? 100 - found : 100 + found)));
            ASSERT_NE(property, nullptr) << found << " of " << n;
            EXPECT_EQ(property->GetValue(), found);
        }
    }
}

// A layer made with room for the values it will hold takes them in one block, whatever their order.
TEST(PropertyPool, AStoreReservedForItsEntriesTakesThemWithoutMovingItsList) {
    std::deque<CMetaProperty> metas;
    DataStore store;
    constexpr std::uint32_t count = 5;
    store.Reserve(count);
    const DataStore::Entry* list = store.GetOwnProperties().data();
    for (std::uint32_t n = 1; n <= count; ++n) {
        MetaPropertyInfo info;
        // Each before the ones already there.
        info.id = 0x04004000 + count - n;
        info.name = "P" + std::to_string(n);
        metas.emplace_back().SetMetaInfo(info);
        store.AddProperty(new PropertyT<std::uint32_t>(n, &metas.back()), false);
        EXPECT_EQ(store.GetOwnProperties().data(), list) << n << " entries";
    }
    store.Reserve(count - 2);
    EXPECT_EQ(store.GetOwnRoom(), count);
    for (std::uint32_t n = 1; n <= count; ++n) {
        const auto* property = dynamic_cast<const PropertyT<std::uint32_t>*>(store.GetProperty(0x04004000 + count - n));
        ASSERT_NE(property, nullptr) << n;
        EXPECT_EQ(property->GetValue(), n);
    }
}

TEST(PropertyPool, AStoreHoldingManyPropertiesKeepsThemInIdOrder) {
    std::deque<CMetaProperty> metas;
    DataStore store;
    // Past the pooled list size, so that the list moves from the pool to the general heap.
    const std::uint32_t count = PropertyPool::MAX_BLOCK / sizeof(void*) + 8;
    for (std::uint32_t n = count; n > 0; --n) {
        MetaPropertyInfo info;
        info.id = 0x04002000 + n;
        info.name = "P" + std::to_string(n);
        metas.emplace_back().SetMetaInfo(info);
        store.AddProperty(new PropertyT<std::uint32_t>(n, &metas.back()), false);
    }
    ASSERT_EQ(store.GetOwnCount(), count);
    for (std::uint32_t n = 1; n <= count; ++n) {
        const auto* property = dynamic_cast<const PropertyT<std::uint32_t>*>(store.GetProperty(0x04002000 + n));
        ASSERT_NE(property, nullptr) << n;
        EXPECT_EQ(property->GetValue(), n);
    }
}

}  // namespace
}  // namespace zel::test
