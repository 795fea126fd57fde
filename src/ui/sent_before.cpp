// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sent_before.h"

#include <algorithm>
#include <optional>

#include "contest/contest_state.h"
#include "scoring/score.h"
#include "scoring/worked_stations.h"
#include "ui/entry.h"
#include "ui/qso_commit.h"
#include "ui/still_to_work.h"
#include "ui/under_grid_row.h"

namespace kori::ui {
namespace {

using contest::entryCycle;
using contest::state;

constexpr int kLightGrey = 7, kYellow = 14, kWhite = 15;

const scoring::WorkedStation* stationInHand() {
  if (state.callField.empty()) return nullptr;
  return scoring::findWorked(scoring::liveScore.stations, state.callField.view());
}

std::optional<scoring::EarlierNumber> earlierNumberOf(const scoring::WorkedStation* station) {
  if (station == nullptr || state.rcvdField.empty()) return std::nullopt;
  // Compared as it will be logged: TT5 is 005.
  return scoring::numberNotAboveEarlier(*station, cutNumbersAsDigits(state.rcvdField.view()).view(),
                                        state.currentTour);
}

std::optional<scoring::EarlierNumber> earlierNumberInHand() {
  return earlierNumberOf(stationInHand());
}

std::string sentBeforeTextOf(const scoring::WorkedStation* station, std::uint8_t tour) {
  if (station == nullptr || !scoring::workedBefore(*station, tour)) return {};
  std::string text = "Sent before:";
  const int latest = std::min<int>(tour - 1, static_cast<int>(station->received.size()));
  for (std::uint8_t earlier = 1; earlier <= latest; ++earlier) {
    if (!station->workedIn(earlier)) continue;
    text += " T" + std::to_string(earlier) + " " +
            scoring::receivedText(station->received[earlier - 1]);
  }
  return text;
}

// What the operator was asked about: the call and the number as typed.
ShortString<17> qsoInHand() {
  return std::string_view(state.callField.str() + " " + state.rcvdField.str());
}

}  // namespace

std::string sentBeforeText(std::string_view callsign, std::uint8_t tour) {
  return sentBeforeTextOf(scoring::findWorked(scoring::liveScore.stations, callsign), tour);
}

int rcvdFieldColour() { return earlierNumberInHand() ? kYellow : kWhite; }

void showSentBefore() {
  const scoring::WorkedStation* station = stationInHand();
  std::optional<scoring::EarlierNumber> earlier = earlierNumberOf(station);
  if (state.callField.empty()) {
    showStillToWork();
  } else if (earlier && entryCycle.earlierNumberAsked.view() == qsoInHand().view()) {
    writeUnderGrid(std::string("T").append(std::to_string(earlier->tour)) + " sent " +
                       scoring::receivedText(earlier->number) + ": Enter again logs " +
                       state.rcvdField.str(),
                   kYellow);
  } else {
    writeUnderGrid(sentBeforeTextOf(station, state.currentTour), kLightGrey);
  }
  // Drawn here too, inactive or not, as a changed call can change the check.
  drawRcvdField(earlier ? kYellow : kWhite);
}

bool earlierNumberConfirmed() {
  if (!earlierNumberInHand() || entryCycle.earlierNumberAsked.view() == qsoInHand().view())
    return true;
  entryCycle.earlierNumberAsked = qsoInHand();
  showSentBefore();
  return false;
}

}  // namespace kori::ui
