/*
 * Defines the comparison globals: phase 0, no colour bar or labels yet, and scale index 0 choosing
 * "Default".
 */
#include "shell/comparison_state.h"

ulvo::MeshComparison comparison;
std::atomic<int> comparisonPhase{0};

const std::vector<std::string> scaleNames{"Default", "Small", "Medium", "Large"};
unsigned int scaleIndex = 0;

std::vector<unsigned char> colorbarPixels;
int colorbarWidth = 0;
int colorbarHeight = 0;
GLuint colorbarTexture = 0;

int labelCount = 0;
ulvo::SIZE labelSizes[kColorbarLabelCount] = {};
std::vector<std::vector<unsigned char>> labelImages;
GLuint labelTextures[kColorbarLabelCount] = {};

std::string csvPath;
