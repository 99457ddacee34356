/*
 * Runs one table of file names through OpenKindOf and SaveKindOf, which judge the same name by
 * different rules on letter case and on the kinds they accept.
 */
#include "optics/ImageFiles.h"

#include <gtest/gtest.h>

using namespace optics;

TEST(ImageFiles, OpenTakesAllCapitalsOrAllSmallSaveComparesInCapitals) {
    struct Case {
        const char* name;
        // Mixed case separates the two: "a.Bmp" is Unknown to open but Bmp to save. Jpg is a kind
        // for saving only, and names too short for an extension give Unknown.
        PictureFile open, save;
    } cases[] = {
        {"a.BMP", PictureFile::Bmp, PictureFile::Bmp},
        {"a.bmp", PictureFile::Bmp, PictureFile::Bmp},
        {"a.Bmp", PictureFile::Unknown, PictureFile::Bmp},
        {"a.tga", PictureFile::Tga, PictureFile::Tga},
        {"a.TGA", PictureFile::Tga, PictureFile::Tga},
        {"a.tif", PictureFile::Tif, PictureFile::Tif},
        {"a.tiff", PictureFile::Unknown, PictureFile::Unknown},
        {"a.jpg", PictureFile::Unknown, PictureFile::Jpg},
        {"a.Jpg", PictureFile::Unknown, PictureFile::Jpg},
        {"a.gif", PictureFile::Unknown, PictureFile::Unknown},
        {"mp", PictureFile::Unknown, PictureFile::Unknown},
        {"", PictureFile::Unknown, PictureFile::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenKindOf(c.name), c.open) << c.name;
        EXPECT_EQ(SaveKindOf(c.name), c.save) << c.name;
    }
}
