// The asset loaders' application package reader: a host without a package
// (the core demo, tools) reads from the store alone without an error line;
// a package that cannot be opened is a failure with its path.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/engine/PackageReader.h"
#include "qzcore/core/qzAssetDeps.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(AssetPackage, NoPackageIsNoFailureAndAMissingOneIsNamed) {
  struct Case {
    const char* path;
    int errors;
  };
  const Case cases[] = {{"", 0}, {"/nonexistent/app.apk", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    engine::PackageReader::setApplicationPackagePath(c.path);
    QZLogCapture log;
    AssetPackageReader* package = asset_package_open("assets/");
    ASSERT_NE(package, nullptr);
    uint32_t length = 7;
    EXPECT_EQ(asset_package_read(package, "pkg/a.txt", length), nullptr);
    EXPECT_EQ(length, 0u);
    asset_package_close(package);
    EXPECT_EQ(log.count("", "package: cannot open"), c.errors);
    if (c.errors > 0) {
      EXPECT_TRUE(log.contains("engine", c.path));
    }
  }
  engine::PackageReader::setApplicationPackagePath("");
}

}  // namespace
