/*
 * Implements each OpenNI stream of the virtual device: it lists and checks video modes, answers
 * property queries from the optics of the current mode, and runs one frame thread between start()
 * and stop(). Run paces frames by the steady clock, and RunPerRead takes frame numbers from the
 * shared FramePacer. Both end in Deliver, which fills a frame from FrameSource and raises it.
 * stopRequested_, guarded by stopMutex_ and signalled by stopSignal_, is the only state the thread
 * shares with its owner; the thread works on a copy of mode_. The scene's failure switches decide
 * refused modes, failed starts, missing intrinsics, stalls and shrunk frames.
 */
#include "virtual_stream.h"

#include <cstring>

#include "QS10/qs10_vendor_properties.h"

namespace {

constexpr int kModeFps = 30;
// Upper bound on a requested rate; the listed modes advertise kModeFps only.
constexpr int kMaxModeFps = 1000;
using qs10::kPropertyCy;
using qs10::kPropertyFx;

const OniVideoMode kDepthModes[] = {{ONI_PIXEL_FORMAT_DEPTH_100_UM, 640, 480, kModeFps},
                                    {ONI_PIXEL_FORMAT_DEPTH_100_UM, 1280, 720, kModeFps}};
const OniVideoMode kColorModes[] = {{ONI_PIXEL_FORMAT_RGB888, 640, 480, kModeFps},
                                    {ONI_PIXEL_FORMAT_RGB888, 1280, 720, kModeFps}};

// Any listed size and format is accepted at any sane rate.
bool IsVirtualMode(OniSensorType sensor, const OniVideoMode& mode) {
  // Only format and size must match a listed mode; fps is checked on its own, so 640x480 depth at
  // 60 is accepted and at 0 or 1001 refused.
  int count = 0;
  const OniVideoMode* modes = VirtualModes(sensor, &count);
  for (int i = 0; i < count; ++i) {
    if (modes[i].pixelFormat == mode.pixelFormat && modes[i].resolutionX == mode.resolutionX &&
        modes[i].resolutionY == mode.resolutionY) {
      return mode.fps > 0 && mode.fps <= kMaxModeFps;
    }
  }
  return false;
}

template <typename T>
OniStatus Answer(const T& value, void* data, int* dataSize) {
  // The caller's buffer must hold at least the value; on success dataSize becomes its exact size,
  // e.g. 8 for a double.
  if (*dataSize < int(sizeof value)) return ONI_STATUS_BAD_PARAMETER;
  std::memcpy(data, &value, sizeof value);
  *dataSize = sizeof value;
  return ONI_STATUS_OK;
}

}  // namespace

const OniVideoMode* VirtualModes(OniSensorType sensor, int* count) {
  *count = 2;
  return sensor == ONI_SENSOR_DEPTH ? kDepthModes : kColorModes;
}

VirtualStream::VirtualStream(OniSensorType sensor, const VirtualScene& scene, FrameSource& source,
                             FramePacer& pacer, oni::driver::DriverServices& driverServices,
                             std::chrono::steady_clock::time_point epoch)
    : sensor_(sensor),
      scene_(scene),
      source_(source),
      pacer_(pacer),
      driverServices_(driverServices),
      epoch_(epoch),
      mode_(sensor == ONI_SENSOR_DEPTH ? kDepthModes[0] : kColorModes[0]) {}

// Joins the frame thread, which uses this object's members, before they are destroyed.
VirtualStream::~VirtualStream() { stop(); }

int VirtualStream::BytesPerPixel() const { return sensor_ == ONI_SENSOR_DEPTH ? 2 : 3; }

// For example, 640x480 depth needs 640 * 480 * 2 = 614400 bytes.
int VirtualStream::getRequiredFrameSize() { return mode_.resolutionX * mode_.resolutionY * BytesPerPixel(); }

