// SPDX-License-Identifier: GPL-3.0-or-later
// Resolving the host of a keying daemon (cwdaemon, rigctld) once, when the
// operator opens the port: never while the dialog is browsed. A name is
// looked up on a thread of its own and waited for a second at most: a name
// server that does not answer would hold the program for ten.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

namespace kori::platform {

struct DaemonAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_UNSPEC;
};

struct ResolvedDaemon {
  std::vector<DaemonAddress> addresses;  // in the resolver's order
  std::string problem;                   // empty when there is at least one address
};

inline constexpr std::chrono::milliseconds kLookupLimit{1000};

// Whether the host is a name to look up rather than a numeric address.
bool needsLookup(const std::string& host);

// The addresses of a numeric or named host at the port, for the socket type
// (SOCK_DGRAM, SOCK_STREAM); a name not resolved within the limit has none.
ResolvedDaemon resolveDaemon(const std::string& host, int port, int socketType,
                             std::chrono::milliseconds limit = kLookupLimit);

// "127.0.0.1:4532", "[::1]:4532": how hamlib's network model takes an address.
std::string numericHostPort(const DaemonAddress& address);

}  // namespace kori::platform
