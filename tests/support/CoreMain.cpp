// Common main of the test programs of widget-free libraries: GoogleTest
// alone, no QApplication, so these suites run without any display platform.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
