/*
 * Translates positions in a run's list of ids into the ids themselves. Record looks a request's
 * name up in one table and decodes the whole message only on a match, then appends the id; Resolve
 * looks a notification's name up in the other and swaps the position it holds for the id stored
 * there. A request must be recorded before a notification naming its position is resolved, or that
 * position gives 0.
 */
#include "RunIds.h"

#include "il/SharedMessageBodies.h"

#include <wynrpc/Rv_struct.h>
#include <wynrpc/WireCodec.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace zel::fuzz {
namespace {

struct IdMember {
    std::string_view message;
    const char* member;
};

// The requests that hand out an id, and the member that holds it.
constexpr IdMember kHandedOut[] = {{"learning_1.StartLearning", "bllAsyncNotifierId"},
                                   {"learning_1.RequestStateNotification", "bllAsyncNotifierId"},
                                   {"learning_1.RequestStatsNotification", "bllAsyncNotifierId"},
                                   {"command_2.ExecBg", "notifyId"}};

// The notifications that refer to one, and the member that names it.
constexpr IdMember kReferredTo[] = {{"learning_1.StateNotification", "bllAsyncNotifierId"},
                                    {"learning_1.StatsNotification", "bllAsyncNotifierId"},
                                    {"command_2.OutputNotify", "id"},
                                    {"command_2.ExitNotify", "id"}};

// Compares whole names; a null result means the message carries no id, which both callers take as
// nothing to do.
template <std::size_t N>
const char* MemberOf(const IdMember (&table)[N], std::string_view message)
{
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [&](const IdMember& entry) { return entry.message == message; });
    return found == std::end(table) ? nullptr : found->member;
}

// The group rebuilt in its order with one member's value changed: members cannot be set in place.
void SetU32(wynrpc::Message& message, int index, std::uint32_t value)
{
    // The clone must come before the clear, which takes away the very members that are copied back
    // below.
    const std::unique_ptr<wynrpc::Rv_value> copy = message.get_group(il_values::IL_GROUP).clone();
    const auto& old = static_cast<const wynrpc::Rv_struct&>(*copy);
    message.clear(il_values::IL_GROUP);
    wynrpc::Rv_struct& group = message.get_or_add_group(il_values::IL_GROUP);
    for (int i = 0; i < old.get_member_count(); ++i) {
        if (i == index) {
            group.add_member(old.get_member_name(i), value);
        } else {
            group.add_member(old.get_member_name(i), &old.get_member_value(i));
        }
    }
}

}  // namespace

std::optional<std::uint32_t> RunIds::Record(const RequestId& request, std::span<const std::uint8_t> requestBytes)
{
    const char* member = MemberOf(kHandedOut, request.name);
    if (member == nullptr) return std::nullopt;
    // The id is read before the list grows, so a decode that throws leaves the positions as they
    // were.
    m_ids.push_back(wynrpc::Decode(requestBytes).get_member_uint32(il_values::IL_GROUP, member));
    return static_cast<std::uint32_t>(m_ids.size() - 1);
}

void RunIds::Resolve(wynrpc::Message& notification) const
{
    const char* member = MemberOf(kReferredTo, notification.get_request_name());
    if (member == nullptr || !notification.has_group(il_values::IL_GROUP)) return;
    const wynrpc::Rv_struct& group = notification.get_group(il_values::IL_GROUP);
    const int index = group.get_member_index(member);
    // The input may leave the member out or give it another type; such a notification goes on
    // unchanged.
    if (index < 0 || group.get_member_value(index).get_value_type() != wynrpc::RVV_UINT32) return;
    const std::uint32_t position = group.get_member_uint32(member);
    // With ids 5 and 9 recorded, position 1 becomes 9 and position 2 becomes 0.
    SetU32(notification, index, position < m_ids.size() ? m_ids[position] : 0);
}

}  // namespace zel::fuzz
