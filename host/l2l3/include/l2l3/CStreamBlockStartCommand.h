// l2l3::CStreamBlockStartCommand ("StreamBlockStartCommand"): starts traffic on the stream blocks of its
// list: the generator-start handlers are called once with the blocks, then their ports' generators send
// exactly the listed blocks, active or not. A handle that names no stream block, or a block without a
// port generator, fails the command, nothing started.
#pragma once

#include <framework/CCommand.h>
#include <framework/CollectionProperty.h>

#include <cstdint>

namespace zel::l2l3 {

class CStreamBlockStartCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04045000;
    static constexpr framework::PropId PROP_STREAM_BLOCK_LIST = 0x04045001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    framework::CollectionProperty<std::uint32_t>& GetStreamBlockList() {
        return GetCollection<std::uint32_t>(PROP_STREAM_BLOCK_LIST);
    }
    const framework::CollectionProperty<std::uint32_t>& GetStreamBlockList() const {
        return GetCollection<std::uint32_t>(PROP_STREAM_BLOCK_LIST);
    }

protected:
    CStreamBlockStartCommand() = default;

    void DoRun() override;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
