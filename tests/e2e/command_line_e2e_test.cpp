// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' command-line arguments, run for real: --help, --version and a
// wrong argument never touch the terminal or any file, --init copies the
// shipped data files a folder lacks and never replaces one.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs program in folder with stdin from /dev/null and in a session of its
// own, so it has no controlling terminal to reach. data, when set, becomes
// ZT_KORI_DATA; else the variable is removed.
Outcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const fs::path& folder, const fs::path& outputs,
                   std::optional<std::string> data = std::nullopt) {
  fs::path outPath = outputs / "stdout", errPath = outputs / "stderr";
  pid_t child = ::fork();
  if (child == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setsid();
    if (data) {
      ::setenv("ZT_KORI_DATA", data->c_str(), 1);
    } else {
      ::unsetenv("ZT_KORI_DATA");
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Outcome run;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFile(outPath);
  run.err = readFile(errPath);
  return run;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zt-kori-command-line-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    folder = root / "contest";
    outputs = root / "outputs";
    fs::create_directory(folder);
    fs::create_directory(outputs);
  }
  void TearDown() override { fs::remove_all(root); }

  Outcome run(const std::string& program, const std::vector<std::string>& arguments,
              std::optional<std::string> data = std::nullopt) {
    return runProgram(program, arguments, folder, outputs, std::move(data));
  }

  const fs::path sourceData = fs::path(ZT_SOURCE_DIR) / "data";
  fs::path root, folder, outputs;
};

TEST_F(CommandLine, InformationAndWrongArgumentsTouchNothing) {
  const std::string kori = ZT_KORI_BINARY, exporter = ZT_KORI_EXPORT_BINARY;
  const std::string version = ZT_KORI_VERSION;
  struct Case {
    const std::string& program;
    std::vector<std::string> arguments;
    int code;
    std::string outStart;  // "" for no output at all
    std::string errHas;    // "" for no output at all
  } cases[] = {
      {kori, {"--help"}, 0, "Usage: zt-kori [--init | --help | --version]\n", ""},
      {kori, {"--version"}, 0, "zt-kori " + version + "\nLicense GPL-3.0-or-later", ""},
      // "--" ends the options: alone it starts the contest screen, which
      // refuses a standard input that is no terminal.
      {kori, {"--"}, 1, "", "must be a terminal"},
      {kori, {"--version", "--"}, 0, "zt-kori " + version + "\n", ""},
      {kori, {"--", "--version"}, 2, "", "no argument after --: --version"},
      {kori, {"--bogus"}, 2, "", "unknown argument --bogus"},
      {kori, {"-h"}, 2, "", "unknown argument -h"},
      {kori, {""}, 2, "", "Usage: zt-kori"},
      {kori, {"CALL.log"}, 2, "", "unknown argument CALL.log"},
      {kori, {"--help", "--version"}, 2, "", "Usage: zt-kori"},
      {kori, {"--init", "--bogus"}, 2, "", "Usage: zt-kori"},
      {exporter, {"--help"}, 0, "Usage: zt-kori-export", ""},
      {exporter, {"--version"}, 0, "zt-kori-export " + version + "\n", ""},
      {exporter, {"--bogus"}, 2, "", "Usage: zt-kori-export"},
      {exporter, {}, 2, "", "no log file given"},
  };
  for (const Case& c : cases) {
    std::string shown = c.program.substr(c.program.rfind('/') + 1);
    for (const std::string& argument : c.arguments) shown += " '" + argument + "'";
    SCOPED_TRACE(shown);
    Outcome result = run(c.program, c.arguments);
    EXPECT_EQ(result.code, c.code);
    if (c.outStart.empty()) {
      EXPECT_EQ(result.out, "");
    } else {
      EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
    }
    if (c.errHas.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(c.errHas), std::string::npos) << result.err;
    }
    // A wrong argument shows the whole usage, as --help does.
    if (c.code == 2 && c.program == kori) {
      EXPECT_NE(result.err.find("--init"), std::string::npos);
    }
    EXPECT_TRUE(namesIn(folder).empty()) << "files appeared in the working folder";
  }
}

