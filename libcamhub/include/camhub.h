#pragma once

// The public interface of libcamhub: the camera object that loads a camera
// plug-in by model name, the plug-in contract itself, and the JSON and XML
// property-tree file wrappers every configuration file passes through.

#include <boost/property_tree/ptree.hpp>
#include <cstdint>
#include <ostream>
#include <string>

// libcamhub is built with hidden visibility; CAMHUB_API marks its exports.
// A module that compiles the wrappers into itself (a camera plug-in, a fuzz
// target) defines CAMHUB_EMBEDDED so its copy stays private to it.
#if defined(CAMHUB_EMBEDDED)
#define CAMHUB_API
#elif defined(CAMHUB_BUILDING)
#define CAMHUB_API __attribute__((visibility("default")))
#else
#define CAMHUB_API
#endif
#define CAMHUB_C extern "C" CAMHUB_API

// A region of interest in pixels; plug-ins may ignore it.
struct RoiRect {
  int32_t x, y, width, height;
};
static_assert(sizeof(RoiRect) == 16, "RoiRect layout");

namespace ulvo {

using ptree = boost::property_tree::ptree;

// The camera plug-in contract. Both sides must agree on the slot order of
// the virtual operations; nothing else of the object is visible outside.
// Frame buffers are the caller's: colour width x height x 3 bytes (B, G, R),
// depth width x height 16-bit values registered to colour, 0 = no depth.
class IDepthCam {
 public:
  virtual ~IDepthCam() {}
  // Opens and configures the device from the camera configuration file.
  virtual bool InitCamera(const char* configPath) = 0;
  // Reads one colour and one depth frame; a buffer that could not be
  // filled is left zeroed and the result is false.
  virtual bool GetFrame(unsigned char* bgr, unsigned short* depth) = 0;
  // The serial number as a new[] text owned by the caller.
  virtual const char* GetSerialNumber() = 0;
};

// The three exports every plug-in library carries, bound by these names.
// CreateCamera never touches a device; it sets *status to 0 or -1 and writes
// the model name into deviceName (at least kDeviceNameBytes bytes).
using CreateCameraFn = IDepthCam* (*)(int* status, char* deviceName);
using DeleteCameraFn = void (*)(IDepthCam* camera);
using ConvertDepthTo3DWorldFn = void (*)(float* xyz, IDepthCam* camera, RoiRect* roi);
constexpr int kDeviceNameBytes = 100;

// Configuration and resource files are read through these. They open a file
// without waiting for a FIFO's writer, so a FIFO, like a folder or a device,
// is a file that cannot be opened instead of a start that hangs for ever.
enum class FileRead { kRead, kCannotOpen, kReadError };

// Reads the regular file at fileName into text; kCannotOpen when it cannot
// be opened or is anything but a regular file.
CAMHUB_API FileRead ReadRegularFile(const std::string& fileName, std::string& text);

// Whether fileName is a regular file that can be opened for reading.
CAMHUB_API bool CanOpenRegularFile(const std::string& fileName);

// Why fileName is no regular file that can be opened for reading, for a
// user to read: "the file is missing", "it is a folder", "it is a FIFO",
// "it is not a regular file" or the system's text ("Too many levels of
// symbolic links", "Permission denied"). Empty when it can be opened.
CAMHUB_API std::string RegularFileProblem(const std::string& fileName);

// A JSON file as a property tree (`.` separates path parts).
class CAMHUB_API JsonParser : public ptree {
 public:
  JsonParser();
  JsonParser(const JsonParser& other);
  JsonParser& operator=(const JsonParser& other);
  ~JsonParser();

  // Replaces this tree with the file's content and returns a copy of it.
  // Throws json_parser_error ("cannot open file", also for anything but a
  // regular file, such as a folder or a FIFO; "read error"; or a parse
  // error; the tree is unchanged then).
  ptree Read(std::string fileName);
  // Writes tree as indented JSON; throws json_parser_error on failure.
  void Write(std::string fileName, ptree tree);
};

// An XML file as a property tree. Reading never throws: a failure prints
// the error text and leaves the tree as it was.
class CAMHUB_API XmlParser3D : public ptree {
 public:
  XmlParser3D();
  XmlParser3D(const XmlParser3D& other);
  XmlParser3D& operator=(const XmlParser3D& other);
  ~XmlParser3D();

  // Replaces this tree with the file's content when it parses; returns a
  // copy of the tree either way.
  ptree Read(std::string fileName);
  // Writes tree with a UTF-8 declaration, one tab per level; throws
  // xml_parser_error on failure.
  void Write(std::string fileName, ptree tree);
  // The same into stream, which gets the classic locale; throws
  // xml_parser_error "write error" when stream fails.
  void Write(std::ostream& stream, ptree tree);
  // The text at path in this tree; throws ptree_bad_path when it is absent.
  std::string get(std::string path);
};

class Camera;

}  // namespace ulvo

// Converts the depth frame of the camera's last successful GetFrame into
// width x height x 3 floats (millimetres, x right, y up, z away) in xyz.
// Without a loaded plug-in camera it prints an error line and writes nothing.
CAMHUB_C void convertDepthTo3DWorld(float* xyz, ulvo::Camera* camera, RoiRect roi);

namespace ulvo {

// The application's door to a camera: reads the model from camera.json in
// the root directory (the current directory at the first construction in
// the process), loads camera/<model>/libDepthCam<model>.so below it and
// forwards to the plug-in's camera object. Not copyable: it owns the module.
class CAMHUB_API Camera {
 public:
  // The set-up used for scanning; failures only print their line.
  Camera();
  // The same, reporting 0 (camera object made) or -1 in status and the
  // device name in deviceName (at least kDeviceNameBytes bytes).
  Camera(int& status, char* deviceName);
  ~Camera();
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  // Opens the device from the camera configuration file; text is unused.
  // Property-tree exceptions of the configuration read pass through.
  bool InitCamera(const char* configPath, std::string text);
  // Why the last InitCamera returned false: the last line the plug-in
  // printed then (a plug-in prints its reason last), or that no plug-in is
  // loaded and why. Empty after a success or before any InitCamera.
  const std::string& InitFailure() const;
  // Why construction made no camera object (camera.json that cannot be
  // read or names no known model, a plug-in that cannot be loaded or
  // reports no camera), for a user to read; empty when it made one.
  const std::string& LoadFailure() const;
  // Reads one BGR and one depth frame; false without a camera object.
  bool GetFrame(unsigned char* colour, unsigned short* depth);
  // The serial number as a new[] text the caller deletes; null without a
  // camera object.
  const char* GetSerialNumber();

 private:
  void Load(int& status, char* deviceName, bool statusForm);
  bool BindExports();
  void Unload();

  void* pluginModule = nullptr;
  IDepthCam* pluginCamera = nullptr;
  CreateCameraFn createCamera_ = nullptr;
  DeleteCameraFn deleteCamera_ = nullptr;
  ConvertDepthTo3DWorldFn convertDepth_ = nullptr;
  std::string initFailure_;
  std::string loadFailure_;

  friend void ::convertDepthTo3DWorld(float* xyz, Camera* camera, RoiRect roi);
};

}  // namespace ulvo
