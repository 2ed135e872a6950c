#include "comparison/icp_iteration_limit.h"

#include <algorithm>
#include <cstring>

namespace ulvo {

namespace {

// The title CCCoreLib's Register gives its loop's first pass.
constexpr const char* kRegistrationTitle = "Clouds registration";

}  // namespace

IcpIterationLimit::IcpIterationLimit(unsigned maxIterations) : maxIterations_(maxIterations) {}

void IcpIterationLimit::setMethodTitle(const char* title) {
  if (title && std::strcmp(title, kRegistrationTitle) == 0) registering_.store(true);
}

bool IcpIterationLimit::isCancelRequested() {
  if (!registering_.load()) return false;
  // The check at the top of pass k comes after k - 1 iterations were applied
  // and the k-th computed.
  const unsigned pass = passes_.fetch_add(1) + 1;
  return pass > maxIterations_;
}

unsigned IcpIterationLimit::iterations() const { return std::min(passes_.load(), maxIterations_); }

bool IcpIterationLimit::limitReached() const { return passes_.load() > maxIterations_; }

int RegisterWithIterationLimit(CCCoreLib::GenericIndexedCloudPersist* modelCloud,
                               CCCoreLib::GenericIndexedMesh* modelMesh,
                               CCCoreLib::GenericIndexedCloudPersist* dataCloud,
                               const CCCoreLib::ICPRegistrationTools::Parameters& params,
                               CCCoreLib::ICPRegistrationTools::ScaledTransformation& trans, double& finalRMS,
                               unsigned& finalPointCount, unsigned& iterations) {
  IcpIterationLimit limit(params.nbMaxIterations);
  int code = CCCoreLib::ICPRegistrationTools::Register(modelCloud, modelMesh, dataCloud, params, trans,
                                                       finalRMS, finalPointCount, &limit);
  // A cancellation the limit did not ask for stays an error.
  if (code == CCCoreLib::ICPRegistrationTools::ICP_ERROR_CANCELED_BY_USER && limit.limitReached())
    code = CCCoreLib::ICPRegistrationTools::ICP_APPLY_TRANSFO;
  iterations = limit.iterations();
  return code;
}

}  // namespace ulvo
