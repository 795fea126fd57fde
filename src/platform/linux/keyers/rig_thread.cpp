// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/keyers/rig_thread.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <utility>

#include "platform/linux/keyers/hamlib_errors.h"
#include "platform/linux/keyers/hamlib_library.h"

namespace kori::platform {

namespace {

using Clock = std::chrono::steady_clock;

// A rig is built only once the library has loaded (the openers check first).
const HamlibLibrary& hamlib() { return *hamlibLibrary(); }

// How long the end of the run waits for a rig that answers to take its stop:
// the answer to the call in hand and to the stop.
constexpr auto kStopWait = 2 * RigThread::kAnswerLimit;

struct Request {
  enum class Kind { Speed, Text, Stop, AskSpeed };
  Kind kind = Kind::Stop;
  int wpm = 0;
  std::string text{};
  std::shared_ptr<std::promise<int>> answer{};  // AskSpeed
};

}  // namespace

struct RigThread::Shared {
  explicit Shared(RIG* rig) : rig(rig) {}

  RIG* const rig;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Request> requests;
  Status status;
  Clock::time_point callStarted{};
  bool calling = false;
  bool closing = false;
  bool stoppedForClose = false;  // the stop asked with the close was carried out
  bool finished = false;
  // Owned by the thread alone.
  bool canSetSpeed = true;
  bool canStop = true;
};

namespace {

void takeSpeeds(RIG* rig, RigThread::Status& status) {
  const gran_t& speeds = rig->state.level_gran[hamlib().rig_setting2idx(RIG_LEVEL_KEYSPD)];
  if (speeds.max.i > 0 && speeds.min.i <= speeds.max.i) {
    status.slowestWpm = speeds.min.i > 0 ? speeds.min.i : 1;
    status.fastestWpm = speeds.max.i;
  }
}

// One request to the rig; the result as hamlib gave it.
int carryOut(RigThread::Shared& shared, const Request& request) {
  RIG* rig = shared.rig;
  switch (request.kind) {
    case Request::Kind::Speed: {
      if (!shared.canSetSpeed) return RIG_OK;
      value_t speed{};
      speed.i = request.wpm;
      int result = hamlib().rig_set_level(rig, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, speed);
      if (isMissingFeature(result)) shared.canSetSpeed = false;
      return result;
    }
    case Request::Kind::Text:
      return hamlib().rig_send_morse(rig, RIG_VFO_CURR, request.text.c_str());
    case Request::Kind::Stop: {
      // Without a stop no further word goes out, which the caller sees to.
      if (!shared.canStop) return RIG_OK;
      int result = hamlib().rig_stop_morse(rig, RIG_VFO_CURR);
      if (isMissingFeature(result)) shared.canStop = false;
      return result;
    }
    case Request::Kind::AskSpeed: {
      value_t speed{};
      int result = hamlib().rig_get_level(rig, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, &speed);
      request.answer->set_value(result == RIG_OK ? speed.i : -1);
      return result;
    }
  }
  return RIG_OK;
}

void serve(RigThread::Shared& shared) {
  std::unique_lock<std::mutex> lock(shared.mutex);
  for (;;) {
    shared.changed.wait(lock, [&shared] { return shared.closing || !shared.requests.empty(); });
    if (shared.requests.empty() || shared.status.lost) return;
    Request request = std::move(shared.requests.front());
    shared.requests.pop_front();
    shared.calling = true;
    shared.callStarted = Clock::now();
    lock.unlock();
    int result = carryOut(shared, request);
    lock.lock();
    shared.calling = false;
    if (isTransportError(result)) shared.status.lost = true;
    if (shared.closing && request.kind == Request::Kind::Stop) {
      shared.stoppedForClose = true;
      shared.changed.notify_all();
    }
  }
}

void run(const std::shared_ptr<RigThread::Shared>& shared) {
  RIG* rig = shared->rig;
  int opened = hamlib().rig_open(rig);
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->status.openResult = opened;
    shared->status.open =
        opened == RIG_OK ? RigThread::OpenState::Open : RigThread::OpenState::Failed;
    if (opened == RIG_OK) takeSpeeds(rig, shared->status);
  }
  shared->changed.notify_all();
  if (opened == RIG_OK) {
    serve(*shared);
    hamlib().rig_close(rig);
  }
  hamlib().rig_cleanup(rig);
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->finished = true;
    // What was asked and never carried out tells its asker no answer.
    for (Request& request : shared->requests)
      if (request.answer) request.answer->set_value(-1);
    shared->requests.clear();
  }
  shared->changed.notify_all();
}

// A late answer makes the rig lost for good: the thread asks nothing more
// and closes it once hamlib returns.
void noteLateAnswer(RigThread::Shared& shared) {
  if (shared.calling && Clock::now() - shared.callStarted > RigThread::kAnswerLimit)
    shared.status.lost = true;
}

void dropTexts(std::deque<Request>& requests) {
  std::erase_if(requests,
                [](const Request& request) { return request.kind == Request::Kind::Text; });
}

}  // namespace

RigThread::RigThread(RIG* rig) : shared_(std::make_shared<Shared>(rig)) {
  thread_ = std::thread(run, shared_);
}

RigThread::~RigThread() {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  noteLateAnswer(*shared_);
  Status& status = shared_->status;
  bool answering = status.open == OpenState::Open && !status.lost;
  if (answering) {
    dropTexts(shared_->requests);
    shared_->requests.push_back({Request::Kind::Stop});
  }
  shared_->closing = true;
  shared_->changed.notify_all();
  // The close itself is left to the thread when it takes longer.
  if (answering)
    shared_->changed.wait_for(lock, kStopWait,
                              [this] { return shared_->finished || shared_->stoppedForClose; });
  bool finished = shared_->finished;
  lock.unlock();
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

bool RigThread::waitForOpen(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  return shared_->changed.wait_for(lock, limit,
                                   [this] { return shared_->status.open != OpenState::Opening; });
}

RigThread::Status RigThread::status() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  noteLateAnswer(*shared_);
  return shared_->status;
}

void RigThread::setSpeed(int wpm) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    std::deque<Request>& requests = shared_->requests;
    if (!requests.empty() && requests.back().kind == Request::Kind::Speed) {
      requests.back().wpm = wpm;
      return;
    }
    requests.push_back({Request::Kind::Speed, wpm});
  }
  shared_->changed.notify_all();
}

void RigThread::send(std::string text) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->requests.push_back({Request::Kind::Text, 0, std::move(text)});
  }
  shared_->changed.notify_all();
}

void RigThread::stop() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    std::deque<Request>& requests = shared_->requests;
    dropTexts(requests);
    // One stop waiting is enough: nothing is handed over between two.
    bool stopWaits = !requests.empty() && requests.back().kind == Request::Kind::Stop;
    if (!stopWaits) requests.push_back({Request::Kind::Stop});
  }
  shared_->changed.notify_all();
}

int RigThread::askSpeed(std::chrono::milliseconds limit) {
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> speed = answer->get_future();
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->finished) return -1;
    shared_->requests.push_back({Request::Kind::AskSpeed, 0, {}, answer});
  }
  shared_->changed.notify_all();
  if (speed.wait_for(limit) != std::future_status::ready) return -1;
  return speed.get();
}

}  // namespace kori::platform
