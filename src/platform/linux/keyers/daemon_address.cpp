// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/keyers/daemon_address.h"

#include <netdb.h>

#include <cstring>

namespace kori::platform {

ResolvedDaemon resolveDaemon(const std::string& host, int port, int socketType) {
  ResolvedDaemon resolved;
  if (host.empty()) {
    resolved.problem = "no host";
    return resolved;
  }
  if (port < 1 || port > 65535) {
    resolved.problem = "port out of range";
    return resolved;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = socketType;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (error != 0) {
    resolved.problem = error == EAI_NONAME || error == EAI_NODATA
                           ? "host " + host + " does not resolve"
                           : "host " + host + ": " + ::gai_strerror(error);
    return resolved;
  }
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    DaemonAddress address;
    std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    address.family = entry->ai_family;
    resolved.addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  if (resolved.addresses.empty()) resolved.problem = "host " + host + " has no usable address";
  return resolved;
}

std::string numericHostPort(const DaemonAddress& address) {
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address.address), address.length, host,
                    sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return {};
  if (address.family == AF_INET6) return std::string("[") + host + "]:" + service;
  return std::string(host) + ":" + service;
}

}  // namespace kori::platform
