/*
 * Loads the camera plug-in that camera.json names and forwards camera calls to it. Load resolves
 * the model, dlopens its library, binds three exports and asks the plug-in for a camera object.
 * Each failure sets status to -1 and records a reason in loadFailure_. Unload runs from the
 * destructor and from failing loads, and deletes that object through the plug-in before closing
 * the module. The forwarding methods act only while a plug-in camera exists.
 */
#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <vector>

#include "camera_models.h"
#include "camhub.h"
#include "last_line_tee.h"
#include "root_directory.h"

namespace ulvo {

namespace {

// Copied with its terminator (sizeof counts it) when camera.json cannot be read, so the caller's
// buffer must hold this many bytes.
constexpr char kNoCameraTypeName[] = "No Specified Camera Type!";

// A plug-in that does not terminate its name must not make us read past
// the buffer it was given.
std::string DeviceNameText(const char* deviceName) {
  return std::string(deviceName, strnlen(deviceName, kDeviceNameBytes));
}

// The status form always prints the spaced line, while the default form follows the model: D415
// gets the unspaced line and QD200 (kNone) prints none.
void PrintLoadLine(const CameraModel& model, bool statusForm, const std::string& path) {
  if (statusForm || model.defaultFormLoadLog == LoadLogStyle::kSpaced) {
    std::cout << "Load dynamic camera library : " << path << "\n";
  } else if (model.defaultFormLoadLog == LoadLogStyle::kUnspaced) {
    std::cout << "Load dynamic camera library: " << path << "\n";
  }
}

}  // namespace

Camera::Camera() {
  int status = 0;
  std::vector<char> deviceName(kDeviceNameBytes, '\0');
  Load(status, deviceName.data(), false);
}

Camera::Camera(int& status, char* deviceName) { Load(status, deviceName, true); }

Camera::~Camera() { Unload(); }

void Camera::Load(int& status, char* deviceName, bool statusForm) {
  try {
    bool firstCapture = false;
    // Paths resolve against the current directory captured at the first call in the process, so a
    // later change of directory does not move the plug-ins.
    const std::filesystem::path& root = CameraRootDirectory(firstCapture);
    if (firstCapture && !statusForm) {
      std::cout << "[libcamhub] DLL root directory : " << root.string() << std::endl;
    }

    const std::string jsonPath = (root / "camera.json").string();
    // An empty problem means a readable regular file; otherwise it is the reason, such as "the
    // file is missing".
    if (const std::string problem = RegularFileProblem(jsonPath); !problem.empty()) {
      std::cout << "ulvo::Camera() can not open file : " << jsonPath << "\n";
      loadFailure_ = "camera.json cannot be read: " + jsonPath + ": " + problem;
      status = -1;
      std::memcpy(deviceName, kNoCameraTypeName, sizeof kNoCameraTypeName);
      return;
    }
    // A malformed file or a missing key leaves the constructor as the
    // property-tree exception; nothing is loaded yet at this point.
    JsonParser parser;
    const std::string value = parser.Read(jsonPath).get<std::string>("camera");
    const CameraModel* model = FindCameraModel(value);
    if (model == nullptr) {
      std::cout << "camera.json error\n";
      loadFailure_ = "camera.json names no known camera model: \"" + value + "\"";
      status = -1;
      return;
    }
    std::cout << (statusForm ? model->statusFormLine : model->defaultFormLine);

    const std::string pluginPath = (root / "camera" / model->folder / model->library).string();
    PrintLoadLine(*model, statusForm, pluginPath);
    // RTLD_NOW resolves every symbol at load, so a plug-in with an unmet dependency fails here
    // instead of at its first call.
    pluginModule = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (pluginModule == nullptr) {
      const char* error = dlerror();
      std::cout << "Failed to load library.\n";
      if (model->logsLoadError) std::cout << "GetLasetError return " << (error ? error : "") << "\n";
      loadFailure_ =
          "The camera library cannot be loaded: " + std::string(error ? error : pluginPath.c_str());
      status = -1;
      return;
    }
    // BindExports records the missing export itself, and Unload closes the module since no camera
    // exists yet.
    if (!BindExports()) {
      Unload();
      status = -1;
      return;
    }

    IDepthCam* camera = createCamera_(&status, deviceName);
    // A nonzero status and a null object both count as failure; the module stays open until the
    // destructor's Unload closes it.
    if (status != 0 || camera == nullptr) {
      deleteCamera_(camera);
      status = -1;
      std::cout << "Create camera fail\n";
      loadFailure_ = "The camera library " + pluginPath + " made no camera.";
      return;
    }
    pluginCamera = camera;
    std::cout << "Create camera success\n";
    std::cout << "Device name : " << DeviceNameText(deviceName) << "\n";
  } catch (const std::bad_alloc&) {
    std::cout << "ulvo::Camera() out of memory\n";
    loadFailure_ = "Out of memory.";
    Unload();
    status = -1;
  }
}

// Looks up all three exports and stores them only when each was found, reporting the first missing
// name in table order.
bool Camera::BindExports() {
  struct Export {
    const char* name;
    void* address;
  };
  Export exports[] = {{"CreateCamera", dlsym(pluginModule, "CreateCamera")},
                      {"DeleteCamera", dlsym(pluginModule, "DeleteCamera")},
                      {"ConvertDepthTo3DWorld", dlsym(pluginModule, "ConvertDepthTo3DWorld")}};
  for (const Export& entry : exports) {
    if (entry.address == nullptr) {
      std::cout << "Failed to find " << entry.name << " in camera library.\n";
      loadFailure_ = "The camera library lacks " + std::string(entry.name) + ".";
      return false;
    }
  }
  createCamera_ = reinterpret_cast<CreateCameraFn>(exports[0].address);
  deleteCamera_ = reinterpret_cast<DeleteCameraFn>(exports[1].address);
  convertDepth_ = reinterpret_cast<ConvertDepthTo3DWorldFn>(exports[2].address);
  return true;
}

// Deletes the camera through the plug-in's DeleteCamera while its code is still mapped; the
// cleared pointers make a second call a no-op.
void Camera::Unload() {
  if (pluginModule == nullptr) return;
  if (pluginCamera != nullptr && deleteCamera_ != nullptr) deleteCamera_(pluginCamera);
  pluginCamera = nullptr;
  createCamera_ = nullptr;
  deleteCamera_ = nullptr;
  convertDepth_ = nullptr;
  dlclose(pluginModule);
  pluginModule = nullptr;
}

// Each call clears the last reason; with no plug-in, the reason carries loadFailure_ too.
bool Camera::InitCamera(const char* configPath, std::string /*text*/) {
  initFailure_.clear();
  if (pluginCamera == nullptr) {
    initFailure_ = "No camera plug-in is loaded.";
    if (!loadFailure_.empty()) initFailure_ += " " + loadFailure_;
    return false;
  }
  bool opened = false;
  {
    // Redirects std::cout for this scope only, so the plug-in's last printed line becomes the
    // failure reason and the success line below is not captured.
    const LastLineTee pluginLines(std::cout);
    opened = pluginCamera->InitCamera(configPath);
    if (!opened) initFailure_ = pluginLines.LastLine();
  }
  if (!opened) return false;
  std::cout << "Initialize specified camera successfully." << std::endl;
  return true;
}

const std::string& Camera::InitFailure() const { return initFailure_; }

const std::string& Camera::LoadFailure() const { return loadFailure_; }

bool Camera::GetFrame(unsigned char* colour, unsigned short* depth) {
  return pluginCamera != nullptr && pluginCamera->GetFrame(colour, depth);
}

const char* Camera::GetSerialNumber() {
  return pluginCamera != nullptr ? pluginCamera->GetSerialNumber() : nullptr;
}

}  // namespace ulvo

// The plug-in receives a pointer to a local copy, so the caller's roi is never touched.
void convertDepthTo3DWorld(float* xyz, ulvo::Camera* camera, RoiRect roi) {
  // A camera whose plug-in refused to make an object still holds the module;
  // its conversion would get a null camera.
  if (camera == nullptr || camera->pluginModule == nullptr || camera->pluginCamera == nullptr) {
    std::cout << "convert depth to 3d world error\n";
    return;
  }
  RoiRect region = roi;
  camera->convertDepth_(xyz, camera->pluginCamera, &region);
}
