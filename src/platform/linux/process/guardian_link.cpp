// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/guardian_link.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace kori::platform::guardian {

namespace {

constexpr int kDropAnswerMs = 250;

int link = -1;
std::uint32_t lastNumber = 0;
bool holding = false;
// A rig opened on its own thread may arm while the main thread disarms.
std::mutex turn;

bool sendMessage(const Message& message, int fd) {
  iovec part{const_cast<Message*>(&message), sizeof message};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* rights = CMSG_FIRSTHDR(&header);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
  }
  ssize_t sent;
  do {
    sent = ::sendmsg(link, &header, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(sizeof message);
}

// Reads answers until the drop's own; a late answer to an earlier drop that
// timed out is skipped.
void awaitDropped(std::uint32_t number) {
  for (;;) {
    pollfd answer{link, POLLIN, 0};
    int ready = ::poll(&answer, 1, kDropAnswerMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    Message message;
    ssize_t length = ::recv(link, &message, sizeof message, MSG_DONTWAIT);
    if (length < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (length != static_cast<ssize_t>(sizeof message)) return;  // the guardian is gone
    if (message.action == Message::Dropped && message.number == number) return;
  }
}

}  // namespace

void connect(int socket) { link = socket; }

std::uint32_t handOver(int fd) {
  std::lock_guard<std::mutex> lock(turn);
  if (link < 0) return 0;
  Message message{++lastNumber, Message::Take};
  holding = sendMessage(message, fd);
  return holding ? message.number : 0;
}

void takeBack() {
  std::lock_guard<std::mutex> lock(turn);
  if (link < 0 || !holding) return;
  holding = false;
  Message message{++lastNumber, Message::Drop};
  if (sendMessage(message, -1)) awaitDropped(message.number);
}

}  // namespace kori::platform::guardian
