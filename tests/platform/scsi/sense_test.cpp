// Sense data of real drives, reduced to the fixed format whose byte 2 the
// tape module reads.
#include "SgDevice.h"

#include <gtest/gtest.h>

#include <vector>

using namespace scsi;

TEST(FixedFormatSense, KeepsFlagsAndKeyFromEitherFormat)
{
    struct Case
    {
        const char *name;
        std::vector<std::uint8_t> raw;
        std::uint8_t byte2;
        std::uint8_t asc;
    };
    const std::vector<Case> cases = {
        {"fixed, file mark", {0x70, 0, 0x80, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0x00, 0x01}, 0x80, 0x00},
        {"fixed, medium error", {0xF0, 0, 0x03, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0x11, 0x00}, 0x03, 0x11},
        {"descriptor, medium error", {0x72, 0x03, 0x11, 0x00, 0, 0, 0, 0}, 0x03, 0x11},
        {"descriptor, file mark in the stream descriptor",
         {0x72, 0x00, 0x00, 0x01, 0, 0, 0, 4, 0x04, 0x02, 0x00, 0x80},
         0x80,
         0x00},
        {"descriptor, end of data at end of medium",
         {0x72, 0x08, 0x00, 0x05, 0, 0, 0, 16, 0x00, 0x0A, 0,    0,
          0,    0,    0,    0,    0, 0, 0, 0,  0x04, 0x02, 0x00, 0x40},
         0x48,
         0x00},
        // A descriptor that claims more than the drive sent is not read past the end.
        {"descriptor, cut short", {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 40, 0x04, 0x02}, 0x05, 0x24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SenseData sense = fixedFormatSense(c.raw.data(), c.raw.size());
        EXPECT_EQ(sense[2], c.byte2);
        EXPECT_EQ(sense[12], c.asc);
    }
}
