// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program under a long random stream of keys on the fake platform,
// in a real working folder with the shipped DXCC.lst and Texts.lst: start-up
// with its dialogs, then QSO entry cycles through every mode, quitting (or
// dying between two keys) and starting again on the same folder now and then.
// After every key the contest state keeps its invariants; at every restart and
// at the end the log on disk is well-formed and its replay gives exactly the
// totals held in memory.
//
// ZT_SOAK_KEYS sets the number of keys (20000 by default), ZT_SOAK_SEED the
// seed (taken from the clock by default; printed either way).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/start_up.h"
#include "base/program_exit.h"
#include "console/console.h"
#include "contest/contest_state.h"
#include "cw/messages.h"
#include "log/log_format.h"
#include "log/qso_store.h"
#include "platform/fake/fake_platform.h"
#include "scoring/entity_table.h"
#include "scoring/score.h"
#include "soak/key_stream.h"
#include "support/program_fixture.h"
#include "ui/keyer_state_display.h"

namespace kori::testing {
namespace {

using contest::state;

constexpr char kOwnCall[] = "UA3SOAK/P";
constexpr char kLogName[] = "UA3SOAK-P.log";
constexpr char kBackupName[] = "UA3SOAK-P.bak";  // the log as the last start-up found it
constexpr long kDefaultKeys = 20000;
constexpr long kKeysBetweenQuits = 4000;
constexpr long kKeysPerCrash = 3000;

long environmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// The fake platform with a key stream behind it: whenever its script runs dry
// it asks for the next key, and before every key is taken it lets the test
// look at the program. Line changes and tones keep only their last state, so
// a long run holds no records.
class SoakPlatform : public platform::FakePlatform {
 public:
  std::function<std::optional<TimedKey>()> nextKey;
  std::function<void()> beforeKey;

  bool keyWaiting() override {
    feed();
    return FakePlatform::keyWaiting();
  }
  bool waitUntil(std::int64_t deadlineMicros, bool wakeOnKey) override {
    feed();
    return FakePlatform::waitUntil(deadlineMicros, wakeOnKey);
  }
  platform::Key readKey() override {
    beforeKey();
    feed();
    return FakePlatform::readKey();
  }
  void setLine(platform::LineState state) override {
    lastLine = state;
    lineSetThisRun = true;
    ++lineChangeCount;
  }
  // A new process after a crash has written nothing and sounds nothing.
  void newProcess() {
    lineSetThisRun = false;
    toneSounding = false;
  }
  void toneOn(int) override { toneSounding = true; }
  void toneOff() override { toneSounding = false; }

  platform::LineState lastLine = platform::LineState::Idle;
  long lineChangeCount = 0;
  bool lineSetThisRun = false;
  bool toneSounding = false;

