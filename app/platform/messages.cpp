#include "platform/messages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <condition_variable>

#include "platform/display.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace platform {
namespace {

MessageQueue queue;
// Wakes WaitForMessage without a display; PostMessage notifies, the main
// thread waits. The queue itself is guarded inside MessageQueue.
std::mutex wakeMutex;
std::condition_variable wakeSignal;
// Main thread only, like dispatching.
MessageObserver observer;

}  // namespace

bool PeekMessage(MSG* msg) {
  if (HasDisplay()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return queue.Pop(msg);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DispatchMessage(MSG{window, message, wParam, lParam});
}

void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  queue.Post(MSG{window, message, wParam, lParam});
  { std::lock_guard<std::mutex> lock(wakeMutex); }
  wakeSignal.notify_all();
  if (HasDisplay()) {
    // Thread-safe: interrupts a processEvents that waits for more events.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread())) {
      dispatcher->wakeUp();
    }
  }
}

void DiscardMessages() {
  MSG msg;
  while (queue.Pop(&msg)) {
  }
}

void WaitForMessage(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!HasDisplay()) {
    std::unique_lock<std::mutex> lock(wakeMutex);
    wakeSignal.wait_until(lock, deadline, [] { return queue.Size() > 0; });
    return;
  }
  QTimer timer;
  timer.setSingleShot(true);
  while (queue.Size() == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return;
    }
    timer.start(static_cast<int>(left.count()));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void SetMessageObserver(MessageObserver newObserver) { observer = std::move(newObserver); }

LRESULT DispatchMessage(const MSG& msg) {
  // One window exists at a time; messages queued for an earlier one were
  // dropped with it.
  HWND window = MainWindow();
  if (window == nullptr || window->Procedure() == nullptr) {
    return 0;
  }
  if (observer) {
    observer(MSG{window, msg.message, msg.wParam, msg.lParam});
  }
  return window->Procedure()(window, msg.message, msg.wParam, msg.lParam);
}

}  // namespace platform
