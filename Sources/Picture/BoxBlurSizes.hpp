#pragma once

namespace wraithly {

// Three box widths (odd) whose successive passes approximate a Gaussian of a
// given sigma, as radii: a box of radius r is 2r + 1 pixels wide.
struct BoxSizes {
    int radius[3] = {0, 0, 0};
    int reach() const { return radius[0] + radius[1] + radius[2]; }
};

// The widths just below and above the ideal one, as many of each as make the
// three passes' variance the Gaussian's; all radii 0 (no blur) for a sigma of
// at most 0.3 or one that is not a number.
BoxSizes boxSizesForGauss(double sigma);

}  // namespace wraithly
