#include "platform/linux/ports_list.h"

#include <cctype>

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

PortTarget parseTarget(std::string_view word) {
  if (equalsIgnoringCase(word, "none")) return {TargetKind::None, {}, {}};
  if (word.size() >= kTracePrefix.size() &&
      equalsIgnoringCase(word.substr(0, kTracePrefix.size()), kTracePrefix)) {
    std::string_view name = word.substr(kTracePrefix.size());
    if (!isPlainFileName(name) || hasControlCharacter(name)) {
      return {TargetKind::Unusable, {}, "trace needs a plain file name"};
    }
    return {TargetKind::Trace, std::string(name), {}};
  }
  if (word.front() != '/' || hasControlCharacter(word)) {
    return {TargetKind::Unusable, {}, "a device path starts with /"};
  }
  return {TargetKind::Device, std::string(word), {}};
}

}  // namespace

PortType portTypeOf(int choice) { return kPorts[choice - 1].type; }
const char* portNameOf(int choice) { return kPorts[choice - 1].name; }

PortMapping defaultPortMapping() {
  PortMapping mapping;
  for (int i = 0; i < kPortChoices; ++i) {
    mapping.targets[i] = {TargetKind::Device, kPorts[i].defaultDevice, {}};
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
    PortTarget target = words.size() == 2
                            ? parseTarget(words[1])
                            : PortTarget{TargetKind::Unusable, {}, "one target after the port"};
    if (target.kind == TargetKind::Unusable) {
      target.path = words.size() >= 2 ? std::string(words[1]) : std::string();
      target.problem = "Ports.lst line " + std::to_string(lineNumber) + ": " + target.problem;
    }
    mapping.targets[choice - 1] = std::move(target);
  }
  return mapping;
}

std::string targetText(const PortTarget& target) {
  switch (target.kind) {
    case TargetKind::Device:
      return target.path;
    case TargetKind::Trace:
      return std::string(kTracePrefix) + target.path;
    case TargetKind::Unusable:
      return target.path.empty() ? "?" : target.path;
    case TargetKind::None:
      break;
  }
  return "none";
}

bool isOwnFileName(std::string_view path) {
  std::string name(path.substr(path.rfind('/') + 1));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto endsWith = [&name](std::string_view tail) {
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  for (std::string_view fixed : {"dxcc.lst", "texts.lst", "zt_kori.ini", "ports.lst", "master.scp",
                                 "station.lst", "zt_kori.lock"}) {
    if (name == fixed) return true;
  }
  for (std::string_view tail : {".log", ".bak", ".tmp", ".cbr", ".adi"}) {
    if (endsWith(tail)) return true;
  }
  // A dated backup: ".bak-" followed by the date and time in digits.
  std::size_t dated = name.rfind(".bak-");
  if (dated == std::string::npos) return false;
  std::string_view stamp = std::string_view(name).substr(dated + 5);
  return !stamp.empty() && stamp.find_first_not_of("0123456789-") == std::string_view::npos;
}

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace kori::platform
