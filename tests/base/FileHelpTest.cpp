/*
 * Runs the path, folder, size and copy helpers against real files in a temporary folder. Each test
 * builds its own small tree, calls the helpers and checks both the returned value and what is then
 * on disk. Failure values differ between helpers: false, 0, -1 or a negative copy code, so callers
 * cannot test them all alike.
 */
#include "common/utils/file_help.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace {

TEST(FileHelp, CheckPathCreatesTheFoldersOfAPath) {
  QZTempDir dir;
  const std::string file = dir.file("a/b/c.txt");
  EXPECT_TRUE(check_path(file.c_str()));
  EXPECT_TRUE(is_dir(dir.file("a").c_str()));
  EXPECT_TRUE(is_dir(dir.file("a/b").c_str()));
  // The last component is taken as a file name: its parent folders are made, the file itself is
  // not.
  EXPECT_FALSE(check_file(file.c_str()));
  EXPECT_TRUE(check_path(file.c_str()));  // again: nothing to do
  // Without a slash there is no folder to make, and that counts as success.
  EXPECT_TRUE(check_path("bare-name.txt"));

  // The working directory belongs to the whole process, so it is compared before and after to show
  // that building folders leaves it unchanged.
  char before[PATH_MAX], after[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  EXPECT_TRUE(check_path((dir.path() + "/a/").c_str()));
  // A path ending in slashes has no file name, so n2 is made as a folder too; the doubled slash
  // does no harm.
  EXPECT_TRUE(check_path((dir.path() + "/n1/n2//").c_str()));
  EXPECT_TRUE(is_dir(dir.file("n1/n2").c_str()));
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);

  // A file in the way of a folder cannot be passed.
  dir.write("blocked", "x");
  EXPECT_FALSE(check_path(dir.file("blocked/sub/x.txt").c_str()));
}

TEST(FileHelp, PathsOverTheWorkingBufferAreRefused) {
  QZTempDir dir;
  // The path grows by 11 characters a step until it has at least 300, so its length does not
  // depend on where the temporary folder lies.
  std::string longPath = dir.path() + "/";
  while (longPath.size() < 300) longPath += "abcdefghij/";
  EXPECT_FALSE(check_path(longPath.c_str()));
  EXPECT_FALSE(create_file_folder(longPath.c_str()));
  EXPECT_FALSE(check_file(longPath.c_str()));
  // The code is the same as for a source that does not exist, so it does not tell the two causes
  // apart.
  EXPECT_EQ(copy_file(longPath.c_str(), dir.file("x").c_str()), -108);
  EXPECT_FALSE(check_path(nullptr));
}

TEST(FileHelp, CreateFileFolderMakesEveryComponent) {
  QZTempDir dir;
  // Here the last component becomes a folder as well, unlike with check_path.
  EXPECT_TRUE(create_file_folder(dir.file("x/y").c_str()));
  EXPECT_TRUE(is_dir(dir.file("x/y").c_str()));
  dir.write("f", "1");
  EXPECT_FALSE(create_file_folder(dir.file("f/g").c_str()));
}

TEST(FileHelp, KindsAndAccess) {
  QZTempDir dir;
  const std::string file = dir.write("f.txt", "hello");
  const std::string link = dir.file("l");
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  EXPECT_TRUE(is_file(file.c_str()));
  EXPECT_FALSE(is_dir(file.c_str()));
  EXPECT_TRUE(is_link(link.c_str()));
  EXPECT_FALSE(is_link(file.c_str()));
  EXPECT_TRUE(is_device("/dev/null"));
  // The name alone decides; neither of these paths has to exist.
  EXPECT_TRUE(is_hidden("dir/.hidden"));
  EXPECT_FALSE(is_hidden("dir/shown"));
  EXPECT_TRUE(check_access_able(file.c_str()));
  EXPECT_TRUE(check_modify_able(file.c_str()));
  EXPECT_FALSE(check_execute_able(file.c_str()));
  // A folder normally has execute bits for searching it, yet it does not count as executable here.
  EXPECT_FALSE(check_execute_able(dir.path().c_str()));
  EXPECT_EQ(get_file_size(file.c_str()), 5);
  // A missing file gives 0, the same as an empty one, so existence needs a check of its own.
  EXPECT_EQ(get_file_size(dir.file("missing").c_str()), 0);
  FILE* f = fopen(file.c_str(), "rb");
  fseek(f, 2, SEEK_SET);
  EXPECT_EQ(get_stream_size(f), 5);
  // Measuring the size must leave the read position where the caller had it.
  EXPECT_EQ(ftell(f), 2);
  fclose(f);
  EXPECT_EQ(get_stream_size(nullptr), -1);
}

