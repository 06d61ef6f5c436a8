#pragma once

namespace wraithly {

// The 4 × 4 ordered-dither threshold of a pixel, 0…15: of a surface whose
// level is n sixteenths, the pixels whose threshold lies below n stay, n in
// every 16, spread evenly.
inline int ditherThreshold(int x, int y) {
    static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return bayer[y & 3][x & 3];
}

}  // namespace wraithly
