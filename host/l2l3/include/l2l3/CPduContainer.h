// l2l3::CPduContainer ("PduContainer"): what holds a frame's headers (its PDU children) and their frame
// text, FrameConfig. Writing the empty frame text removes the headers, so that new ones can be made;
// other frame text is kept as given (XmlPdu reads and writes it).
#pragma once

#include <framework/CScriptable.h>

#include <string>
#include <vector>

namespace zel::l2l3 {

class PduScriptable;

class CPduContainer : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04001000;
    static constexpr framework::PropId PROP_FRAME_CONFIG = 0x04001001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::string GetFrameConfig() const { return GetString(PROP_FRAME_CONFIG); }
    void SetFrameConfig(const std::string& text) { Set(PROP_FRAME_CONFIG, text); }

    // The headers in child order.
    std::vector<PduScriptable*> GetPdus() const;
    // The header of that object name; null for none.
    PduScriptable* GetPduScriptableByName(const std::string& name) const;

protected:
    CPduContainer() = default;

    void OnPropertyModified(framework::Property& property) override;
};

}  // namespace zel::l2l3
