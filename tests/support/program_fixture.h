// SPDX-License-Identifier: GPL-3.0-or-later
// A fixture that runs real program code on the fake platform in a fresh
// working folder of its own, with every global table reset.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_platform.h"

namespace kori::testing {

// Assigns fresh values to ContestState and every subsystem's tables.
void resetAllState();

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file into the working folder.
  void writeFile(const std::string& name, const std::string& content);
  std::string readFile(const std::string& name) const;
  // The shipped data folder of the repository.
  static std::string dataPath(const std::string& name);

  platform::FakePlatform fake;
  std::string workDir;

 private:
  std::string previousDir_;
};

}  // namespace kori::testing
