// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/keyers/daemon_address.h"

#include <netdb.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace kori::platform {

namespace {

ResolvedDaemon lookUp(const std::string& host, const std::string& service, addrinfo hints) {
  ResolvedDaemon resolved;
  addrinfo* found = nullptr;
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

// The lookup's thread and its waiter share this; whichever ends last frees
// it, so a lookup given up on finishes on its own.
struct PendingLookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  ResolvedDaemon resolved;
};

ResolvedDaemon lookUpWithin(const std::string& host, const std::string& service, addrinfo hints,
                            std::chrono::milliseconds limit) {
  auto pending = std::make_shared<PendingLookup>();
  std::thread([pending, host, service, hints] {
    ResolvedDaemon resolved = lookUp(host, service, hints);
    std::lock_guard<std::mutex> lock(pending->mutex);
    pending->resolved = std::move(resolved);
    pending->finished = true;
    pending->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(pending->mutex);
  if (pending->done.wait_for(lock, limit, [&pending] { return pending->finished; }))
    return std::move(pending->resolved);
  ResolvedDaemon late;
  long ms = static_cast<long>(limit.count());
  std::string waited =
      ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  late.problem = "host " + host + ": no answer from the name server within " + waited;
  return late;
}

addrinfo hintsFor(int socketType, int flags) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = socketType;
  hints.ai_flags = AI_NUMERICSERV | flags;
  return hints;
}

}  // namespace

bool needsLookup(const std::string& host) {
  addrinfo* found = nullptr;
  addrinfo hints = hintsFor(0, AI_NUMERICHOST);
  int error = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (error == 0) ::freeaddrinfo(found);
  return !host.empty() && error != 0;
}

ResolvedDaemon resolveDaemon(const std::string& host, int port, int socketType,
                             std::chrono::milliseconds limit) {
  ResolvedDaemon resolved;
  if (host.empty()) {
    resolved.problem = "no host";
    return resolved;
  }
  if (port < 1 || port > 65535) {
    resolved.problem = "port out of range";
    return resolved;
  }
  std::string service = std::to_string(port);
  if (!needsLookup(host)) return lookUp(host, service, hintsFor(socketType, AI_NUMERICHOST));
  return lookUpWithin(host, service, hintsFor(socketType, 0), limit);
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
