// libFuzzer target: arbitrary bytes as a .tgl file through ImportFile.
#include "mesh_file_fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mesh_fuzzing::QuietStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mesh_fuzzing::ImportAndRewrite(data, size, "tgl", kExportTgl);
  return 0;
}
