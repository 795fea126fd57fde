// SPDX-License-Identifier: GPL-3.0-or-later
// What a log written by the program must be, checked against the program's
// state after the log was replayed or rewritten: the fresh header, one
// well-formed 74-character line per QSO counted, totals, QSO store, dupe
// decisions and dupe table that agree with the lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_replay.h"
#include "scoring/entity_table.h"

namespace kori::fuzz {

// The shipped DXCC.lst, read once per process.
const scoring::EntityTable& shippedEntities();

// What a start-up load told; the targets replay logs that are there.
struct CountedLoadMessages final : log::LoadMessages {
  bool oldLogNotFound(const std::string&) override {
    ++notFound;
    return true;
  }
  void replayingOldLog() override { ++replaying; }
  int notFound = 0;
  int replaying = 0;
};

// Puts the shipped entities in place and resolves the own callsign.
void setUpStation(std::string_view ownCall);

// Checks the log at path and the state it was written from; returns its QSO
// lines.
std::vector<std::string> checkWrittenLog(const std::string& path, std::string_view ownCall);

// A QSO line as the program writes it, with free scoring columns.
std::string qsoLine(std::string_view date, std::string_view time, std::string_view call,
                    std::string_view sent, std::string_view rcvd,
                    std::string_view scoring = "          ");

}  // namespace kori::fuzz
