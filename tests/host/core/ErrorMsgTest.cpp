#include <core/ErrorMsg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace zel::core {
namespace {

// Default-initialised over storage full of garbage, as a local of the RPC wait's caller would be: the
// numbers must come out zero from the record itself, not from zeroed memory.
TEST(ErrorMsgTest, DefaultRecordIsZeroedAndEmpty) {
    alignas(ErrorMsg) unsigned char storage[sizeof(ErrorMsg)];
    std::memset(storage, 0xA5, sizeof storage);
    ErrorMsg* record = new (storage) ErrorMsg;

    EXPECT_EQ(record->msgSeqNum, 0u);
    EXPECT_EQ(record->faultCode, 0);
    EXPECT_TRUE(record->msgrString.empty());
    EXPECT_TRUE(record->faultString.empty());
    EXPECT_TRUE(record->faultDetail.empty());
    record->~ErrorMsg();
}

TEST(ErrorMsgTest, FieldsInDeclaredOrder) {
    const ErrorMsg record{7, "port 1", -3, "no such request", "detail"};
    EXPECT_EQ(record.msgSeqNum, 7u);
    EXPECT_EQ(record.msgrString, "port 1");
    EXPECT_EQ(record.faultCode, -3);
    EXPECT_EQ(record.faultString, "no such request");
    EXPECT_EQ(record.faultDetail, "detail");
}

}  // namespace
}  // namespace zel::core
