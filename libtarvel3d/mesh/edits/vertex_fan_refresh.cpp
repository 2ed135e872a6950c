#include "mesh/edits/vertex_fan_refresh.h"

#include <algorithm>
#include <vector>

// A vertex's label and normal depend only on its own triangles, taken in
// ascending order. So the whole-mesh passes, run on a small mesh made of the
// listed vertices' triangles in their original order, give those vertices
// exactly the values the passes over the whole mesh would.
bool VertexFanRefresher::Refresh(const std::vector<int>& vertices, bool labels, bool normals) {
  if (vertices.empty() || (!labels && !normals)) return true;
  fanTriangles_.clear();
  for (int v : vertices) {
    int count = 0;
    const int* fan = mesh_->GetTriangles(v, &count);
    if (fan == nullptr) return false;
    fanTriangles_.insert(fanTriangles_.end(), fan, fan + count);
  }
  std::sort(fanTriangles_.begin(), fanTriangles_.end());
  fanTriangles_.erase(std::unique(fanTriangles_.begin(), fanTriangles_.end()), fanTriangles_.end());

  int vertexCount = 0;
  const Point3f* p = mesh_->GetVertexBuffer(&vertexCount);
  if (static_cast<int>(localIndex_.size()) < vertexCount) localIndex_.resize(vertexCount, -1);
  localPoints_.clear();
  auto local = [&](int v) {
    if (localIndex_[v] < 0) {
      localIndex_[v] = static_cast<int>(used_.size());
      used_.push_back(v);
      localPoints_.push_back(p[v]);
    }
    return localIndex_[v];
  };
  for (int v : vertices) local(v);
  const Index3i* tris = mesh_->GetTriangleBuffer(nullptr);
  localTriangles_.clear();
  for (int t : fanTriangles_)
    localTriangles_.push_back({local(tris[t].a), local(tris[t].b), local(tris[t].c)});

  const bool refreshed = RefreshFromFans(vertices, labels, normals);
  for (int v : used_) localIndex_[v] = -1;
  used_.clear();
  return refreshed;
}

// A fan mesh that could not be made whole would give its vertices the
// labels and normals of fewer triangles.
bool VertexFanRefresher::RefreshFromFans(const std::vector<int>& vertices, bool labels, bool normals) {
  TriangleMesh fans;
  if (fans.AddPoints(localPoints_.data(), static_cast<int>(localPoints_.size())) < 0) return false;
  if (!localTriangles_.empty() &&
      fans.AddTriangles(localTriangles_.data(), static_cast<int>(localTriangles_.size())) < 0) {
    return false;
  }
  if (labels) {
    const unsigned char* fanLabels = fans.LabelBoundaryVertex();
    unsigned char* target = mesh_->GetBoundaryBuffer();
    if (fanLabels == nullptr) return false;
    if (target != nullptr) {
      for (int v : vertices) target[v] = fanLabels[localIndex_[v]];
    }
  }
  if (normals) {
    const Point3f* fanNormals = fans.GenerateNormal();
    Point3f* target = mesh_->GetNormalBuffer();
    if (fanNormals == nullptr) return false;
    if (target != nullptr) {
      for (int v : vertices) target[v] = fanNormals[localIndex_[v]];
    }
  }
  return true;
}

bool RefreshVertexFans(TriangleMesh* mesh, const std::vector<int>& vertices, bool labels, bool normals) {
  return VertexFanRefresher(mesh).Refresh(vertices, labels, normals);
}
