#!/usr/bin/python3
"""Open3D 0.16 on the frames of the scan benchmark, for a side-by-side figure.

Runs point-to-plane ICP of each frame against the model (the point cloud of
the fused volume) and integrates it into a ScalableTSDFVolume of the same
voxel size and truncation as the scan pipeline, then measures the result
against the ground truth exactly as bench/scan_bench does and prints the same
RESULT line.

  scan_bench --dump-frames DIR [options]      # renders, scans and writes DIR
  /usr/bin/python3 bench/peers/open3d_scan.py DIR [--model-every N]

Needs Debian's python3-open3d (run it with /usr/bin/python3). Not part of CI.
"""
import argparse
import json
import os
import sys
import time

# OpenMP starts one thread per processor of the machine, not per processor the
# process may run on: pinned to 2 cores (taskset) it would run 8 spinning
# threads on them and take several times longer. So it gets one thread per
# usable core unless told otherwise; this must happen before Open3D loads.
os.environ.setdefault("OMP_NUM_THREADS", str(len(os.sched_getaffinity(0))))

import numpy as np  # noqa: E402
import open3d as o3d  # noqa: E402

# Open3D's camera frame has y down; the scan's world is the first frame with
# y up and x mirrored: (x, y, z) -> (-x, -y, z).
FLIP = np.diag([-1.0, -1.0, 1.0, 1.0])
# The scan pipeline truncates at 3 x the larger of its voxel and its 1 mm data noise.
TRUNCATION_VOXELS = 3.0
DATA_NOISE_M = 0.001
FITNESS_TO_ACCEPT = 0.3
ICP_STEPS = 16


def load_truth(folder):
    truth = o3d.io.read_triangle_mesh(os.path.join(folder, "truth.ply"))
    seen = np.fromfile(os.path.join(folder, "seen.bin"), dtype=np.uint8)
    poses = np.loadtxt(os.path.join(folder, "poses.txt"))
    return truth, seen, poses


def pose_matrix(row):
    m = np.eye(4)
    m[:3, :4] = row[1:13].reshape(3, 4)
    return m


