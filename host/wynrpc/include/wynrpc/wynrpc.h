// The whole of wynrpc: the value model, Message, the enumeration conversions and the wire codec.
#pragma once

#include <wynrpc/Message.h>
#include <wynrpc/RVV.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_binary.h>
#include <wynrpc/Rv_date.h>
#include <wynrpc/Rv_enum.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_file.h>
#include <wynrpc/Rv_header.h>
#include <wynrpc/Rv_message.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_printer.h>
#include <wynrpc/Rv_scalar.h>
#include <wynrpc/Rv_struct.h>
#include <wynrpc/Rv_value.h>
#include <wynrpc/Rv_visitor.h>
#include <wynrpc/Rv_wire_writer.h>
#include <wynrpc/WireCodec.h>
#include <wynrpc/WireStream.h>
