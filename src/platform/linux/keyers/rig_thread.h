// SPDX-License-Identifier: GPL-3.0-or-later
// The thread that owns a hamlib rig: it opens the rig and makes every call on
// it, one at a time in the order asked, while the caller goes on at once.
// hamlib's calls block until the rig answers (a CAT port, rigctld over the
// network, a second or more on a slow link), and the keys, the screen and the
// clock must never wait on a rig.
#pragma once

#include <hamlib/rig.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace kori::platform {

class RigThread {
 public:
  enum class OpenState { Opening, Open, Failed };
  // A rig that has not answered a call by then is taken as gone: an answer
  // is due within a second, and the same half second of grace as for the
  // other keyers' question follows.
  static constexpr std::chrono::milliseconds kAnswerLimit{1500};

  struct Status {
    OpenState open = OpenState::Opening;
    int openResult = RIG_OK;  // Failed: hamlib's code
    // A call failed on the link, or its answer is later than kAnswerLimit:
    // the rig is gone, and nothing more is asked of it.
    bool lost = false;
    // Open: the keying speeds the rig takes; 0 when it does not say.
    int slowestWpm = 0;
    int fastestWpm = 0;
  };

  // Takes a rig set up by rig_init and starts opening it.
  explicit RigThread(RIG* rig);
  RigThread(const RigThread&) = delete;
  RigThread& operator=(const RigThread&) = delete;
  // An open rig that answers gets its stop before this returns (within the
  // answers to the call in hand and to the stop); the rest of the close, and
  // a rig that does not answer, are left to the thread, which closes the rig
  // once hamlib returns.
  ~RigThread();

  // Waits up to the limit for the open to end; whether it has.
  bool waitForOpen(std::chrono::milliseconds limit);
  Status status();

  // The speed from now on; a speed not yet told is replaced.
  void setSpeed(int wpm);
  void send(std::string text);
  // Drops the texts not yet handed to the rig and stops it.
  void stop();
  // The speed the rig reports after what was asked before, waited for up to
  // the limit; -1 when it cannot tell.
  int askSpeed(std::chrono::milliseconds limit);

  // What the caller and the thread share; it lives as long as either.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace kori::platform
