// SPDX-License-Identifier: GPL-3.0-or-later
// Texts.lst as the message editor writes it, 18 lines ending in CR LF:
//   lines 1..9   "F1:  " .. "F9:  " and the text of message 1..9
//   line 10      "F10: " and message 10
//   lines 11..14 "Ins: ", " + : ", " - : ", " \ : " and messages 11..14
//   line 15      50 x '_'
//   line 16      empty
//   line 17      "$ = Own CallSign,  @ = Station,  # = Sent Exchange"
//   line 18      50 x '_'
// The loader (messages.h) takes line k after its first ':' with the leading
// spaces dropped, so every text comes back as written except for leading
// spaces. Crashes: the file is written under a temporary name, synced and
// renamed over the old one, so Texts.lst always holds a whole set of texts.
#pragma once

#include <string>

namespace kori::cw {

inline constexpr const char* kTextsFileName = "Texts.lst";

// The file's whole content for the texts in messageTexts.
std::string textsFileContent();
// Replaces Texts.lst with textsFileContent(); a failure is a fatal I/O error.
void saveMessageTexts();

}  // namespace kori::cw