TEST_F(CommandLine, InitCopiesTheShippedFilesIntoAFreshFolder) {
  Outcome result = run(ZT_KORI_BINARY, {"--init"}, sourceData.string());
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::vector<std::string> shipped = namesIn(sourceData);
  ASSERT_FALSE(shipped.empty());
  EXPECT_EQ(namesIn(folder), shipped);
  for (const std::string& name : shipped) {
    EXPECT_EQ(readFile(folder / name), readFile(sourceData / name)) << name;
    EXPECT_NE(result.out.find("copied " + name), std::string::npos) << result.out;
  }
}

TEST_F(CommandLine, InitNeverReplacesWhatTheFolderHas) {
  fs::path outside = root / "outside.lst";
  writeFile(outside, "not the program's\n");
  struct Case {
    const char* name;
    void (*plant)(const fs::path& folder, const fs::path& outside);
    const char* planted;  // the name that must keep its bytes
    const char* kept;     // the shipped name that is not copied
    const char* named;    // what the output names as kept: the file that is there
  } cases[] = {
      {"own file",
       [](const fs::path& f, const fs::path&) { writeFile(f / "Texts.lst", "mine\r\n"); },
       "Texts.lst", "Texts.lst", "Texts.lst (the working folder has one)"},
      {"other case",
       [](const fs::path& f, const fs::path&) { writeFile(f / "texts.LST", "mine\r\n"); },
       "texts.LST", "Texts.lst",
       "texts.LST (the working folder's, in place of the shipped "
       "Texts.lst)"},
      {"link to a file",
       [](const fs::path& f, const fs::path& o) { fs::create_symlink(o, f / "DXCC.lst"); },
       "DXCC.lst", "DXCC.lst", "DXCC.lst"},
      {"dangling link",
       [](const fs::path& f, const fs::path& o) {
         fs::create_symlink(o.string() + ".none", f / "DXCC.lst");
       },
       "", "DXCC.lst", "DXCC.lst"},
      {"empty file", [](const fs::path& f, const fs::path&) { writeFile(f / "DXCC.lst", ""); },
       "DXCC.lst", "DXCC.lst", "DXCC.lst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directory(folder);
    c.plant(folder, outside);
    std::string before = *c.planted ? readFile(folder / c.planted) : "";
    std::vector<std::string> namesBefore = namesIn(folder);

    Outcome result = run(ZT_KORI_BINARY, {"--init"}, (fs::path(ZT_SOURCE_DIR) / "data").string());
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find(std::string("kept ") + c.named), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(std::string("copied ") + c.kept), std::string::npos) << result.out;
    if (*c.planted) {
      EXPECT_EQ(readFile(folder / c.planted), before);
    }
    EXPECT_EQ(readFile(outside), "not the program's\n");
    EXPECT_FALSE(fs::exists(outside.string() + ".none"));
    // Every other shipped file came in, no second name beside the planted one.
    EXPECT_EQ(namesIn(folder).size(), namesIn(sourceData).size());
  }
  // A second --init finds everything there and copies nothing.
  Outcome again = run(ZT_KORI_BINARY, {"--init"}, sourceData.string());
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out.find("copied"), std::string::npos) << again.out;
}

TEST_F(CommandLine, InitWithoutDataFailsAndWritesNothing) {
  Outcome result = run(ZT_KORI_BINARY, {"--init"}, (root / "no-such-folder").string());
  EXPECT_EQ(result.code, 1);
  EXPECT_NE(result.err.find("ZT_KORI_DATA"), std::string::npos) << result.err;
  EXPECT_TRUE(namesIn(folder).empty());
}

TEST_F(CommandLine, InitTakesTheDataFolderItIsGiven) {
  fs::path data = root / "data";
  fs::create_directory(data);
  writeFile(data / "MASTER.SCP", "QQ3ABC\n");
  fs::create_directory(data / "not-a-file");
  Outcome result = run(ZT_KORI_BINARY, {"--init"}, data.string());
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"MASTER.SCP"});
  EXPECT_EQ(readFile(folder / "MASTER.SCP"), "QQ3ABC\n");
}

}  // namespace