TEST(FileHelp, FolderSizesAndCounts) {
  QZTempDir dir;
  dir.write("top/ten.bin", "0123456789");
  dir.write("top/sub/five.bin", "01234");
  int files = 0, folders = 0;
  // The sizes add up to 10 + 5 = 15. The folder count covers sub but not top, the folder that was
  // asked about.
  EXPECT_EQ(get_folder_size(dir.file("top").c_str(), &files, &folders), 15);
  EXPECT_EQ(files, 2);
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(get_folder_file_count(dir.file("top").c_str(), false), 1);
  EXPECT_EQ(get_folder_file_count(dir.file("top").c_str(), true), 2);
  EXPECT_EQ(get_folder_size(dir.file("none").c_str()), -1);
  EXPECT_EQ(get_folder_file_count(dir.file("none").c_str(), true), -1);

  uint64_t total = 0, available = 0, free_space = 0;
  EXPECT_TRUE(disk_space_info(dir.path().c_str(), &total, &available, &free_space));
  EXPECT_GT(total, 0u);
  // File systems may reserve blocks for the superuser. Those count as free but not as available to
  // ordinary users.
  EXPECT_GE(free_space, available);
}

TEST(FileHelp, CopyFile) {
  QZTempDir dir;
  std::string content(200000, '\0');
  // The pattern runs through all 256 byte values, zeros included, so a copy that treated the data
  // as text would differ.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  const std::string src = dir.write("src.bin", content);
  // The mode is set explicitly so that the check on the copy does not depend on how the source was
  // created.
  chmod(src.c_str(), 0640);
  const std::string dst = dir.file("dst.bin");
  EXPECT_EQ(copy_file(src.c_str(), dst.c_str()), 0);
  EXPECT_EQ(QZTempDir::read(dst), content);
  struct stat st;
  ASSERT_EQ(stat(dst.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  EXPECT_EQ(copy_file(dir.file("missing").c_str(), dir.file("t").c_str()), -108);
  // A copy that cannot open its source must not leave an empty target behind.
  EXPECT_FALSE(check_file(dir.file("t").c_str()));
  EXPECT_EQ(copy_file(src.c_str(), dir.file("no/such/folder/t").c_str()), -108);
  // Reading a folder fails with a read error, reported as such.
  EXPECT_EQ(copy_file(dir.path().c_str(), dir.file("t2").c_str()), -104);
}

TEST(FileHelp, PathParts) {
  // A dot in a folder name and a leading dot do not start an extension, and of several dots the
  // last one counts.
  struct {
    const char* path;
    const char* ext;
    const char* name;
  } cases[] = {{"img/a.b/c.png", ".png", "c.png"},
               {".hidden", "", ".hidden"},
               {"dir/name", "", "name"},
               {"x.tar.gz", ".gz", "x.tar.gz"},
               {"a/b/c", "", "c"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(get_extension(c.path), c.ext) << c.path;
    EXPECT_STREQ(get_file_name(c.path), c.name) << c.path;
  }
  const char* p = "a/b/c";
  // The result points into the argument, here at offset 4, so it is valid only as long as the path
  // is.
  EXPECT_EQ(get_file_name(p), p + 4);
}

}  // namespace
