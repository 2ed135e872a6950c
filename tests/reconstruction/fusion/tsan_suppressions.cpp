// ThreadSanitizer suppressions of this test program (read by the runtime at
// start-up; unused in other builds).
//
// The integration updates voxels without a lock. Two workers integrate only
// chunks that are not neighbours in the point order, but where a surface
// folds back closely, points of distant chunks can splat into the same voxel
// at the same moment; one of the two updates is then lost. That costs one
// observation of one voxel and is accepted in exchange for lock-free
// integration, so the races on the voxel running averages are suppressed.
// Nothing else is: grain allocation, the grid cells and the data limits are
// race-free by construction.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:UpdateTsdfVoxel\n"
         "race:UpdateColorVoxel\n";
}
