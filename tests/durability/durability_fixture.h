// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own code on the fake file system, so that a test can cut the
// power at every step of writing a file and look at what survived.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "log/log_fixture.h"
#include "platform/fake/fake_file_system.h"
#include "platform/file_system.h"

namespace kori::testing {

class DurabilityTest : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    platform::installFileSystem(&files);
    freshFiles();
  }
  void TearDown() override {
    platform::installFileSystem(nullptr);
    LogTest::TearDown();
  }

  // A fresh fake holding nothing but the entity list.
  void freshFiles() {
    files = platform::FakeFileSystem();
    files.addFile("DXCC.lst", kEntityList);
  }

  // The callsign column of each QSO line in a log's text, or a failure for a
  // text that ends inside a line.
  static std::vector<std::string> callsIn(const std::optional<std::string>& log) {
    std::vector<std::string> calls;
    if (!log) return calls;
    if (!log->empty() && !log->ends_with("\r\n")) {
      ADD_FAILURE() << "a torn last line: " << *log;
    }
    std::size_t start = 0;
    for (std::size_t end; (end = log->find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string line = log->substr(start, end - start);
      if (line.size() == 74 && line.substr(41, 7) == "   599 ") {
        std::string call = line.substr(29, 12);
        calls.push_back(call.substr(0, call.find(' ')));
      }
    }
    return calls;
  }

  platform::FakeFileSystem files;
};

}  // namespace kori::testing
