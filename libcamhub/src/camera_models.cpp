/*
 * Holds a fixed table of the four camera models camera.json may name, with their plug-in paths and
 * log texts. FindCameraModel scans the name list in order and returns the first exact match, or
 * null.
 */
#include "camera_models.h"

#include <iterator>

namespace ulvo {

namespace {

// The texts are the ones users and support scripts know, including their
// odd spacing and the QS10 line the default form leaves unterminated.
const CameraModel kQd250Series{"QD250_QD280",
                               "libDepthCamQD250_QD280.so",
                               "Detect Camera : QD250 Series\n",
                               "Detect Camera : QD250 series\n",
                               LoadLogStyle::kNone,
                               false};
const CameraModel kQd200{"QD200",
                         "libDepthCamQD200.so",
                         "Detect Camera : QD200 Series\n",
                         "Detect Camera : QD200 series\n",
                         LoadLogStyle::kNone,
                         false};
// The only model whose load failure also prints the loader's error text.
const CameraModel kQs10{
    "QS10", "libDepthCamQS10.so", "Detect Camera : QS10", "Detect Camera : QS10\n", LoadLogStyle::kSpaced,
    true};
// Named D415 in camera.json but logged as the D400 series.
const CameraModel kD415{"D415",
                        "libDepthCamD415.so",
                        "Detect Camera : D400 Series\n",
                        "Detect Camera : D400 series\n",
                        LoadLogStyle::kUnspaced,
                        false};

struct ModelName {
  const char* value;
  const CameraModel* model;
};

// Several names may share one model: QD250 and QD280 both load the QD250_QD280 plug-in.
const ModelName kModelNames[] = {
    {"QD250", &kQd250Series}, {"QD280", &kQd250Series}, {"QD200", &kQd200},
    {"QS10", &kQs10},         {"D415", &kD415},
};

}  // namespace

const CameraModel* FindCameraModel(const std::string& value) {
  for (const ModelName& entry : kModelNames) {
    if (value == entry.value) return entry.model;
  }
  return nullptr;
}

}  // namespace ulvo
