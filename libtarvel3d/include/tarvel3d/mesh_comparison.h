#pragma once

// Mesh comparison: a compared mesh (a scan) against a reference mesh. Point-pair
// alignment, ICP registration, signed distances, histogram, CSV export, colour
// scales and the colour bar with its labels.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tarvel3d/export.h"
#include "tarvel3d/triangle_mesh.h"
#include "tarvel3d/types.h"

namespace ulvo {

// One anchor point as handed out by the comparison: both triples hold the
// picked position.
struct TARVEL3D_API VERTEX3F {
  float x, y, z;
  float x2, y2, z2;
};

// The colour of one colour-scale step, red, green, blue.
struct TARVEL3D_API COLOR3UC {
  unsigned char r, g, b;
};

// Steps of one colour scale by position in [0, 1].
using ColorScale = std::map<float, COLOR3UC>;

// Kept for callers that exchange it; the comparison never fills one.
struct TARVEL3D_API ColorScaleBar {
  uint32_t width;
  uint32_t height;
  uint64_t pixels;
  uint32_t labelCount;
  uint64_t labels;
  uint64_t labelSizes;
};

// Width and height of one label image, in pixels.
struct TARVEL3D_API SIZE {
  int32_t cx;
  int32_t cy;
};

// A similarity as the registration produces it, applied as s * R * p + T.
// hasRotation false means R is the identity.
struct TARVEL3D_API ScaledTransformation {
  bool hasRotation = false;
  float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
  float T[3] = {0, 0, 0};
  float s = 1.0f;
};

struct MeshComparisonRecord;

// The comparison workspace. A handle over one shared record: copies and
// assignments share the record, which goes with the last handle. Every
// member is called from one thread; distances and registration use up to 4
// worker threads internally and return when they are done.
class TARVEL3D_API MeshComparison {
 public:
  MeshComparison();
  MeshComparison(const MeshComparison& other);
  ~MeshComparison();
  // Shares other's record.
  MeshComparison& operator=(const MeshComparison& other);

  // Load the compared or reference mesh from a mesh file; false (nothing
  // changed) when the file cannot be read.
  bool loadCompMesh(const char* path);
  bool loadRefMesh(const char* path);
  // The same from a TriangleMesh* the caller has read from a mesh file, so
  // the file is not read again: the mesh gets its normals computed afresh,
  // as a load does, and the comparison keeps a copy (the caller keeps and
  // releases its mesh). False (nothing changed) for a null mesh or when the
  // copy cannot be made.
  bool loadCompMeshFrom(void* mesh);
  bool loadRefMeshFrom(void* mesh);
  // Takes a copy of the caller's TriangleMesh* as the compared mesh (the
  // caller keeps its mesh, which receives normals when it had none).
  bool setCompMesh(void* mesh);
  // The TriangleMesh of the compared or reference role, or null. The mesh
  // stays owned by the comparison (never release it); it is valid until the
  // next load or set of that role, or Reset.
  void* getCompMesh();
  void* getRefMesh();

  // Anchor points picked on the compared (aligned) and the reference mesh.
  void addAlignedPoint(float x, float y, float z);
  void addReferencePoint(float x, float y, float z);
  void clearAlignedPoints();
  void clearRefPoints();
  std::vector<VERTEX3F> getAlignedPoints();
  std::vector<VERTEX3F> getReferencePoints();

  // Back to the empty state; the colour scales stay.
  void Reset();
  // Prints the four bounding boxes when both meshes are present.
  void GetBBoxInfos();

  // Moves the compared mesh (and its anchors) by the rigid transform that
  // maps its three anchors onto the reference anchors; false on failure.
  bool Align();
  // ICP refinement of the compared mesh onto the reference mesh; false when
  // a mesh is missing, the settings are unusable or the registration failed.
  bool Register(float minRmsDecrease, int samplingLimit, bool retriangulateModel);

  // Signed distances of the compared vertices to the reference mesh, on 4
  // threads; with bestOctreeLevel the octree level is chosen by cost.
  bool ComputeMeshDistances(bool bestOctreeLevel);
  // Unsigned approximate distances at octree level 7.
  bool ComputeMeshAproxDistance();
  // Histogram of the distances over their [min, max] in binCount bins.
  void GenHistogram(size_t binCount);
  // A bins x bins RGBA bar image of the histogram (delete[] by the caller),
  // or null without bins.
  unsigned char* GenHistogramImg(int& width, int& height);
  // Writes the histogram as CSV lines "bin,count,lo,hi,"; an existing file
  // is replaced only by a complete one. False when nothing was written (no
  // distances, or the file could not be written whole: a line on standard
  // output then says why); GetMeshFileError gives the reason.
  bool ExportToCSV(const char* path);

  // Colour scales by name; a step maps a position in [0, 1] to a colour.
  bool AddColorScale(std::string name);
  bool AddColorStep(std::string name, float position, unsigned char r, unsigned char g, unsigned char b);
  void ClearColorScale();
  // The scale's steps (owned by the comparison), or null.
  std::map<float, COLOR3UC>* GetColorScale(std::string name);
  unsigned GetColorScaleSize();
  // Colours the compared mesh by distance over mean -/+ k deviations.
  bool GenCompMeshDistanceColors(std::string name, float k);
  // A 1 x bins BGRA colour bar of the scale, black rows at the steps
  // (delete[] by the caller), or null.
  unsigned char* GenColorbarBuf(std::string name, int& width, int& height);
  // n RGBA label images of the values from mean - k dev to mean + k dev (or
  // offsets from the mean when symmetric), sizes in sizes[0..n-1]; the
  // caller delete[]s every image and the array.
  unsigned char** GenColorbarText(float k, int n, SIZE* sizes, bool symmetric);
  // One label per step of the named scale, at the step's value.
  unsigned char** GenColorbarText(float k, std::string name, SIZE* sizes);

 private:
  bool isValid();
  int determineBestOctreeLevel(double maxSearchDist);
  int getBestOctreeLevel();

  MeshComparisonRecord* record_;
};

}  // namespace ulvo