OniStatus VirtualStream::setProperty(int propertyId, const void* data, int dataSize) {
  if (propertyId != ONI_STREAM_PROPERTY_VIDEO_MODE) return ONI_STATUS_NOT_SUPPORTED;
  if (dataSize != int(sizeof(OniVideoMode))) return ONI_STATUS_BAD_PARAMETER;
  OniVideoMode requested;
  std::memcpy(&requested, data, sizeof requested);
  // OpenNI2 shares one driver stream among all streams of a sensor, so a
  // second client may ask for the mode that already runs.
  if (std::memcmp(&requested, &mode_, sizeof mode_) == 0) return ONI_STATUS_OK;
  // A different mode is refused while the thread runs, because the thread keeps the copy it
  // started with.
  if (frameThread_.joinable()) return ONI_STATUS_OUT_OF_FLOW;
  if (scene_.failures.modeRejected || !IsVirtualMode(sensor_, requested)) {
    driverServices_.errorLoggerAppend("VirtualQS10: video mode %dx%d format %d refused",
                                      requested.resolutionX, requested.resolutionY,
                                      int(requested.pixelFormat));
    return ONI_STATUS_NOT_SUPPORTED;
  }
  mode_ = requested;
  return ONI_STATUS_OK;
}

OniStatus VirtualStream::getProperty(int propertyId, void* data, int* dataSize) {
  // Optics depend on the resolution, so they are worked out again for each query.
  const VirtualOptics optics = OpticsForMode(mode_.resolutionX, mode_.resolutionY);
  switch (propertyId) {
    case ONI_STREAM_PROPERTY_VIDEO_MODE:
      return Answer(mode_, data, dataSize);
    case ONI_STREAM_PROPERTY_HORIZONTAL_FOV:
      return Answer(optics.horizontalFov, data, dataSize);
    case ONI_STREAM_PROPERTY_VERTICAL_FOV:
      return Answer(optics.verticalFov, data, dataSize);
    case ONI_STREAM_PROPERTY_STRIDE:
      return Answer(int(mode_.resolutionX * BytesPerPixel()), data, dataSize);
    case ONI_STREAM_PROPERTY_MIRRORING:
      return Answer(OniBool(FALSE), data, dataSize);
    case ONI_STREAM_PROPERTY_CROPPING:
      return Answer(OniCropping{FALSE, 0, 0, mode_.resolutionX, mode_.resolutionY}, data, dataSize);
    default:
      break;
  }
  // The id's offset from kPropertyFx picks fx, fy, cx or cy from values.
  if (propertyId >= kPropertyFx && propertyId <= kPropertyCy && !scene_.failures.noIntrinsics) {
    const double values[4] = {optics.intrinsics.fx, optics.intrinsics.fy, optics.intrinsics.cx,
                              optics.intrinsics.cy};
    return Answer(values[propertyId - kPropertyFx], data, dataSize);
  }
  return ONI_STATUS_NOT_SUPPORTED;
}

OniBool VirtualStream::isPropertySupported(int propertyId) {
  switch (propertyId) {
    case ONI_STREAM_PROPERTY_VIDEO_MODE:
    case ONI_STREAM_PROPERTY_HORIZONTAL_FOV:
    case ONI_STREAM_PROPERTY_VERTICAL_FOV:
    case ONI_STREAM_PROPERTY_STRIDE:
    case ONI_STREAM_PROPERTY_MIRRORING:
    case ONI_STREAM_PROPERTY_CROPPING:
      return TRUE;
    default:
      // Mirrors getProperty, so the intrinsics are unsupported exactly when they are not answered.
      return propertyId >= kPropertyFx && propertyId <= kPropertyCy && !scene_.failures.noIntrinsics;
  }
}

OniStatus VirtualStream::start() {
  const bool fails = sensor_ == ONI_SENSOR_DEPTH ? scene_.failures.depthStart : scene_.failures.colorStart;
  if (fails) {
    driverServices_.errorLoggerAppend("VirtualQS10: %s stream failed to start",
                                      sensor_ == ONI_SENSOR_DEPTH ? "depth" : "color");
    return ONI_STATUS_ERROR;
  }
  // A second start while running succeeds without a second thread.
  if (frameThread_.joinable()) return ONI_STATUS_OK;
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    // Clears a flag left by an earlier stop(); otherwise the new thread would end at its first
    // wait.
    stopRequested_ = false;
  }
  if (scene_.pace == ScenePace::kPerRead) {
    // The stream joins the pacer before its thread can call NextFrame.
    pacer_.Join(this);
    frameThread_ = std::thread(&VirtualStream::RunPerRead, this, mode_);
  } else {
    frameThread_ = std::thread(&VirtualStream::Run, this, mode_);
  }
  return ONI_STATUS_OK;
}

void VirtualStream::stop() {
  // With no thread this does nothing, so the destructor after an explicit stop() is harmless.
  if (!frameThread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopRequested_ = true;
  }
  stopSignal_.notify_all();
  // RunPerRead ends when NextFrame returns a negative number or, once stalled, when the flag is
  // set; both happen before the join.
  pacer_.Leave(this);
  frameThread_.join();
}

