// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a broken invariant aborts with its text, and
// targets that run program code get the fake platform, fresh globals and a
// private working folder for the files they write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_platform.h"

namespace kori::fuzz {

// Prints what broke and aborts, so libFuzzer keeps the input as a crash.
[[noreturn]] void fail(const char* condition, const char* file, int line);

// A macro only to quote the condition in the report.
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::kori::fuzz::fail(#condition, __FILE__, __LINE__))

// The input as text, byte for byte.
inline std::string_view inputText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The lines of a text file as every reader must see them: UTF-8 byte-order
// marks at the start go, CR LF, LF and a lone CR each end a line, a last
// line without an end counts.
std::vector<std::string_view> readerLines(std::string_view text);

// Prepares one run of program code: enters this process's own working folder
// (made under $TMPDIR or /tmp on the first call, removed at exit) and empties
// it, resets every global table, and installs a fresh fake platform. Files are
// then read whole or in short pieces, as the input's size decides.
platform::FakePlatform& startProgramRun(std::size_t inputSize);

// Files of the working folder.
void writeFile(const std::string& name, std::string_view content);
std::string readFile(const std::string& name);
bool fileExists(const std::string& name);
// The shipped data folder of the repository.
std::string dataPath(const std::string& name);

// Splits text at every CR LF; the part after the last CR LF is returned as
// the last element (empty when the text ends with CR LF).
std::vector<std::string> splitCrLf(std::string_view text);

}  // namespace kori::fuzz