 private:
  void feed() {
    if (keysLeft() > 0) return;
    if (std::optional<TimedKey> next = nextKey()) {
      if (next->key.extended) {
        pressExtended(next->key.code, nowMicros() + next->delayMicros);
      } else {
        pressKey(next->key.code, nowMicros() + next->delayMicros);
      }
    }
  }
};

// What a replay of the log must rebuild.
struct ContestSnapshot {
  scoring::TourTotals totals;
  std::uint16_t qsoCount = 0;
  std::size_t dupeCount = 0;
  std::vector<std::string> records;  // none kept when the log editor held edits not yet written
  std::vector<std::string> dupeEntries;
};

ContestSnapshot takeSnapshot() {
  ContestSnapshot snapshot;
  snapshot.totals = scoring::liveScore.totals;
  snapshot.qsoCount = contest::state.qsoCount;
  snapshot.dupeCount = scoring::liveScore.dupes.count();
  for (std::uint16_t i = 0; i < snapshot.qsoCount && i < log::kQsoStoreSlots; ++i)
    snapshot.records.push_back(log::qsoStore.records[i].str());
  for (const scoring::DupeEntry& entry : scoring::liveScore.dupes.entries)
    snapshot.dupeEntries.push_back(scoring::dupeEntryText(entry));
  return snapshot;
}

std::string countsText(const scoring::TourCounts& counts) {
  return std::to_string(counts.qsos) + " QSOs " + std::to_string(counts.points) + " points " +
         std::to_string(counts.multipliers) + " mult";
}

// The first difference between the contest in memory and its replay; empty when none.
std::string snapshotDifference(const ContestSnapshot& memory, const ContestSnapshot& replay) {
  for (int tour = 0; tour < scoring::kTours; ++tour) {
    const scoring::TourCounts& a = memory.totals.tours[tour];
    const scoring::TourCounts& b = replay.totals.tours[tour];
    if (a.qsos != b.qsos || a.points != b.points || a.multipliers != b.multipliers)
      return "tour " + std::to_string(tour + 1) + ": memory " + countsText(a) + ", replay " +
             countsText(b);
  }
  const scoring::TourCounts& a = memory.totals.sum;
  const scoring::TourCounts& b = replay.totals.sum;
  if (a.qsos != b.qsos || a.points != b.points || a.multipliers != b.multipliers)
    return "sums: memory " + countsText(a) + ", replay " + countsText(b);
  if (memory.dupeCount != replay.dupeCount)
    return "dupeCount: memory " + std::to_string(memory.dupeCount) + ", replay " +
           std::to_string(replay.dupeCount);
  if (memory.qsoCount != replay.qsoCount)
    return "qsoCount: memory " + std::to_string(memory.qsoCount) + ", replay " +
           std::to_string(replay.qsoCount);
  for (std::size_t i = 0; i < memory.records.size() && i < replay.records.size(); ++i)
    if (memory.records[i] != replay.records[i])
      return "record " + std::to_string(i + 1) + ": memory [" + memory.records[i] + "], replay [" +
             replay.records[i] + "]";
  for (std::size_t i = 0; i < memory.dupeEntries.size(); ++i)
    if (memory.dupeEntries[i] != replay.dupeEntries[i])
      return "dupe entry " + std::to_string(i + 1) + ": memory [" + memory.dupeEntries[i] +
             "], replay [" + replay.dupeEntries[i] + "]";
  return {};
}

// Callsign and number characters; blanks only as logQso pads a field to its capacity.
bool wellFormedField(std::string_view text, std::size_t capacity) {
  std::size_t end = text.find_last_not_of(' ') + 1;
  if (end < text.size() && text.size() != capacity) return false;
  for (char c : text.substr(0, end))
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '/' || c == '?')) return false;
  return true;
}

std::vector<std::string> crLfLines(const std::string& text, std::string& problem) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      problem = "a last line without CR LF";
      break;
    }
    std::string line = text.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) problem = "a stray CR or LF";
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

struct LogShape {
  std::string problem;  // empty when well-formed
  int qsoLines = 0;
  int duplicates = 0;
  bool trailer = false;
};

// Header, 74-character QSO lines, and the score table if the program was quit.
LogShape logShape(const std::string& text) {
  LogShape shape;
  std::vector<std::string> lines = crLfLines(text, shape.problem);
  if (lines.size() < 9 || lines[0] != "<START-OF-HEAD>" || lines[8] != "<START-OF-LOG>") {
    shape.problem = "no header";
    return shape;
  }
  std::size_t i = 9;
  for (; i < lines.size() && lines[i] != "<END-OF-LOG>"; ++i) {
    if (lines[i].size() != log::kQsoLineLength) {
      shape.problem = "line " + std::to_string(i + 1) + " is not 74 characters: [" + lines[i] + "]";
      return shape;
    }
    ++shape.qsoLines;
    if (lines[i].substr(64) == log::kDuplicateColumn) ++shape.duplicates;
  }
  if (i < lines.size()) {
    shape.trailer = true;
    if (lines.size() - i != 19 || lines.back() != "<ENF-OF-FILE>")
      shape.problem = "a broken trailer";
  }
  return shape;
}

std::string fileText(const std::string& name);

// QSO lines of the log that a start-up replay would pass over (its filter
// takes lines longer than 55 characters with a ':' and no "SCORE").
std::string linesTheReplaySkips(const std::string& logText) {
  std::string problem, skipped;
  std::vector<std::string> lines = crLfLines(logText, problem);
  for (std::size_t i = 9; i < lines.size() && lines[i] != "<END-OF-LOG>"; ++i)
    if (lines[i].size() <= 55 || lines[i].find(':') == std::string::npos ||
        lines[i].find("SCORE") != std::string::npos)
      skipped += "\n  line " + std::to_string(i + 1) + ": [" + lines[i] + "]";
  return skipped.empty() ? "none" : skipped;
}

std::string fileText(const std::string& name) {
  std::ifstream input(name, std::ios::binary);
  std::stringstream content;
  content << input.rdbuf();
  return content.str();
}

class SoakTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    platform::install(&soak);
    std::filesystem::copy_file(dataPath("DXCC.lst"), workDir + "/DXCC.lst");
    std::filesystem::copy_file(dataPath("Texts.lst"), workDir + "/Texts.lst");
    writeFile("Ports.lst", "COM1 none\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\nLPT2 none\n");
    writeFile("ZT_KORI.ini", std::string(kOwnCall) + "\r\n1\r\n30\r\n5030\r\n");
  }

  Mode currentMode() const {
    if (!running) return Mode::Startup;
    if (console::rowText(24, 7, 43) == "   Do you really want to quit?  (Y/N)")
      return Mode::QuitDialog;
    if (cw::sending.abortOnAnyKey) return Mode::AutoCq;
    if (cw::sending.messageRunning) return Mode::Sending;
    if (cw::sending.keyboardSenderOn) return Mode::KeyboardSender;
    if (console::rowText(15, 20, 32) == " LOG EDITION:") return Mode::LogEditor;
    if (console::rowText(7, 52, 71) == "      SENDING TEXTs:") return Mode::MessageEditor;
    if (console::rowText(25, 30, 40) == "PTT delay =") return Mode::PttEditor;
    if (console::rowText(25, 28, 42) == "AUTO-CQ pause =") return Mode::PauseEditor;
    return Mode::Entry;
  }

  // The first invariant of the contest state that does not hold; empty when all do.
  std::string brokenInvariant() const {
    const std::uint16_t entities = scoring::entityTable.count;
    const std::size_t dupeEntries = scoring::liveScore.dupes.count();
    if (entities > 500) return "entityCount " + std::to_string(entities);
    if (dupeEntries > scoring::liveScore.totals.sum.qsos + 1u || (running && dupeEntries < 1))
      return "dupeCount " + std::to_string(dupeEntries);
    if (state.currentTour < 1 || state.currentTour > 7 || state.previousTour < 1 ||
        state.previousTour > 7)
      return "tour " + std::to_string(state.currentTour) + ", previous " +
             std::to_string(state.previousTour);
    if (state.qsoCount > state.qsoCapacity || state.qsoCount > log::kQsoStoreSlots)
      return "qsoCount " + std::to_string(state.qsoCount) + " over the capacity " +
             std::to_string(state.qsoCapacity);
    if (state.pendingMessage > cw::kMessageCount)
      return "pendingMessage " + std::to_string(state.pendingMessage);
    if (state.dotLength < 1 || state.dotLength > 200)
      return "dotLength " + std::to_string(state.dotLength);
    for (int n = 1; n <= cw::kMessageCount; ++n)
      if (cw::messageText(n).size() > cw::kMessageTextLength)
        return "message " + std::to_string(n) + " [" + std::string(cw::messageText(n)) + "]";

    const scoring::TourTotals& totals = scoring::liveScore.totals;
    scoring::TourCounts rows;
    for (const scoring::TourCounts& tour : totals.tours) {
      rows.qsos = static_cast<std::uint16_t>(rows.qsos + tour.qsos);
      rows.points = static_cast<std::uint16_t>(rows.points + tour.points);
      rows.multipliers = static_cast<std::uint16_t>(rows.multipliers + tour.multipliers);
      if (tour.points > 3 * tour.qsos || tour.multipliers > tour.qsos)
        return "a tour with " + countsText(tour);
    }
    if (rows.qsos != totals.sum.qsos || rows.points != totals.sum.points ||
        rows.multipliers != totals.sum.multipliers)
      return "sums " + countsText(totals.sum) + " against the tours' " + countsText(rows);

    bool lineHeld = cw::sending.messageRunning || cw::sending.keyboardSenderOn;
    if (!lineHeld && soak.lineSetThisRun && soak.lastLine != platform::LineState::Idle)
      return std::string("key line at ") +
             (soak.lastLine == platform::LineState::Ptt ? "PTT" : "key down") +
             " with nothing sending";
    if (!lineHeld && soak.toneSounding) return "sidetone on with nothing sending";
    if (!running) return {};

    if (!wellFormedField(state.callField, 12)) return "callField [" + state.callField.str() + "]";
    if (!wellFormedField(state.rcvdField, 4)) return "rcvdField [" + state.rcvdField.str() + "]";
    if (state.qsoCount > totals.sum.qsos)
      return "qsoCount " + std::to_string(state.qsoCount) + " over the QSOs logged";
    const contest::EntryCycle& cycle = contest::entryCycle;
    std::size_t length = cycle.activeField == 1 ? state.callField.size() : state.rcvdField.size();
    if ((cycle.activeField != 1 && cycle.activeField != 2) || cycle.cursorPos < 1 ||
        cycle.cursorPos > length + 1)
      return "cursor " + std::to_string(cycle.cursorPos) + " in field " +
             std::to_string(cycle.activeField) + " of length " + std::to_string(length);
    if (!cw::sending.messageRunning && (console::attributeAt(54, 3) & 0x0F) == 15)
      return "TEST lamp lit with nothing sending";
    // Row 1 tells the keyer's state and row 5 the run mode as they are now.
    const std::string speed = ui::keyerSpeedText(state.dotLength, state.halfBaud);
    const std::string sound = state.soundOn ? "SOUND" : " MUTE";
    if (console::rowText(1, 41, 40 + static_cast<int>(speed.size())) != speed ||
        console::rowText(1, 59, 63) != sound)
      return "keyer state shown as [" + console::rowText(1, 41, 64) + "], not " + speed + " " +
             sound;
    const char* const modeShown[] = {"                ", "RUN: Enter sends", "S&P: Enter sends"};
    if (console::rowText(5, 31, 46) != modeShown[static_cast<int>(state.runMode)])
      return "run mode " + std::to_string(static_cast<int>(state.runMode)) + " but row 5 shows [" +
             console::rowText(5, 31, 50) + "]";
    return {};
  }

  std::string trail() const {
    std::string text = "last keys (oldest first):\n";
    for (const std::string& line : recentKeys) text += "  " + line + "\n";
    return text;
  }

  // The files a run leaves: the log, and the settings and messages as rewritten.
  void expectWellFormedFiles(const std::string& when, LogShape& shape) {
    shape = logShape(fileText(kLogName));
    ASSERT_EQ(shape.problem, "") << when;
    if (std::filesystem::exists("ZT_KORI.ini")) {
      std::string problem;
      // Four lines, a fifth "1" or "2" while Enter sends, and a sixth "1" (the
      // fifth then "0", "1" or "2") while the still-to-work list is on.
      std::vector<std::string> lines = crLfLines(fileText("ZT_KORI.ini"), problem);
      EXPECT_TRUE(lines.size() == 4u ||
                  (lines.size() == 5u && (lines[4] == "1" || lines[4] == "2")) ||
                  (lines.size() == 6u && (lines[4] == "0" || lines[4] == "1" || lines[4] == "2") &&
                   lines[5] == "1"))
          << when;
      EXPECT_EQ(problem, "") << when;
    }
    std::string problem;
    EXPECT_EQ(crLfLines(fileText("Texts.lst"), problem).size(), 18u) << when;
    EXPECT_EQ(problem, "") << when;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      EXPECT_NE(entry.path().extension(), ".tmp") << when << ": " << entry.path();
  }

  SoakPlatform soak;
  bool running = false;  // start-up has ended: the entry cycles run
  std::deque<std::string> recentKeys;
};

