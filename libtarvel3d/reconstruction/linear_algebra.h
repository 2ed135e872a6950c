#pragma once

// Small dense solvers on row-major double matrices (element (r, c) of a matrix
// with n columns at r * n + c). Both are stateless and may run on several
// threads at once on separate data.

// Golub-Reinsch singular value decomposition a = U diag(w) V^T, in place:
// a (m x n) becomes U, w receives the n singular values (unsorted, never
// negative on success) and v the n x n matrix V. Values below
// relativeCut * max|w| are set to 0. Returns 0 when converged, 1 when a value
// did not converge within 30 iterations (a, w, v then hold the partial state).
int SingularValueDecompose(double* a, int m, int n, double* w, double* v, double relativeCut);

// Solves A x = b (A n x n) by Gaussian elimination with partial pivoting; A
// and b are destroyed. Returns n on success, 0 when a pivot is below
// 1e-12 * max|A| or zero (x is then untouched).
int SolveLinearSystem(double* A, double* b, double* x, int n);
