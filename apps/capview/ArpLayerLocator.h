// Finding the ARP layer of an Ethernet II frame, behind any number of VLAN tags.
#pragma once

#include <cstddef>
#include <optional>

// The offset of the EtherType field that announces ARP or RARP, or none when the frame carries neither.
std::optional<std::size_t> FindArpTypeField(const unsigned char* frame, std::size_t length);