TEST_F(SoakTest, EveryKeyKeepsTheInvariantsAndTheLogReplaysToTheTotalsInMemory) {
  const long keys = environmentNumber("ZT_SOAK_KEYS", kDefaultKeys);
  const auto seed = static_cast<std::uint64_t>(environmentNumber(
      "ZT_SOAK_SEED", std::chrono::system_clock::now().time_since_epoch().count() % 1000000007));
  std::printf("soak: seed %llu (ZT_SOAK_SEED=%llu reproduces it), %ld keys\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed), keys);
  SCOPED_TRACE("seed " + std::to_string(seed));

  KeyStream stream(seed);
  long keysRead = 0;
  long windDownKeys = 0;
  std::array<long, kModeCount> keysByMode{};
  // Now and then the program dies between two keys, as in a power cut.
  std::mt19937_64 crashes(seed + 1);
  std::bernoulli_distribution crashNow(1.0 / kKeysPerCrash);
  struct SimulatedCrash {};

  long keysAtQuit = 0;
  soak.nextKey = [&]() -> std::optional<TimedKey> {
    Mode mode = currentMode();
    // Every few thousand keys the operator says yes to the quit prompt at last.
    if (mode == Mode::QuitDialog && keysRead - keysAtQuit > kKeysBetweenQuits)
      return TimedKey{{false, 'Y'}, 300000};
    if (keysRead < keys) return stream.next(mode);
    // Done: every mode is left until the entry waits for a key again.
    if (mode == Mode::Entry || ++windDownKeys > 500) return std::nullopt;
    return stream.leaving(mode);
  };
  soak.beforeKey = [&] {
    if (std::string problem = brokenInvariant(); !problem.empty())
      throw std::runtime_error("after key " + std::to_string(keysRead) + ": " + problem);
    if (running && keysRead < keys && crashNow(crashes)) throw SimulatedCrash{};
    Mode mode = currentMode();
    ++keysByMode[static_cast<std::size_t>(mode)];
    ++keysRead;
    recentKeys.push_back(std::to_string(keysRead) + " at " +
                         std::to_string(soak.nowMicros() / 1000) + " ms in " +
                         kModeNames[static_cast<std::size_t>(mode)]);
    if (recentKeys.size() > 40) recentKeys.pop_front();
  };

  int starts = 0, quits = 0, abruptEnds = 0, crashed = 0;
  std::optional<ContestSnapshot> beforeEnd;
  for (bool exhausted = false; !exhausted;) {
    resetAllState();
    running = false;
    try {
      console::setBreakCheck(false);
      app::startUp();
      running = true;
      ++starts;
      if (beforeEnd) {
        std::string difference = snapshotDifference(*beforeEnd, takeSnapshot());
        ASSERT_EQ(difference, "") << "replay at start " << starts << "; log lines it skips: "
                                  << linesTheReplaySkips(fileText(kBackupName)) << "\n"
                                  << trail();
      }
      for (;;) app::runQsoCycle();
    } catch (const base::ProgramExit& exit) {
      ASSERT_EQ(exit.code, 0) << exit.report << "\n" << trail();
      // A key typed at a crash can end the next start at its first prompt,
      // before the log is read: the log stays as the last run left it.
      if (!running) continue;
      beforeEnd = takeSnapshot();
      LogShape shape;
      expectWellFormedFiles("after end " + std::to_string(quits + abruptEnds + 1), shape);
      ASSERT_EQ(shape.qsoLines, beforeEnd->totals.sum.qsos);
      if (shape.trailer) keysAtQuit = keysRead;
      (shape.trailer ? quits : abruptEnds)++;
    } catch (const SimulatedCrash&) {
      ++crashed;
      soak.newProcess();
      beforeEnd = takeSnapshot();
      // Rows changed in the log editor die with the program; the log holds the QSOs as they were.
      if (currentMode() == Mode::LogEditor) beforeEnd->records.clear();
      LogShape shape;
      expectWellFormedFiles("after crash " + std::to_string(crashed), shape);
      ASSERT_FALSE(shape.trailer);
      ASSERT_EQ(shape.qsoLines, beforeEnd->totals.sum.qsos);
    } catch (const platform::ScriptExhausted&) {
      exhausted = true;
    } catch (const std::runtime_error& error) {
      FAIL() << error.what() << "\n" << trail();
    }
  }
  ASSERT_TRUE(running) << "the run ended inside start-up\n" << trail();
  ASSERT_EQ(brokenInvariant(), "") << trail();

  // The end: the log on disk replays, in a fresh start, to what memory holds.
  ContestSnapshot memory = takeSnapshot();
  LogShape shape;
  expectWellFormedFiles("at the end", shape);
  EXPECT_FALSE(shape.trailer);
  EXPECT_EQ(shape.qsoLines, memory.totals.sum.qsos);
  resetAllState();
  running = false;
  app::startUp();
  EXPECT_EQ(snapshotDifference(memory, takeSnapshot()), "")
      << "replay at the end; log lines it skips: " << linesTheReplaySkips(fileText(kBackupName));

  std::printf(
      "soak: %ld keys in %.1f virtual hours, %d starts, %d quits, %d ends without quit, %d "
      "crashes\n",
      keysRead, static_cast<double>(soak.nowMicros()) / 3.6e9, starts, quits, abruptEnds, crashed);
  std::printf("soak: %d QSOs in the log, %d of them dupes, %d records, %ld key-line changes\n",
              shape.qsoLines, shape.duplicates, memory.qsoCount, soak.lineChangeCount);
  for (std::size_t mode = 0; mode < kModeCount; ++mode)
    std::printf("soak:   %-18s %7ld keys\n", kModeNames[mode], keysByMode[mode]);

  if (keys >= kDefaultKeys) {
    for (std::size_t mode = 0; mode < kModeCount; ++mode)
      EXPECT_GT(keysByMode[mode], 0) << kModeNames[mode] << " was never visited";
    EXPECT_GT(shape.duplicates, 0);
    EXPECT_GT(quits, 0);
  }
}

}  // namespace
}  // namespace kori::testing
