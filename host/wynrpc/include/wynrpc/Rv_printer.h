// A message or a value as indented text, one value per line, for logs, test expectations and failure
// output. Messages print their name, type and header, the fault when there is one, then each group:
//
//   message "learning_1.StartLearning" type 0 seq 0
//   group 1
//     bllAsyncNotifierId: uint32 3
//     ifList: array (1)
//       [0]: prenamed struct (2)
//         ifHandle: uint32 17
//
// Texts are quoted with C escapes; binaries and file contents print their size and their bytes in hex.
#pragma once

#include <string>

#include <wynrpc/Message.h>
#include <wynrpc/Rv_value.h>

namespace wynrpc {

std::string ToText(const Message& message);
std::string ToText(const Rv_value& value);

}  // namespace wynrpc
