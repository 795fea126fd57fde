// SPDX-License-Identifier: GPL-3.0-or-later
// Ports.lst, parsed as text and loaded from a file: every target must be one
// the key line can use safely or one marked unusable with its reason. Parsing
// only: no device is looked at or opened.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/linux/key_lines/key_line_ports.h"
#include "platform/linux/key_lines/ports_list.h"

namespace kori::fuzz {
namespace {

using platform::PortMapping;
using platform::PortTarget;
using platform::TargetKind;

bool hasControlCharacter(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  return false;
}

bool hasBlank(std::string_view text) {
  return text.find_first_of(" \t\r\v\f") != std::string_view::npos;
}

void checkTarget(const PortTarget& target) {
  switch (target.kind) {
    case TargetKind::Device:
      FUZZ_CHECK(!target.path.empty() && target.path.front() == '/');
      FUZZ_CHECK(!hasControlCharacter(target.path));
      FUZZ_CHECK(target.problem.empty());
      FUZZ_CHECK(platform::targetText(target) == target.path);
      break;
    case TargetKind::Trace:
      // A trace file stays in the working folder.
      FUZZ_CHECK(platform::isPlainFileName(target.path));
      FUZZ_CHECK(target.path.find('/') == std::string::npos);
      FUZZ_CHECK(!hasControlCharacter(target.path));
      FUZZ_CHECK(platform::targetText(target) == "trace:" + target.path);
      break;
    case TargetKind::None:
      FUZZ_CHECK(target.path.empty());
      FUZZ_CHECK(platform::targetText(target) == "none");
      break;
    case TargetKind::Winkeyer:
      FUZZ_CHECK(!target.path.empty() && target.path.front() == '/');
      FUZZ_CHECK(!hasControlCharacter(target.path));
      FUZZ_CHECK(platform::targetText(target) == "winkeyer:" + target.path);
      break;
    case TargetKind::Cwdaemon:
    case TargetKind::Rigctld:
      // A host is a name or an address, never something a resolver or a
      // socket call would take apart.
      FUZZ_CHECK(!target.host.empty() && !hasControlCharacter(target.host));
      FUZZ_CHECK(!hasBlank(target.host) && target.host.find_first_of("[]/") == std::string::npos);
      FUZZ_CHECK(target.port >= 1 && target.port <= 65535);
      FUZZ_CHECK(target.path.empty());
      break;
    case TargetKind::Hamlib:
      FUZZ_CHECK(target.model >= 1);
      FUZZ_CHECK(target.path.empty() == (target.baud == 0));
      FUZZ_CHECK(target.path.empty() || target.path.front() == '/');
      FUZZ_CHECK(!hasControlCharacter(target.path));
      break;
    case TargetKind::Unusable:
      FUZZ_CHECK(target.problem.rfind("Ports.lst line ", 0) == 0);
      FUZZ_CHECK(!platform::targetText(target).empty());
      break;
    default:
      FUZZ_CHECK(!"a target of no known kind");
  }
  FUZZ_CHECK(!hasBlank(target.path));
  if (platform::isTextKeyer(target.kind)) {
    // What a notice writes is a target that reads back the same.
    PortTarget again = platform::parsePortsList("COM1 " + platform::targetText(target)).targets[0];
    FUZZ_CHECK(platform::targetText(again) == platform::targetText(target));
  } else {
    FUZZ_CHECK(!target.rtsHandledByHamlib && !target.dtrHandledByHamlib);
  }
}

void checkMapping(const PortMapping& mapping, std::size_t lineCount) {
  for (const PortTarget& target : mapping.targets) checkTarget(target);
  FUZZ_CHECK(mapping.notes.size() <= lineCount);
  for (const std::string& note : mapping.notes) {
    FUZZ_CHECK(note.rfind("Ports.lst line ", 0) == 0);
    FUZZ_CHECK(note.size() >= 8 && note.substr(note.size() - 8) == " ignored");
  }
}

bool sameTarget(const PortTarget& a, const PortTarget& b) {
  return a.kind == b.kind && a.path == b.path && a.problem == b.problem && a.host == b.host &&
         a.port == b.port && a.model == b.model && a.baud == b.baud &&
         a.rtsHandledByHamlib == b.rtsHandledByHamlib &&
         a.dtrHandledByHamlib == b.dtrHandledByHamlib;
}

bool sameMapping(const PortMapping& a, const PortMapping& b) {
  for (int i = 0; i < platform::kPortChoices; ++i)
    if (!sameTarget(a.targets[i], b.targets[i])) return false;
  return a.notes == b.notes;
}

}  // namespace
}  // namespace kori::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kori;
  using namespace kori::fuzz;
  std::string_view input = inputText(data, size);
  std::size_t lineCount = 1;
  for (char c : input) lineCount += c == '\n';

  PortMapping parsed = platform::parsePortsList(input);
  checkMapping(parsed, lineCount);

  // The last line for a port wins, whatever came before it.
  std::string amended = std::string(input) + "\nLPT2 none";
  PortMapping last = platform::parsePortsList(amended);
  checkMapping(last, lineCount + 1);
  FUZZ_CHECK(last.targets[5].kind == TargetKind::None);
  for (int i = 0; i < platform::kPortChoices - 1; ++i)
    FUZZ_CHECK(sameTarget(last.targets[i], parsed.targets[i]));

  // From a file: the lines as a reader sees them, a byte-order mark gone.
  startProgramRun(size);
  writeFile("Ports.lst", input);
  platform::KeyLinePorts ports;
  ports.loadMapping("Ports.lst");
  std::string asRead;
  for (std::string_view line : readerLines(input)) asRead.append(line).append("\n");
  FUZZ_CHECK(sameMapping(ports.mapping(), platform::parsePortsList(asRead)));
  return 0;
}
