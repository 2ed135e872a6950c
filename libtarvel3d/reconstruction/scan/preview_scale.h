#pragma once

// Fitting the scan preview's scale to the fused data. Internal to the scan
// pipeline.

class MergerMT;

// The smallest orthographic scale (mm per pixel) at which the box
// {minX, maxX, minY, maxY, minZ, maxZ}, seen from previewPose and centred on
// the image, fits width x height.
float FitPreviewScaleToBox(const double previewPose[12], const float limits[6], int width, int height);

// FitPreviewScaleToBox for the box of everything the engine has fused.
float FitPreviewScale(const double previewPose[12], MergerMT* engine, int width, int height);

// The preview scale after a frame: a larger fitted scale is taken at once, a
// smaller one approached by a 0.8 blend, so the view widens fast and narrows
// slowly.
float AdaptPreviewScale(float current, float fitted);
