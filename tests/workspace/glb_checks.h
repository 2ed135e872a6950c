#pragma once

// The GLB converter's files and the independent check of its output: the
// npm package gltf-validator (installed by scripts/setup into the cache),
// run through validate_glb.js beside this header.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// main.py of the run tree's sources.
inline std::filesystem::path ConverterScript() {
  return std::filesystem::path(TARVEL_SOURCE_DIR) / "app" / "run_tree" / "main.py";
}

// The folder holding node_modules/gltf-validator, by the setup's rule.
inline std::filesystem::path ValidatorPrefix() {
  if (const char* prefix = std::getenv("GLTF_VALIDATOR_PREFIX")) return prefix;
  if (const char* cache = std::getenv("TARVEL_CACHE_DIR"))
    return std::filesystem::path(cache) / "gltf-validator";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "/") / ".cache" / "tarvel3d" / "gltf-validator";
}

inline bool HaveValidator() {
  return std::system("command -v node >/dev/null 2>&1") == 0 &&
         std::filesystem::exists(ValidatorPrefix() / "node_modules" / "gltf-validator" / "package.json");
}

struct ValidatorReport {
  int status = -1;     // 0 no error, 1 errors, else the check did not run
  std::string report;  // the validator's JSON report
};

inline ValidatorReport ValidateGlb(const std::string& path) {
  const std::string script =
      (std::filesystem::path(TARVEL_SOURCE_DIR) / "tests" / "workspace" / "validate_glb.js").string();
  ValidatorReport result;
  FILE* pipe = ::popen(
      ("node '" + script + "' '" + ValidatorPrefix().string() + "' '" + path + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.report.append(buffer, got);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
