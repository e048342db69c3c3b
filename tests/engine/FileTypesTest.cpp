/*
 * Checks that Initialize_ fills in the names, extensions and Mac codes of two file types, which
 * their accessors then return.
 */
#include <gtest/gtest.h>

#include "engine/FileTypes1.h"

namespace {

TEST(FileTypes1, InitializeDefinesBothTypesAndKeepsThem) {
    FileTypes1::Initialize_();

    const platform::FileType& qvs = FileTypes1::Qvs();
    EXPECT_EQ(qvs.Name, "Quarvelt Package");
    EXPECT_EQ(qvs.Extensions, ".qv");
    EXPECT_EQ(qvs.MacType, "qvpk");
    EXPECT_EQ(qvs.MacCreator, "QVLT");

    const platform::FileType& map = FileTypes1::HaloMapFile();
    EXPECT_EQ(map.Name, "Halo Map File");
    EXPECT_EQ(map.Extensions, ".map");
    EXPECT_EQ(map.MacType, "GamD");
    EXPECT_EQ(map.MacCreator, "Halo");

    // Addresses are compared, not contents: each accessor must return the same object again.
    EXPECT_EQ(&FileTypes1::Qvs(), &qvs);
    EXPECT_EQ(&FileTypes1::HaloMapFile(), &map);

    FileTypes1::Release();
}

}  // namespace
