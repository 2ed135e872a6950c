#pragma once

#include <condition_variable>
#include <map>
#include <mutex>

// Frames on demand for the scenes whose table turns per frame read: a
// device's streams deliver their next frame only when a reader waits for
// one and finds none, and all of them show the same turntable frame.
// However slowly the reader runs, it sees every frame, so the turn between
// two of its frames does not depend on the machine's speed.
//
// OpenNI2 tells the device that a reader waits (and has found no frame of
// the streams it waits for), not for which stream. A reader that reads
// every stream once per frame, as the QS10 plug-in does, only waits in
// vain once each stream's current frame is taken: then the next frame is
// due. A wait while a stream is still making the current frame is for
// that stream's frame, which is on its way.
class FramePacer {
 public:
  // A started stream takes part; it owes the current frame (if one was
  // released already).
  void Join(const void* stream);
  // A stopping stream leaves; its thread waiting in NextFrame returns.
  void Leave(const void* stream);
  // A reader waits and found no frame: releases the next frame when every
  // stream has handed over the current one.
  void Demand();
  // Waits until a frame the stream has not handed over is released: its
  // turntable number (0, 1, ...); -1 once the stream has left.
  int NextFrame(const void* stream);
  // The stream hands frame (from NextFrame) to OpenNI2 right after this
  // call. Called before, not after: a reader may take the frame and wait
  // for the next one before the stream could say it had delivered.
  void HandingOver(const void* stream, int frame);

 private:
  // Guards everything below: Demand runs on the reader's thread, the rest on
  // the streams' frame threads and the threads that start and stop them.
  std::mutex mutex_;
  std::condition_variable released_;
  // Frames released so far; the current frame is releasedCount_ - 1.
  int releasedCount_ = 0;
  // Frames each taking part stream has handed over.
  std::map<const void*, int> handedOver_;
};
