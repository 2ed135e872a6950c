/*
 * Holds the process-wide Editor settings and the parser they are read through, and ties both to
 * set_edit.xml under workFolder. A failed load ends the process with status 1, while a save does
 * nothing until settingsParser exists.
 */
#include "editor_settings.h"

#include <string>

#include "app_config.h"
#include "platform/dialogs.h"
#include "smooth_slider.h"
#include "startup.h"

EditorSettings Editor;
ulvo::XmlParser3D* settingsParser = nullptr;

namespace {

constexpr int kConfigurationFailureStatus = 1;

std::string SettingsPath() { return std::string(workFolder) + "/set_edit.xml"; }

}  // namespace

void LoadEditorSettings() {
  std::string reason;
  if (!ReadEditorSettings(*settingsParser, SettingsPath(), Editor, &reason)) {
    platform::MessageBox("Please check set_edit.xml! " + reason, std::string("Configuration error"), MB_OK);
    TerminateSelf(kConfigurationFailureStatus);
  }
}

void SaveEditorSettings() {
  if (settingsParser != nullptr) {
    WriteEditorSettings(*settingsParser, SettingsPath(), Editor, smoothSlider.knobX, sizeModeName);
  }
}
