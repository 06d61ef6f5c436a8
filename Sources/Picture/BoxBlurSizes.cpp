#include "Picture/BoxBlurSizes.hpp"

#include <cmath>

namespace wraithly {

BoxSizes boxSizesForGauss(double sigma) {
    BoxSizes sizes;
    if (!(sigma > 0.3)) return sizes;
    // Widths wl and wl + 2 around the ideal width, m of them the smaller, so
    // that the three passes together have the Gaussian's variance.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
    const int smaller = static_cast<int>(std::lround(m));
    for (int i = 0; i < 3; ++i) sizes.radius[i] = ((i < smaller ? lower : upper) - 1) / 2;
    return sizes;
}

}  // namespace wraithly
