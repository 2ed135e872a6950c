#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tarvel3d.h"

namespace {

// The application finds the edit functions by their plain names in
// libtarvel3d's dynamic symbol table.
TEST(ExportedNames, EveryMeshEditFunctionIsInTheDynamicSymbolTable) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&KZE_ObjectFillHole), &info), 0);
  void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << info.dli_fname;
  for (const char* name : {"KZE_ObjectFillHole", "KZE_SelectAbnormalTriangles", "HC_Laplacian_SmoothMesh",
                           "KZE_AverageMesh", "OnEditDelTriangles", "ResetSelectLabel"}) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  dlclose(library);
}

}  // namespace
