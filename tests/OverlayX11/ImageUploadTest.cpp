#include <gtest/gtest.h>

#include "OverlayX11/ServerPictureCheck.hpp"

namespace wraithly {
namespace {

// The session's X server offers MIT-SHM: images go through shared memory.
TEST(ImageUpload, ImagesGoThroughSharedMemoryAndReadBackExactly) { overlay_test::expectUploadsReadBackExactly(true); }

}  // namespace
}  // namespace wraithly
