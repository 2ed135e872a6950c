#pragma once

// Rigid poses: 12 doubles, a row-major 3x4 matrix [R | t] mapping a point p
// (column vector, mm) to R p + t. In every operation the output must be a
// different array from every input: results are written entry by entry while
// the inputs are still read.

// out = a composed with b (b applied first).
void MultiplyTransform34(const double a[12], const double b[12], double out[12]);

// out = rotation Rz(az) Ry(ay) Rx(ax) (degrees, x rotated first) about the
// pivot (px, py, pz), followed by the translation (tx, ty, tz).
void GetTransformByEuler(double ax, double ay, double az, double px, double py, double pz, double tx,
                         double ty, double tz, double out[12]);

// out = inverse of the 3x3 matrix m (row-major), through its singular value
// decomposition; a singular m gives non-finite entries.
void InverseMatrix33(const double m[9], double out[9]);

// out = inverse of the pose.
void InverseTransform34(const double pose[12], double out[12]);