def distances(mesh_mm, points_mm):
    scene = o3d.t.geometry.RaycastingScene()
    scene.add_triangles(o3d.t.geometry.TriangleMesh.from_legacy(mesh_mm))
    query = o3d.core.Tensor(np.asarray(points_mm, dtype=np.float32))
    return scene.compute_distance(query).numpy()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--model-every", type=int, default=10,
                        help="frames between refreshes of the model cloud")
    parser.add_argument("--frames", type=int, default=0, help="use only the first N frames (timing runs)")
    args = parser.parse_args()
    info = json.load(open(os.path.join(args.folder, "frames.json")))
    if args.frames > 0:
        info["frames"] = min(info["frames"], args.frames)
    w, h = info["width"], info["height"]
    voxel_m = info["voxel_mm"] / 1000.0
    intrinsic = o3d.camera.PinholeCameraIntrinsic(w, h, info["fx"], info["fy"], info["cx"], info["cy"])
    units = info["depth_units_per_m"]
    lo, hi = info["depth_min_mm"] * units / 1000, info["depth_max_mm"] * units / 1000
    volume = o3d.pipelines.integration.ScalableTSDFVolume(
        voxel_length=voxel_m, sdf_trunc=TRUNCATION_VOXELS * max(voxel_m, DATA_NOISE_M),
        color_type=o3d.pipelines.integration.TSDFVolumeColorType.RGB8)
    criteria = o3d.pipelines.registration.ICPConvergenceCriteria(max_iteration=ICP_STEPS)
    estimation = o3d.pipelines.registration.TransformationEstimationPointToPlane()

    pose = np.eye(4)
    model = None
    frame_ms, accepted, rejected = [], 0, 0
    # Per frame: depth window, RGBD image and frame cloud; ICP (with the
    # KD-tree of the model it builds); integration; model refresh.
    stage_ms = {"prepare": [], "icp": [], "integration": [], "model": []}
    turn = min(info["frames_per_turn"], info["frames"] - 1)
    pose_at_turn = None
    for f in range(info["frames"]):
        depth = np.asarray(o3d.io.read_image(os.path.join(args.folder, "depth_%05d.png" % f)))
        colour = o3d.io.read_image(os.path.join(args.folder, "colour_%05d.png" % f))
        start = time.perf_counter()
        depth = np.where((depth >= lo) & (depth <= hi), depth, 0).astype(np.uint16)
        rgbd = o3d.geometry.RGBDImage.create_from_color_and_depth(
            colour, o3d.geometry.Image(depth), depth_scale=units, depth_trunc=hi / units,
            convert_rgb_to_intensity=False)
        ok = True
        cloud = None
        if model is not None:
            cloud = o3d.geometry.PointCloud.create_from_rgbd_image(rgbd, intrinsic).voxel_down_sample(voxel_m)
        t_icp = time.perf_counter()
        if cloud is not None:
            result = o3d.pipelines.registration.registration_icp(
                cloud, model, 3 * voxel_m, pose, estimation, criteria)
            ok = result.fitness >= FITNESS_TO_ACCEPT
            if ok:
                pose = result.transformation
        t_integration = time.perf_counter()
        if ok:
            volume.integrate(rgbd, intrinsic, np.linalg.inv(pose))
            accepted += 1
        else:
            rejected += 1
        t_model = time.perf_counter()
        if model is None or f % args.model_every == 0:
            model = volume.extract_point_cloud()
        end = time.perf_counter()
        frame_ms.append((end - start) * 1000.0)
        for name, a, b in (("prepare", start, t_icp), ("icp", t_icp, t_integration),
                           ("integration", t_integration, t_model), ("model", t_model, end)):
            stage_ms[name].append((b - a) * 1000.0)
        if f == turn:
            pose_at_turn = pose.copy()

    start = time.perf_counter()
    mesh = volume.extract_triangle_mesh()
    finish_ms = (time.perf_counter() - start) * 1000.0

    # Into the scan's world, in mm.
    mesh.transform(FLIP)
    mesh.scale(1000.0, center=(0, 0, 0))
    truth, seen, poses = load_truth(args.folder)
    vertices = np.asarray(mesh.vertices)
    errors = distances(truth, vertices) if len(vertices) else np.zeros(0)
    tv, tt = np.asarray(truth.vertices), np.asarray(truth.triangles)
    corners = tv[tt[seen.astype(bool)]]
    centroids = corners.mean(axis=1)
    areas = 0.5 * np.linalg.norm(np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0]), axis=1)
    covered = distances(mesh, centroids) <= info["voxel_mm"] if len(vertices) else np.zeros(len(areas), bool)
    completeness = float(areas[covered].sum() / areas.sum())

    true_turn = FLIP @ pose_matrix(poses[turn]) @ FLIP
    true_turn[:3, 3] /= 1000.0
    rel = np.linalg.inv(true_turn) @ pose_at_turn
    drift_deg = np.degrees(np.arccos(np.clip((np.trace(rel[:3, :3]) - 1) / 2, -1, 1)))
    axis = np.array([0, 0, info["axis_depth_mm"] / 1000.0, 1.0])
    drift_mm = np.linalg.norm((pose_at_turn @ axis - true_turn @ axis)[:3]) * 1000.0

    ms = np.array(frame_ms)
    print("open3d %s: %d frames, voxel %.4f mm, model refreshed every %d frames, %s OpenMP threads" %
          (o3d.__version__, info["frames"], info["voxel_mm"], args.model_every, os.environ["OMP_NUM_THREADS"]))
    print("per frame: median %.2f ms, p95 %.2f ms; finish %.0f ms; %d vertices" %
          (np.median(ms), np.percentile(ms, 95), finish_ms, len(vertices)))
    for name, values in stage_ms.items():
        v = np.array(values)
        print("  %-12s median %.2f ms, mean %.2f ms, p95 %.2f ms" %
              (name, np.median(v), v.mean(), np.percentile(v, 95)))
    print("accuracy: mean %.3f mm, RMS %.3f mm, p95 %.3f mm; completeness %.4f" %
          (errors.mean(), np.sqrt((errors ** 2).mean()), np.percentile(errors, 95), completeness))
    print("RESULT fps=%.2f median_ms=%.2f p95_ms=%.2f accepted=%d rejected=%d mean_err_mm=%.4f p95_err_mm=%.4f "
          "completeness=%.4f drift_deg=%.4f drift_mm=%.4f finish_ms=%.0f" %
          (1000.0 * len(ms) / ms.sum(), np.median(ms), np.percentile(ms, 95), accepted, rejected, errors.mean(),
           np.percentile(errors, 95), completeness, drift_deg, drift_mm, finish_ms))
    return 0


if __name__ == "__main__":
    sys.exit(main())
