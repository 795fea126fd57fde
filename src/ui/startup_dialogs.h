// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up set-up dialogs: memory report, the message texts, the own
// callsign, the sent number and the sidetone.
#pragma once

#include <cstdint>

namespace kori::ui {

// The largest free block the program reports and plans with. Memory is no
// limit here, so the figure is fixed: 536000 bytes remain after the 64000 of
// the dupe table, room for more than 5000 records of 48 bytes.
inline constexpr std::uint32_t kFreeMemoryBytes = 600000;
inline constexpr std::uint32_t kDupeTableBytes = 64000;
inline constexpr std::uint32_t kQsoRecordBytes = 48;
inline constexpr std::uint16_t kMostQsoRecords = 5000;

void checkMemory();
// The same with a given free-memory figure.
void checkMemory(std::uint32_t largestFreeBlock);
// Reads Texts.lst; when it is missing, a notice that offers to go on (any
// key) or to leave (Alt+X).
void messageTextsDialog();
// The own callsign, offered from the settings, and its entity.
void ownCallDialog();
// Its field alone, offering the callsign in hand, for a second try.
void editOwnCall();
void sentNumberDialog();
void soundDialog();

}  // namespace kori::ui
