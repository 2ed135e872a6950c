#include "app_config.h"

#include <iostream>

char configFolder[512] = "";
std::string resolutionName;
std::string sizeModeName;
std::map<std::string, std::array<RoiRect, 3>> roiTable;
std::map<std::string, std::map<std::string, std::array<int, 3>>> distanceThresholds;
std::map<std::string, bool> savedDisplayFlags;
std::map<std::wstring, std::wstring> toolbarLabels;
std::wstring uiFontFace;
float lightVector[3] = {0, 0, 1};

std::string SizeModeName(int sizeMode) {
  switch (sizeMode) {
    case 0:
      std::cout << "Editor.SizeMode 0 (default) has no scan set-up; starting with small" << std::endl;
      return "small";
    case 1:
      return "small";
    case 3:
      return "large";
    default:
      return "medium";
  }
}

std::string ResolutionName(int resolutionMode) { return resolutionMode == 1 ? "640x480" : "1280x720"; }
