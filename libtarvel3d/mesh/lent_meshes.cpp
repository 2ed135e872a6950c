#include "mesh/lent_meshes.h"

#include <mutex>
#include <new>
#include <unordered_set>

namespace {

struct LentMeshRegistry {
  // Written by the comparison when it builds or drops a mesh, read by the
  // release paths of the mesh library; both may run on any thread.
  std::mutex mutex;
  std::unordered_set<const TriangleMesh*> meshes;
};

LentMeshRegistry& Registry() {
  // Never destroyed: meshes may be released during static destruction.
  static LentMeshRegistry* registry = new LentMeshRegistry;
  return *registry;
}

}  // namespace

bool RegisterLentMesh(const TriangleMesh* mesh) {
  if (!mesh) return false;
  try {
    LentMeshRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.meshes.insert(mesh);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void UnregisterLentMesh(const TriangleMesh* mesh) {
  LentMeshRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.meshes.erase(mesh);
}

bool IsLentMesh(const TriangleMesh* mesh) {
  if (!mesh) return false;
  LentMeshRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.meshes.count(mesh) != 0;
}
