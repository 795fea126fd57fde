// SPDX-License-Identifier: GPL-3.0-or-later
// The real program and the files of its folder: the lock survives its file
// being deleted, a log that is there but cannot be loaded stops the start
// with its name and leaves every file as it was, and the syncs that keep a
// commit and a rewrite through a power cut are really made (seen under
// strace).
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSettings = "QQ1ABC\r\n1\r\n60\r\n5030\r\n";
constexpr char kRefusal[] = "another zt-kori is running in ";

// Every name of a folder with what it holds (a file's bytes, a link's text):
// what a stopped start must leave as it was.
std::map<std::string, std::string> folderState(const std::string& folder) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string held = "?";
    if (entry.is_symlink()) {
      held = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file() && entry.file_size() > (1u << 20)) {
      // A large file by its size and time: reading it whole is slow.
      held = std::to_string(entry.file_size()) + " bytes of " +
             std::to_string(entry.last_write_time().time_since_epoch().count());
    } else if (entry.is_regular_file()) {
      std::ifstream input(entry.path(), std::ios::binary);
      held.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    } else if (entry.is_directory()) {
      held = "folder";
    }
    state[entry.path().filename().string()] = held;
  }
  return state;
}

TerminalSession::Options inFolderOf(const TerminalSession& first) {
  TerminalSession::Options options;
  options.workDir = first.workDir();
  options.writePortsList = false;
  return options;
}

TEST(ContestFilesEndToEnd, TheLockOutlivesItsFileAndALinkInItsPlaceIsRefused) {
  TerminalSession first;
  first.start();
  ASSERT_TRUE(first.waitForText("kB of free memory")) << first.screenText();
  // An operator tidying the folder, or a script, while the first one runs.
  std::error_code ignored;
  fs::remove(first.workDir() + "/ZT_KORI.lock", ignored);

  TerminalSession second(inFolderOf(first));
  second.start();
  ExitStatus refused = second.waitExit();
  EXPECT_TRUE(refused.exitedWith(1)) << refused.describe();
  EXPECT_NE(second.output().find(kRefusal + first.workDir()), std::string::npos) << second.output();
  first.sendAlt('x');
  EXPECT_TRUE(first.waitExit().exitedWith(0));

  fs::create_symlink("QQ1ABC.log", first.workDir() + "/ZT_KORI.lock");
  TerminalSession third(inFolderOf(first));
  third.start();
  ExitStatus linked = third.waitExit();
  EXPECT_TRUE(linked.exitedWith(1)) << linked.describe();
  EXPECT_NE(third.output().find("ZT_KORI.lock is a link, not the folder's lock: remove it"),
            std::string::npos)
      << third.output();
  EXPECT_TRUE(fs::is_symlink(first.workDir() + "/ZT_KORI.lock"));
  EXPECT_FALSE(fs::exists(first.workDir() + "/QQ1ABC.log")) << "nothing made through the link";
}

// A folder with settings, texts and the entity list, and the log made by
// prepare; the start stops at the log with `problem` and the exit code.
void expectTheStartStopsAtTheLog(TerminalSession& session, const std::string& problem,
                                 int exitCode) {
  session.writeFile("ZT_KORI.ini", kSettings);
  session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
  session.writeFile("Texts.lst", shippedFile("Texts.lst"));
  const auto before = folderState(session.workDir());
  session.start();
  ASSERT_TRUE(session.waitForText("kB of free memory")) << session.screenText();
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(session.waitForText("OWN CALLSIGN")) << session.screenText();
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(session.waitForText(problem)) << session.screenText();
  EXPECT_TRUE(session.waitForText("Press any key to end.")) << session.screenText();
  EXPECT_EQ(session.screenText().find("not found"), std::string::npos) << session.screenText();
  session.sendText("x");
  ExitStatus status = session.waitExit();
  EXPECT_TRUE(status.exitedWith(exitCode)) << status.describe();
  const std::string& output = session.output();
  std::size_t told = output.find("zt-kori: " + problem);
  ASSERT_NE(told, std::string::npos) << output;
  EXPECT_GT(told, output.rfind("\033[?1049l")) << "told once the screen was reset";
  EXPECT_EQ(folderState(session.workDir()), before) << "nothing renamed, written or left behind";
}

