#include "LearningStateNames.h"

#include "il/Learning1Messages.h"
#include "il/SharedMessageBodies.h"

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_struct.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace zel::arp {
namespace {

using il_values::IL_GROUP;
using wynrpc::Rv_array;

bool IsKnown(std::string_view name) { return LearningStateOf(name).has_value(); }

bool IsStateList(std::string_view member) {
    return std::any_of(std::begin(CLearningStateNames::STATE_LIST_NAMES), std::end(CLearningStateNames::STATE_LIST_NAMES),
                       [&](const char* name) { return member == name; });
}

// The value as a list, else null: a value of the array kind is an Rv_array, so its kind tells without a
// cast searching the class hierarchy, which each notification would pay twice.
const Rv_array* AsList(const wynrpc::Rv_value& value) {
    return value.get_value_type() == wynrpc::RVV_ARRAY ? static_cast<const Rv_array*>(&value) : nullptr;
}

// Whether every element is a text: a decoded list tells of all its elements at once.
bool AllTexts(const Rv_array& list) {
    if (list.get_member_count() == 0) return true;
    if (const std::optional<wynrpc::RVV> shared = list.get_shared_member_value_type())
        return *shared == wynrpc::RVV_STRING;
    for (int i = 0; i < list.get_member_count(); ++i)
        if (list.get_member_value_type(i) != wynrpc::RVV_STRING) return false;
    return true;
}

// A state list whose elements are all texts, else null (the reader reports other kinds itself).
const Rv_array* TextList(const wynrpc::Rv_value& value) {
    const Rv_array* list = AsList(value);
    return list && AllTexts(*list) ? list : nullptr;
}

// Whether the value is a list of texts only, one of them a name the table lacks. A run of the same
// name is looked up once: the list repeats a few names, and a decoded list hands out one string for
// the elements of one text.
bool HasUnknownName(const wynrpc::Rv_value& value) {
    const Rv_array* list = TextList(value);
    if (!list) return false;
    const std::string* known = nullptr;
    for (int i = 0; i < list->get_member_count(); ++i) {
        const std::string& name = list->get_member_string(i);
        if (known && (&name == known || name == *known)) continue;
        if (!IsKnown(name)) return true;
        known = &name;
    }
    return false;
}

bool HasUnknown(const wynrpc::Rv_struct& body) {
    for (int i = 0; i < body.get_member_count(); ++i)
        if (IsStateList(body.get_member_name(i)) && HasUnknownName(body.get_member_value(i))) return true;
    return false;
}

void AddKnownStates(const Rv_array& list, Rv_array& known, std::vector<std::string>& unknown) {
    for (int i = 0; i < list.get_member_count(); ++i) {
        const std::string& name = list.get_member_string(i);
        if (IsKnown(name)) {
            known.add_member(std::string_view(name));
        } else {
            unknown.push_back(name);
            known.add_member("FAILURE");
        }
    }
}

}  // namespace

bool CLearningStateNames::ReplaceUnknownStates(const wynrpc::Message& notification, wynrpc::Message& out,
                                               std::vector<std::string>& unknown) {
    if (!notification.has_group(IL_GROUP) || !HasUnknown(notification.get_group(IL_GROUP))) return false;
    const wynrpc::Rv_struct& body = notification.get_group(IL_GROUP);
    out = notification;
    out.clear(IL_GROUP);
    for (int i = 0; i < body.get_member_count(); ++i) {
        const std::string_view member = body.get_member_name(i);
        const wynrpc::Rv_value& value = body.get_member_value(i);
        const Rv_array* list = IsStateList(member) ? TextList(value) : nullptr;
        if (list) {
            Rv_array known;
            AddKnownStates(*list, known, unknown);
            out.add_member(IL_GROUP, member, &known);
        } else {
            out.add_member(IL_GROUP, member, &value);
        }
    }
    return true;
}

}  // namespace zel::arp
