// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/ports_list.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <optional>
#include <utility>

namespace kori::platform {

namespace {

struct PortInfo {
  const char* name;
  PortType type;
  const char* defaultDevice;
};

constexpr PortInfo kPorts[kPortChoices] = {
    {"COM1", PortType::Serial, "/dev/ttyS0"},      {"COM2", PortType::Serial, "/dev/ttyS1"},
    {"COM3", PortType::Serial, "/dev/ttyS2"},      {"COM4", PortType::Serial, "/dev/ttyS3"},
    {"LPT1", PortType::Parallel, "/dev/parport0"}, {"LPT2", PortType::Parallel, "/dev/parport1"},
};

constexpr std::string_view kTracePrefix = "trace:";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// 0 when the word names no port.
int choiceNamed(std::string_view word) {
  for (int i = 0; i < kPortChoices; ++i) {
    if (equalsIgnoringCase(word, kPorts[i].name)) return i + 1;
  }
  return 0;
}

bool hasControlCharacter(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  }
  return false;
}

PortTarget targetOf(TargetKind kind, std::string path = {}) {
  PortTarget target;
  target.kind = kind;
  target.path = std::move(path);
  return target;
}

PortTarget unusable(std::string problem) {
  PortTarget target = targetOf(TargetKind::Unusable);
  target.problem = std::move(problem);
  return target;
}

// The rest of the word after a prefix of any case, or nothing when the word
// does not start with it.
std::optional<std::string_view> afterPrefix(std::string_view word, std::string_view prefix) {
  if (word.size() < prefix.size() || !equalsIgnoringCase(word.substr(0, prefix.size()), prefix))
    return std::nullopt;
  return word.substr(prefix.size());
}

// A decimal number from 1 to most, nothing else.
std::optional<int> numberOf(std::string_view text, int most) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > most) return std::nullopt;
  return value;
}

// A host name by its syntax alone: labels of letters, digits and '-', not
// starting or ending with '-', joined by dots (a numeric IPv4 address is one).
bool isHostName(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = name.find('.', start);
    std::string_view label = name.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool isIpv6Address(std::string_view text) {
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return false;
  in6_addr address{};
  return ::inet_pton(AF_INET6, std::string(text).c_str(), &address) == 1;
}

// HOST[:PORT] with an IPv6 HOST in brackets.
PortTarget parseHostTarget(TargetKind kind, std::string_view rest, int defaultPort) {
  std::string_view host = rest;
  std::string_view port;
  bool hasPort = false;
  if (!rest.empty() && rest.front() == '[') {
    std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return unusable("an IPv6 address ends with ]");
    host = rest.substr(1, close - 1);
    std::string_view after = rest.substr(close + 1);
    if (!after.empty() && after.front() != ':') return unusable("a ':' and the port after ]");
    if (!isIpv6Address(host)) return unusable("not an IPv6 address in the brackets");
    hasPort = !after.empty();
    port = hasPort ? after.substr(1) : after;
  } else {
    std::size_t colon = rest.find(':');
    if (colon != std::string_view::npos && rest.find(':', colon + 1) != std::string_view::npos)
      return unusable("an IPv6 address goes in brackets");
    hasPort = colon != std::string_view::npos;
    host = rest.substr(0, colon);
    port = hasPort ? rest.substr(colon + 1) : std::string_view{};
    if (!isHostName(host)) return unusable("not a host name or address");
  }
  std::optional<int> number = hasPort ? numberOf(port, 65535) : defaultPort;
  if (!number) return unusable("the port is a number from 1 to 65535");
  PortTarget target = targetOf(kind);
  target.host = std::string(host);
  target.port = *number;
  return target;
}

bool isSerialDevice(std::string_view device) { return !device.empty() && device.front() == '/'; }

// MODEL alone, or MODEL:DEVICE:BAUD with DEVICE running to the last ':'.
PortTarget parseHamlibTarget(std::string_view rest) {
  std::size_t first = rest.find(':');
  std::optional<int> model = numberOf(rest.substr(0, first), 999999);
  if (!model) return unusable("a hamlib model is a number");
  PortTarget target = targetOf(TargetKind::Hamlib);
  target.model = *model;
  if (first == std::string_view::npos) return target;
  std::size_t last = rest.rfind(':');
  if (last == first) return unusable("the device and its baud after the model");
  std::string_view device = rest.substr(first + 1, last - first - 1);
  if (!isSerialDevice(device)) return unusable("a device path starts with /");
  std::optional<int> baud = numberOf(rest.substr(last + 1), 4000000);
  if (!baud) return unusable("the baud after the device is a number");
  target.path = std::string(device);
  target.baud = *baud;
  return target;
}

PortTarget parseTargetWord(std::string_view word) {
  if (equalsIgnoringCase(word, "none")) return targetOf(TargetKind::None);
  if (auto name = afterPrefix(word, kTracePrefix)) {
    if (!isPlainFileName(*name) || hasControlCharacter(*name))
      return unusable("trace needs a plain file name");
    return targetOf(TargetKind::Trace, std::string(*name));
  }
  if (word.front() != '/' && hasControlCharacter(word))
    return unusable("a control character in the target");
  if (auto device = afterPrefix(word, "winkeyer:")) {
    if (!isSerialDevice(*device)) return unusable("a device path starts with /");
    return targetOf(TargetKind::Winkeyer, std::string(*device));
  }
  if (auto rest = afterPrefix(word, "cwdaemon:"))
    return parseHostTarget(TargetKind::Cwdaemon, *rest, kCwdaemonPort);
  if (auto rest = afterPrefix(word, "rigctld:"))
    return parseHostTarget(TargetKind::Rigctld, *rest, kRigctldPort);
  if (auto rest = afterPrefix(word, "hamlib:")) return parseHamlibTarget(*rest);
  if (word.front() != '/' || hasControlCharacter(word))
    return unusable("a device path starts with /");
  return targetOf(TargetKind::Device, std::string(word));
}

// The words after the port: the target, and after a hamlib target the lines
// hamlib may drive.
PortTarget parseTarget(const std::vector<std::string_view>& words) {
  if (words.size() < 2) return unusable("one target after the port");
  PortTarget target = parseTargetWord(words[1]);
  if (target.kind == TargetKind::Unusable) return target;
  for (std::size_t i = 2; i < words.size(); ++i) {
    if (target.kind != TargetKind::Hamlib) return unusable("one target after the port");
    if (equalsIgnoringCase(words[i], "rts=hamlib")) {
      target.rtsHandledByHamlib = true;
    } else if (equalsIgnoringCase(words[i], "dtr=hamlib")) {
      target.dtrHandledByHamlib = true;
    } else {
      return unusable("after a hamlib target only rts=hamlib and dtr=hamlib");
    }
  }
  return target;
}

// An IPv6 address goes back into its brackets.
std::string hostText(const PortTarget& target) {
  return target.host.find(':') == std::string::npos ? target.host : "[" + target.host + "]";
}

}  // namespace