// Root reads any file whatever its mode: the program runs as nobody, in a
// folder open to all, and the log is root's own, mode 0600, as one sudo run
// of the program would leave it.
TEST(ContestFilesEndToEnd, ALogTheUserCannotReadStopsTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the log to another user";
  TerminalSession::Options options;
  options.childMain = [] {
    const gid_t nogroup = 65534;
    if (::setgroups(1, &nogroup) != 0 || ::setgid(nogroup) != 0 || ::setuid(65534) != 0) return 125;
    ::execl(ZT_KORI_BINARY, ZT_KORI_BINARY, static_cast<char*>(nullptr));
    return 127;
  };
  TerminalSession session(options);
  ::chmod(session.workDir().c_str(), 0777);
  session.writeFile("QQ1ABC.log", "<START-OF-HEAD>\r\n");
  ::chmod((session.workDir() + "/QQ1ABC.log").c_str(), 0600);
  ASSERT_NO_FATAL_FAILURE(
      expectTheStartStopsAtTheLog(session, "cannot read QQ1ABC.log: Permission denied", EACCES));
}

TEST(ContestFilesEndToEnd, ALogOverTheReadLimitStopsTheStart) {
  TerminalSession session;
  { std::ofstream(session.workDir() + "/QQ1ABC.log") << "<START-OF-HEAD>\r\n"; }
  fs::resize_file(session.workDir() + "/QQ1ABC.log", (std::uintmax_t{65} << 20) + 1);  // sparse
  ASSERT_NO_FATAL_FAILURE(
      expectTheStartStopsAtTheLog(session, "QQ1ABC.log is too large to be read (65 MiB)", EINVAL));
}

// The system calls of one traced run, thread by thread, in their order.
struct Trace {
  std::vector<std::string> calls;  // the main thread's, "name(arguments) = result"
};

// strace -ff writes one file per thread: the main thread's is the one that
// reads the keys.
Trace mainThreadTrace(const std::string& prefix) {
  Trace trace;
  fs::path folder = fs::path(prefix).parent_path();
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.path().filename().string().starts_with(fs::path(prefix).filename().string()))
      continue;
    std::ifstream input(entry.path());
    std::vector<std::string> calls;
    bool readsKeys = false;
    for (std::string line; std::getline(input, line);) {
      if (line.starts_with("read(0<")) readsKeys = true;
      calls.push_back(line);
    }
    if (readsKeys) trace.calls = calls;
  }
  return trace;
}

bool isTerminalRead(const std::string& call) {
  static const std::regex read(R"(^read\(0<[^>]*>, .*\) += [1-9][0-9]*$)");
  return std::regex_match(call, read);
}

bool isTerminalWrite(const std::string& call) { return call.starts_with("write(1<"); }

