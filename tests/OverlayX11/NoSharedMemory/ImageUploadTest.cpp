#include <gtest/gtest.h>

#include "OverlayX11/ServerPictureCheck.hpp"

namespace wraithly {
namespace {

// The X server runs without MIT-SHM: images travel through the connection.
TEST(ImageUploadWithoutSharedMemory, ImagesTravelThroughTheConnectionAndReadBackExactly) {
    overlay_test::expectUploadsReadBackExactly(false);
}

}  // namespace
}  // namespace wraithly
