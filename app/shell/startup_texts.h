#pragma once

// Texts of the start-up's boxes of our own: an installation file that the
// program cannot start without.

namespace startup_texts {

constexpr const char* kConfigurationCaption = "Configuration error";
// Followed by the pack's path and what is wrong with it.
constexpr const char* kCheckEnglishPack = "Please check resource_en.bin! ";
// Follows the camera-missing text; followed by the reader's reason.
constexpr const char* kCameraJsonUnreadable = "camera.json cannot be read: ";

}  // namespace startup_texts