// Every commit and every whole-file rewrite makes its syncs, in their order,
// with the real system calls (a power cut between them is the fake's test).
TEST(ContestFilesEndToEnd, CommitsAndRewritesMakeTheirSyncsOnTheRealFileSystem) {
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  char pattern[] = "/tmp/zt-kori-strace-XXXXXX";
  const std::string traceFolder = ::mkdtemp(pattern);
  const std::string prefix = traceFolder + "/trace";
  TerminalSession::Options options;
  // LeakSanitizer cannot run under a tracer.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                                (asan && *asan ? ":" : "") + "detect_leaks=0");
  options.childMain = [prefix] {
    ::execlp("strace", "strace", "-ff", "-y", "-qq", "-s", "64", "-o", prefix.c_str(), "-e",
             "trace=fdatasync,fsync,rename,renameat,renameat2,read,write", ZT_KORI_BINARY,
             static_cast<char*>(nullptr));
    return 127;
  };
  TerminalSession session(options);
  const std::string folder = fs::canonical(session.workDir()).string();
  session.writeFile("ZT_KORI.ini", kSettings);
  session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
  session.writeFile("Texts.lst", shippedFile("Texts.lst"));
  // An old log: the start backs it up and rewrites it.
  session.writeFile("QQ1ABC.log", "<START-OF-HEAD>\r\n<START-OF-LOG>\r\n");
  session.start();
  ASSERT_NO_FATAL_FAILURE(answerStartUp(session, {}));
  for (const char* call : {"QQ3ABC", "QQ4XYZ"}) {
    session.sendText(std::string(call) + " 23");
    ASSERT_TRUE(session.waitForTextAt(23, 17, call)) << session.screenText();
    session.settle();
    session.sendKey(NamedKey::kEnter);  // read alone, so the read before the commit is its own
    ASSERT_TRUE(session.waitFor([&] { return recentQsosShow(session, call); }))
        << session.screenText();
  }
  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
  session.sendText("y");
  ASSERT_TRUE(session.waitExit().exitedWith(0)) << session.output();

  const Trace trace = mainThreadTrace(prefix);
  fs::remove_all(traceFolder);
  ASSERT_FALSE(trace.calls.empty());
  const std::string log = "<" + folder + "/QQ1ABC.log>";
  const std::string folderFd = "<" + folder + ">";

  // A commit: the Enter is read, the line synced, and only then is anything
  // drawn (the entry cleared, the QSO shown).
  int commits = 0;
  for (std::size_t i = 0; i < trace.calls.size(); ++i) {
    if (!trace.calls[i].starts_with("fdatasync(") || trace.calls[i].find(log) == std::string::npos)
      continue;
    std::size_t key = i;
    while (key > 0 && !isTerminalRead(trace.calls[key])) --key;
    if (trace.calls[key].find("\"\\r\"") == std::string::npos) continue;  // the score table
    ++commits;
    for (std::size_t between = key; between < i; ++between)
      EXPECT_FALSE(isTerminalWrite(trace.calls[between]))
          << "drawn before the commit's sync: " << trace.calls[between];
  }
  EXPECT_EQ(commits, 2);

  // A whole-file rewrite: the temporary file synced before its rename, the
  // folder synced after it, before anything else is renamed.
  const std::regex renamed(
      R"re(^rename(?:at2?)?\((?:[^,]*, )?"([^"]+)", (?:[^,]*, )?"([^"]+)".*= 0$)re");
  std::vector<std::string> rewritten;
  std::map<std::string, std::size_t> lastRenameTo;
  for (std::size_t i = 0; i < trace.calls.size(); ++i) {
    std::smatch names;
    if (!std::regex_match(trace.calls[i], names, renamed)) continue;
    const std::string from = fs::path(names[1].str()).filename().string();
    const std::string to = fs::path(names[2].str()).filename().string();
    if (to.ends_with(".bak")) {
      EXPECT_EQ(from, to + ".tmp");  // a second name of the old log: no bytes to sync
    } else {
      rewritten.push_back(to);
      bool synced = false;
      for (std::size_t before = lastRenameTo[to]; before < i; ++before) {
        synced = synced || (trace.calls[before].starts_with("fdatasync(") &&
                            trace.calls[before].find("/" + from + ">") != std::string::npos);
      }
      EXPECT_TRUE(synced) << from << " renamed unsynced";
    }
    lastRenameTo[to] = i;
    bool folderSynced = false;
    for (std::size_t after = i + 1;
         after < trace.calls.size() && !trace.calls[after].starts_with("rename"); ++after) {
      folderSynced = folderSynced || (trace.calls[after].starts_with("fsync(") &&
                                      trace.calls[after].find(folderFd) != std::string::npos);
    }
    EXPECT_TRUE(folderSynced) << "no folder sync after " << trace.calls[i];
  }
  EXPECT_EQ(rewritten,
            (std::vector<std::string>{"QQ1ABC.log", "QQ1ABC.cbr", "QQ1ABC.adi", "ZT_KORI.ini"}));
}

}  // namespace
}  // namespace kori::testing
