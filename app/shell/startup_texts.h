#pragma once

// Texts of the start-up's boxes of our own: an installation file that the
// program cannot start without, a work folder another program runs in.

namespace startup_texts {

constexpr const char* kConfigurationCaption = "Configuration error";
// Followed by the pack's path and what is wrong with it.
constexpr const char* kCheckEnglishPack = "Please check resource_en.bin! ";
// Follows the camera-missing text; followed by the reader's reason.
constexpr const char* kCameraJsonUnreadable = "camera.json cannot be read: ";

// The work folder's path goes between the two.
constexpr const char* kAlreadyRunsCaption = "Error";
constexpr const char* kAlreadyRunsIn = "Tarvel 3D already runs in the folder ";
constexpr const char* kAlreadyRunsAdvice =
    ". One folder serves one running program: use that one, or start this one in another folder.";
// Followed by the lock file's path and the reason.
constexpr const char* kNoWorkFolderLock = "No guard against a second program in the work folder: ";

}  // namespace startup_texts
