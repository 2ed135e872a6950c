#include <dlfcn.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "tarvel3d.h"

namespace {

// libtarvel3d as the application loads it, found through one of its
// functions.
class ExportedNames : public testing::Test {
 protected:
  void SetUp() override {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&ReleaseTriMeshModel), &info), 0);
    library_ = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library_, nullptr) << info.dli_fname;
  }
  void TearDown() override {
    if (library_ != nullptr) dlclose(library_);
  }
  void ExpectExported(std::initializer_list<const char*> names) {
    for (const char* name : names) EXPECT_NE(dlsym(library_, name), nullptr) << name;
  }

  void* library_ = nullptr;
};

// The application finds these by name in libtarvel3d's dynamic symbol table.
TEST_F(ExportedNames, EveryMeshFunctionAndViewVariableIsInTheDynamicSymbolTable) {
  ExpectExported({"GetVertexBuffer",
                  "GetTriangleBuffer",
                  "GetNormalBuffer",
                  "GetColorBuffer",
                  "GetTexcoordBuffer",
                  "GetTriangles",
                  "GenerateNormal",
                  "ReleaseTriMeshModel",
                  "GetPoint3fComp",
                  "SetPoint3fComp",
                  "GetIndex3iComp",
                  "GetColorRGBComp",
                  "SetColorRGBComp",
                  "CalculateNormal",
                  "getObjectHeightMinPosition",
                  "GetRotMatrix",
                  "GetRotateMatrixByVector",
                  "MultiplyMatrix33",
                  "NormalizeRotMatrix",
                  "RotateObj",
                  "RotateObjByAxis",
                  "SelectTriangle",
                  "SpecificPointScale",
                  "TransformObject",
                  "ulvoApplyTransformMesh",
                  "pObj",
                  "MeshNum",
                  "Roate",
                  "Scale",
                  "Center",
                  "Trans",
                  "Pivot",
                  "SelTriLabel",
                  "BasePointNum",
                  "CameraRotate",
                  "CameraTrans",
                  "RoateVector",
                  "Roate_tmp",
                  "ScaleObj",
                  "IsLighting",
                  "iWidth",
                  "iHeight",
                  "Vx1",
                  "Vx2",
                  "Vy1",
                  "Vy2",
                  "Vz1",
                  "Vz2",
                  "SelectNode",
                  "SelectTri",
                  "SelectEdge",
                  "seltri_scale",
                  "after_seltri_scale",
                  "preindex_Triangle",
                  "seltripos_x",
                  "seltripos_y",
                  "pre_seltirpos_x",
                  "pre_seltirpos_y",
                  "local_obj_centerx",
                  "local_obj_centery",
                  "aftersel_mousex",
                  "aftersel_mousey"});
  // That the variables a program writes are those the library reads shows in
  // the view tests, which link the shared library too, set them and call in.
  // Internal operations stay private.
  EXPECT_EQ(dlsym(library_, "_Z15CopyMeshContextP19TriangleMeshContextPKS_"), nullptr);
}

// The application finds the edit functions by their plain names.
TEST_F(ExportedNames, EveryMeshEditFunctionIsInTheDynamicSymbolTable) {
  ExpectExported({"KZE_ObjectFillHole", "KZE_FillHoles", "KZE_SelectAbnormalTriangles",
                  "HC_Laplacian_SmoothMesh", "KZE_AverageMesh", "OnEditDelTriangles", "ResetSelectLabel"});
}

}  // namespace