PortType portTypeOf(int choice) { return kPorts[choice - 1].type; }
const char* portNameOf(int choice) { return kPorts[choice - 1].name; }

PortMapping defaultPortMapping() {
  PortMapping mapping;
  for (int i = 0; i < kPortChoices; ++i) {
    mapping.targets[i] = targetOf(TargetKind::Device, kPorts[i].defaultDevice);
  }
  return mapping;
}

PortMapping parsePortsList(std::string_view text) {
  PortMapping mapping = defaultPortMapping();
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;

    std::vector<std::string_view> words = splitWords(line);
    if (words.empty() || words[0].front() == '#') continue;
    int choice = choiceNamed(words[0]);
    if (choice == 0) {
      mapping.notes.push_back("Ports.lst line " + std::to_string(lineNumber) + " ignored");
      continue;
    }
    PortTarget target = parseTarget(words);
    if (target.kind == TargetKind::Unusable) {
      target.path = words.size() >= 2 ? std::string(words[1]) : std::string();
      target.problem = "Ports.lst line " + std::to_string(lineNumber) + ": " + target.problem;
    }
    mapping.targets[choice - 1] = std::move(target);
  }
  return mapping;
}

bool isTextKeyer(TargetKind kind) {
  return kind == TargetKind::Winkeyer || kind == TargetKind::Cwdaemon ||
         kind == TargetKind::Rigctld || kind == TargetKind::Hamlib;
}

PortTarget unusableTarget(std::string written, std::string problem) {
  PortTarget target = unusable(std::move(problem));
  target.path = std::move(written);
  return target;
}

std::string targetText(const PortTarget& target) {
  switch (target.kind) {
    case TargetKind::Device:
      return target.path;
    case TargetKind::Trace:
      return std::string(kTracePrefix) + target.path;
    case TargetKind::Winkeyer:
      return "winkeyer:" + target.path;
    case TargetKind::Cwdaemon:
      return "cwdaemon:" + hostText(target) + ":" + std::to_string(target.port);
    case TargetKind::Rigctld:
      return "rigctld:" + hostText(target) + ":" + std::to_string(target.port);
    case TargetKind::Hamlib:
      return "hamlib:" + std::to_string(target.model) +
             (target.path.empty() ? "" : ":" + target.path + ":" + std::to_string(target.baud));
    case TargetKind::Unusable:
      return target.path.empty() ? "?" : target.path;
    case TargetKind::None:
      break;
  }
  return "none";
}

std::string keysThroughText(const PortTarget& target) {
  switch (target.kind) {
    case TargetKind::Winkeyer:
      return "Winkeyer on " + target.path;
    case TargetKind::Cwdaemon:
      return "cwdaemon at " + target.host + " port " + std::to_string(target.port);
    case TargetKind::Rigctld:
      return "rigctld at " + target.host + " port " + std::to_string(target.port);
    case TargetKind::Hamlib:
      return "hamlib model " + std::to_string(target.model) +
             (target.path.empty()
                  ? ""
                  : " on " + target.path + " at " + std::to_string(target.baud) + " baud");
    default:
      return targetText(target);
  }
}

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace kori::platform
