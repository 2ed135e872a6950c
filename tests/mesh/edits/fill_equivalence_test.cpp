// Hole filling updates labels and normals only where a filled hole changed
// the mesh. These tests hold that against the whole-mesh passes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "mesh/edits/boundary_loops.h"
#include "mesh/edits/hole_filling.h"
#include "mesh/edits/hole_triangulation.h"
#include "mesh/edits/vertex_fan_refresh.h"
#include "support/mesh_shapes.h"

namespace {

using test_support::Contents;
using test_support::MakeMesh;
using test_support::MeshData;

// A sphere with overlapping holes (pinched borders), a dangling fin, a
// duplicate triangle and an edge shared by three triangles: labels and
// normals of every kind.
MeshData RaggedSphere(uint32_t seed) {
  MeshData m = test_support::BumpySphere(3, seed);
  std::mt19937 random(seed);
  for (int hole = 0; hole < 6; ++hole)
    test_support::PunchHole(&m, m.vertices[random() % m.vertices.size()], 4.0 + hole * 2.0);
  const int n = static_cast<int>(m.vertices.size());
  const Index3i some = m.triangles[random() % m.triangles.size()];
  m.vertices.push_back({0, 0, 80});
  m.triangles.push_back({some.a, some.b, n});  // a third triangle on edge a-b
  m.triangles.push_back(m.triangles[7]);       // a duplicate
  m.triangles.push_back({some.c, some.c, n});  // a degenerate one
  return m;
}

TEST(RefreshVertexFans, GivesListedVerticesTheWholeMeshLabelsAndNormals) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    auto mesh = MakeMesh(RaggedSphere(seed));
    int n = 0;
    mesh->GetVertexBuffer(&n);
    const std::vector<unsigned char> labels(mesh->LabelBoundaryVertex(), mesh->LabelBoundaryVertex() + n);
    const Point3f* computed = mesh->GenerateNormal();
    const std::vector<Point3f> normals(computed, computed + n);

    std::mt19937 random(seed);
    std::vector<int> listed;
    for (int v = 0; v < n; ++v) {
      if (random() % 3 == 0) listed.push_back(v);
    }
    for (int v : listed) {
      mesh->GetBoundaryBuffer()[v] = 7;
      mesh->GetNormalBuffer()[v] = {9, 9, 9};
    }
    RefreshVertexFans(mesh.get(), listed, true, true);
    EXPECT_EQ(0, std::memcmp(mesh->GetBoundaryBuffer(), labels.data(), n));
    EXPECT_EQ(0, std::memcmp(mesh->GetNormalBuffer(), normals.data(), n * sizeof(Point3f)));
  }
}

// The filling loop as stated: after every filled hole the whole mesh is
// relabelled, and FillHoleLoop regenerates all normals after inserting points.
// Passes over the original vertices repeat until one fills nothing; after the
// first, a loop given up before (in whichever rotation) is not tried again.
int ReferenceFillBoundaryLoops(TriangleMesh* mesh, int maxLoopVertices) {
  if (mesh->GetBoundaryBuffer() == nullptr && mesh->LabelBoundaryVertex() == nullptr) return 0;
  int original = 0;
  mesh->GetVertexBuffer(&original);
  std::vector<std::vector<int>> givenUp;
  auto wasGivenUp = [&](const std::vector<int>& loop) {
    for (const std::vector<int>& g : givenUp) {
      if (g.size() != loop.size()) continue;
      for (size_t shift = 0; shift < g.size(); ++shift) {
        bool same = true;
        for (size_t k = 0; k < g.size() && same; ++k) same = g[(k + shift) % g.size()] == loop[k];
        if (same) return true;
      }
    }
    return false;
  };
  int added = 0;
  for (int pass = 0;; ++pass) {
    int filled = 0;
    for (int v = 0; v < original; ++v) {
      if (mesh->GetBoundaryBuffer()[v] == 0) continue;
      std::vector<int> loop = {v};
      if (!TraceBoundaryLoop(mesh, &loop)) continue;
      const int m = static_cast<int>(loop.size());
      if (m < 3 || m > maxLoopVertices) continue;
      if (pass > 0 && wasGivenUp(loop)) continue;
      const int r = FillHoleLoop(mesh, loop.data(), m, true);
      mesh->LabelBoundaryVertex();
      if (r > 0) filled += r;
      if (r == 0) givenUp.push_back(loop);
    }
    added += filled;
    if (filled == 0) break;
  }
  mesh->LabelBoundaryVertex();
  mesh->GenerateNormal();
  return added;
}

void ExpectSameMesh(TriangleMesh* a, TriangleMesh* b) {
  const MeshData x = Contents(a);
  const MeshData y = Contents(b);
  ASSERT_EQ(x.vertices.size(), y.vertices.size());
  ASSERT_EQ(x.triangles.size(), y.triangles.size());
  const size_t n = x.vertices.size();
  EXPECT_EQ(0, std::memcmp(x.vertices.data(), y.vertices.data(), n * sizeof(Point3f)));
  EXPECT_EQ(0, std::memcmp(x.triangles.data(), y.triangles.data(), x.triangles.size() * sizeof(Index3i)));
  EXPECT_EQ(0, std::memcmp(a->GetBoundaryBuffer(), b->GetBoundaryBuffer(), n));
  ASSERT_EQ(a->GetNormalBuffer() == nullptr, b->GetNormalBuffer() == nullptr);
  if (a->GetNormalBuffer() != nullptr) {
    EXPECT_EQ(0, std::memcmp(a->GetNormalBuffer(), b->GetNormalBuffer(), n * sizeof(Point3f)));
  }
}

