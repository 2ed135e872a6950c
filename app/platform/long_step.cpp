#include "platform/long_step.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform/cursors.h"
#include "platform/dialog_backdrop.h"
#include "platform/display.h"

namespace platform {
namespace {

// A step done within this time never shows the wait: keeping the window's
// frame costs a read of the whole window.
constexpr auto kQuietWait = std::chrono::milliseconds(200);
// The longest the main thread sleeps between looks at the step while Qt has
// no event for it; the step's end wakes it earlier.
constexpr int kEventWaitMs = 50;
constexpr char kAnswerFailedLog[] = "The window stops answering until the step ends: ";

// The worker writes ended (and error before it) under mutex and signals; the
// main thread waits and reads.
struct StepState {
  std::mutex mutex;
  std::condition_variable endedSignal;
  bool ended = false;
  std::exception_ptr error;

  bool Ended() {
    std::lock_guard<std::mutex> lock(mutex);
    return ended;
  }
};

// Serves Qt's events until state.ended: the window's handlers only queue
// messages, an expose puts the kept frame back, the wait cursor shows.
void AnswerUntilEnded(StepState& state) {
  DialogBackdrop keptFrame;
  ShowWaitAfterDialog();
  QTimer wake;
  wake.setSingleShot(true);
  while (!state.Ended()) {
    wake.start(kEventWaitMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

void RunLongStep(const std::function<void()>& step) {
  StepState state;
  std::thread worker([&step, &state] {
    std::exception_ptr error;
    try {
      step();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(state.mutex);
      state.error = error;
      state.ended = true;
    }
    state.endedSignal.notify_all();
    if (HasDisplay()) {
      // Thread-safe: ends the main thread's wait for Qt's next event.
      if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread())) {
        dispatcher->wakeUp();
      }
    }
  });
  // The worker uses step and state on this stack: it is joined on every
  // path. The window answering is a courtesy; when it fails (memory for the
  // kept frame) the step is still waited for and its outcome stands.
  try {
    bool quick;
    {
      std::unique_lock<std::mutex> lock(state.mutex);
      quick = state.endedSignal.wait_for(lock, kQuietWait, [&state] { return state.ended; });
    }
    if (!quick && HasDisplay()) {
      AnswerUntilEnded(state);
    }
  } catch (const std::exception& error) {
    std::cout << kAnswerFailedLog << error.what() << std::endl;
  } catch (...) {
    std::cout << kAnswerFailedLog << "unknown exception" << std::endl;
  }
  worker.join();
  if (state.error) {
    std::rethrow_exception(state.error);
  }
}

}  // namespace platform
