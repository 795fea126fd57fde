// SPDX-License-Identifier: GPL-3.0-or-later
// Resolving the host of a keying daemon (cwdaemon, rigctld) once, when the
// operator opens the port: never while the dialog is browsed.
#pragma once

#include <sys/socket.h>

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

// The addresses of a numeric or named host at the port, for the socket type
// (SOCK_DGRAM, SOCK_STREAM).
ResolvedDaemon resolveDaemon(const std::string& host, int port, int socketType);

// "127.0.0.1:4532", "[::1]:4532": how hamlib's network model takes an address.
std::string numericHostPort(const DaemonAddress& address);

}  // namespace kori::platform