// After every hole the labels are those of a whole-mesh relabel, and after
// every hole that inserted points the normals are those of a whole-mesh
// renormalisation; counts the holes and the renormalisations.
HoleFilledObserver ExactAfterEveryHole(TriangleMesh* mesh, int* holes, int* renormalised) {
  return [=](const std::vector<int>&, const HoleTriangulation& hole) {
    ++*holes;
    auto whole = MakeMesh(Contents(mesh));
    int n = 0;
    mesh->GetVertexBuffer(&n);
    ASSERT_EQ(0, std::memcmp(mesh->GetBoundaryBuffer(), whole->LabelBoundaryVertex(), n))
        << "hole " << *holes;
    if (hole.newVertices > 0 && mesh->GetNormalBuffer() != nullptr) {
      ++*renormalised;
      ASSERT_EQ(0, std::memcmp(mesh->GetNormalBuffer(), whole->GenerateNormal(), n * sizeof(Point3f)))
          << "hole " << *holes;
    }
  };
}

enum class Start { kNoLabels, kFreshNormals, kStaleLabelsAndNormals, kNoNormals };

class LocalUpdates : public ::testing::TestWithParam<std::tuple<Start, uint32_t>> {};

TEST_P(LocalUpdates, FillingMatchesFullRelabelAndRenormalisation) {
  const auto [start, seed] = GetParam();
  const MeshData ragged = RaggedSphere(seed);
  auto mesh = MakeMesh(ragged);
  auto reference = MakeMesh(ragged);
  for (TriangleMesh* m : {mesh.get(), reference.get()}) {
    if (start == Start::kFreshNormals || start == Start::kStaleLabelsAndNormals) m->GenerateNormal();
    if (start == Start::kStaleLabelsAndNormals) {
      // Labels and normals the mesh carries from before other edits.
      unsigned char* labels = m->LabelBoundaryVertex();
      std::mt19937 random(seed);
      for (int k = 0; k < 200; ++k) labels[random() % ragged.vertices.size()] ^= 1;
      Point3f* points = m->GetVertexBuffer(nullptr);
      for (int k = 0; k < 50; ++k) points[random() % ragged.vertices.size()].z += 0.5f;
    }
  }
  int holes = 0;
  int renormalised = 0;
  const int added =
      FillBoundaryLoops(mesh.get(), 100000, ExactAfterEveryHole(mesh.get(), &holes, &renormalised));
  EXPECT_GT(added, 0);
  EXPECT_GT(holes, 3);
  if (start == Start::kFreshNormals || start == Start::kStaleLabelsAndNormals) {
    EXPECT_GT(renormalised, 1);
  }
  EXPECT_EQ(added, ReferenceFillBoundaryLoops(reference.get(), 100000));
  ExpectSameMesh(mesh.get(), reference.get());
}

INSTANTIATE_TEST_SUITE_P(Starts, LocalUpdates,
                         ::testing::Combine(::testing::Values(Start::kNoLabels, Start::kFreshNormals,
                                                              Start::kStaleLabelsAndNormals,
                                                              Start::kNoNormals),
                                            ::testing::Values(1u, 2u, 3u)));

TEST(FillBoundaryLoops, LimitedLoopLengthMatchesTheReferenceToo) {
  const MeshData ragged = RaggedSphere(5);
  for (int limit : {3, 12, 40}) {
    auto mesh = MakeMesh(ragged);
    auto reference = MakeMesh(ragged);
    mesh->GenerateNormal();
    reference->GenerateNormal();
    EXPECT_EQ(FillBoundaryLoops(mesh.get(), limit), ReferenceFillBoundaryLoops(reference.get(), limit));
    ExpectSameMesh(mesh.get(), reference.get());
  }
}

// Single squares cut from a torus in a checkerboard meet at their corners:
// one pass leaves loops open, the repeated passes close them, and labels and
// normals stay exact through all of them.
TEST(FillBoundaryLoops, RepeatedPassesMatchTheReference) {
  MeshData board = test_support::Torus(24, 12, 30, 12);
  std::vector<Index3i> kept;
  for (size_t t = 0; t < board.triangles.size(); ++t) {
    const int i = static_cast<int>(t / 2) % 24, j = static_cast<int>(t / 2) / 24;
    if (!(i >= 12 && i < 18 && j >= 3 && j < 9 && (i + j) % 2 == 1)) kept.push_back(board.triangles[t]);
  }
  board.triangles = kept;
  for (bool normals : {false, true}) {
    auto mesh = MakeMesh(board);
    auto reference = MakeMesh(board);
    if (normals) {
      mesh->GenerateNormal();
      reference->GenerateNormal();
    }
    int holes = 0, renormalised = 0;
    const int added =
        FillBoundaryLoops(mesh.get(), 100000, ExactAfterEveryHole(mesh.get(), &holes, &renormalised));
    EXPECT_EQ(holes, 18);
    EXPECT_EQ(added, ReferenceFillBoundaryLoops(reference.get(), 100000));
    ExpectSameMesh(mesh.get(), reference.get());
    EXPECT_EQ(test_support::CountEdges(Contents(mesh.get())).boundaryEdges, 0);
  }
}

}  // namespace