void VirtualStream::Run(OniVideoMode runMode) {
  using Clock = std::chrono::steady_clock;
  // The scene's rate overrides the mode's: at 15 fps the period is about 66.7 ms.
  const int rate = scene_.frameRate > 0 ? scene_.frameRate : runMode.fps;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
  const int stallAfter =
      sensor_ == ONI_SENSOR_DEPTH ? scene_.failures.depthStallAfter : scene_.failures.colorStallAfter;
  int delivered = 0;
  Clock::time_point next = Clock::now();
  std::unique_lock<std::mutex> lock(stopMutex_);
  // The first deadline is now, so the first frame comes at once; the loop ends only when
  // wait_until finds stopRequested_ set.
  while (!stopSignal_.wait_until(lock, next, [this] { return stopRequested_; })) {
    // Unlocked while delivering, so stop() never waits for a frame to be filled.
    lock.unlock();
    // With stallAfter 3, frames 0 to 2 are delivered; then the loop keeps ticking without
    // delivering until stopped.
    if (stallAfter < 0 || delivered < stallAfter) {
      // The timestamp is the scheduled time since the epoch, not the moment of delivery.
      const double seconds = std::chrono::duration<double>(next - epoch_).count();
      Deliver(runMode, source_.FrameNumberAt(seconds), seconds, delivered++, false);
    }
    lock.lock();
    next += period;
    // After a hiccup, carry on from now instead of delivering a burst.
    const Clock::time_point now = Clock::now();
    // With a 33 ms period, a lag of more than one period resets the schedule to now; a smaller lag
    // is kept, and the next frame comes without waiting.
    if (next + period < now) next = now;
  }
}

void VirtualStream::RunPerRead(OniVideoMode runMode) {
  const int stallAfter =
      sensor_ == ONI_SENSOR_DEPTH ? scene_.failures.depthStallAfter : scene_.failures.colorStallAfter;
  int delivered = 0;
  for (int frame = pacer_.NextFrame(this); frame >= 0; frame = pacer_.NextFrame(this)) {
    // A stallAfter of 0 delivers no frame at all.
    if (stallAfter >= 0 && delivered >= stallAfter) {
      // Never caught up, the stream holds back the pacer: the other stream
      // gets no new frame either, as a reader of a stalled device sees.
      std::unique_lock<std::mutex> lock(stopMutex_);
      stopSignal_.wait(lock, [this] { return stopRequested_; });
      return;
    }
    // Per-read frames take their time from the frame number, not from the clock.
    Deliver(runMode, frame, source_.SecondsOfFrame(frame), delivered++, true);
  }
}

void VirtualStream::Deliver(const OniVideoMode& runMode, int frameNumber, double seconds, int frameIndex,
                            bool paced) {
  OniFrame* frame = getServices().acquireFrame();
  if (frame == nullptr) {
    // Lost: the reader's wait runs out rather than the pacer waiting for ever.
    if (paced) pacer_.HandingOver(this, frameNumber);
    return;
  }
  // A misbehaving driver sends frames smaller than the mode it agreed to.
  const int shrink = scene_.failures.shrunkFrames ? 2 : 1;
  // For example, 1280x720 shrunk gives a 640x360 frame that still carries the 1280x720 videoMode.
  const int width = runMode.resolutionX / shrink, height = runMode.resolutionY / shrink;
  source_.Fill(sensor_, width, height, frameNumber, frame->data);
  frame->dataSize = width * height * BytesPerPixel();
  frame->sensorType = sensor_;
  // Seconds become microseconds: 1.5 s gives 1500000.
  frame->timestamp = uint64_t(seconds * 1e6);
  frame->frameIndex = frameIndex;
  frame->width = width;
  frame->height = height;
  frame->videoMode = runMode;
  frame->croppingEnabled = FALSE;
  frame->cropOriginX = 0;
  frame->cropOriginY = 0;
  frame->stride = width * BytesPerPixel();
  // The pacer is told before the frame is raised, on the same path as a lost frame.
  if (paced) pacer_.HandingOver(this, frameNumber);
  raiseNewFrame(frame);
  // Hands back the reference taken by acquireFrame after raising the frame.
  getServices().releaseFrame(frame);
}
