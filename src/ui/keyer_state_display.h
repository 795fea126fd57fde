// What the keyer is doing, on row 1 of the main screen: the speed and the
// sidetone's state.
#pragma once

#include <cstdint>
#include <string>

namespace kori::ui {

// Words per minute at a dot length in ms, rounded: a word is 50 dots long.
int wordsPerMinute(std::uint16_t dotLength);
// "28 WPM 43 ms"; with half-baud the plain text's speed follows a slash,
// "28/42 WPM 43 ms", the dot length staying the one set.
std::string keyerSpeedText(std::uint16_t dotLength, bool halfBaud);
// Draws the speed from column 41 of row 1 and "SOUND" or "MUTE" ending at
// column 63, before the title box; the window, colours and cursor in use
// stay as they were.
void showKeyerState();

}  // namespace kori::ui
