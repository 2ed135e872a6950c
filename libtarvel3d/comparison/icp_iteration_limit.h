#pragma once

#include <atomic>

#include "comparison/cccorelib.h"

namespace ulvo {

// A progress callback that ends CCCoreLib's ICP after a number of
// iterations. CCCoreLib 2.11.3 honours its own iteration limit only when it
// converges by iteration count; converging on the RMS decrease it runs until
// the decrease is small enough, hundreds of iterations on a large scan.
//
// Register asks for cancellation at the top of every pass of its loop, when
// the transformation it hands back holds every iteration evaluated so far,
// and gives the callback the title "Clouds registration" at its first pass
// (before that, the first distance computation asks from its worker threads
// as well). Refusing the pass after the last allowed one ends the run with
// exactly that many iterations applied; CCCoreLib reports it as
// ICP_ERROR_CANCELED_BY_USER. One object serves one Register call.
class IcpIterationLimit : public CCCoreLib::GenericProgressCallback {
 public:
  explicit IcpIterationLimit(unsigned maxIterations);

  void update(float) override {}
  void setMethodTitle(const char* title) override;
  void setInfo(const char*) override {}
  void start() override {}
  void stop() override {}
  bool isCancelRequested() override;
  // CCCoreLib names the registration phase only when texts can be edited.
  bool textCanBeEdited() const override { return true; }

  // Iterations whose RMS the registration evaluated, at most the limit.
  unsigned iterations() const;
  // Whether the limit ended the registration.
  bool limitReached() const;

 private:
  const unsigned maxIterations_;
  // Set by the thread running Register at its first pass; read by the
  // distance workers that ask for cancellation before it.
  std::atomic<bool> registering_{false};
  // Passes of the registration loop after the first; counted by the thread
  // running Register, read by the caller afterwards.
  std::atomic<unsigned> passes_{0};
};

// CCCoreLib's ICP of dataCloud onto the model (its cloud, and its mesh when
// not null) with params, ended after params.nbMaxIterations iterations when
// the RMS-decrease criterion has not ended it before. Returns CCCoreLib's
// result code, except that a run the limit ended gives ICP_APPLY_TRANSFO with
// the transformation, RMS and point count of the iterations applied.
// iterations receives the number of iterations evaluated.
int RegisterWithIterationLimit(CCCoreLib::GenericIndexedCloudPersist* modelCloud,
                               CCCoreLib::GenericIndexedMesh* modelMesh,
                               CCCoreLib::GenericIndexedCloudPersist* dataCloud,
                               const CCCoreLib::ICPRegistrationTools::Parameters& params,
                               CCCoreLib::ICPRegistrationTools::ScaledTransformation& trans, double& finalRMS,
                               unsigned& finalPointCount, unsigned& iterations);

}  // namespace ulvo
