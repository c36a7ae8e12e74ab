/*
 * Checks the functions that read, create and remove files by name in a directory another program
 * may have filled. Each test lays out files, links, FIFOs or directories under TEMP by host path,
 * then mostly calls the function with the DOS directory and a name, so the lookup that ignores
 * case runs too. The symbolic links lead to a file outside TEMP, which is checked after calls that
 * could have reached it. The steps of a test share TEMP, so what one leaves there is the starting
 * state of the next.
 */
#include "platform/untrusted_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iterator>
#include <optional>

#include "tests/platform_fs/fs_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

class UntrustedFileTest : public TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    fs::create_directories(fs::path(root_) / "TEMP");
    secret_ = Make("PRIVATE.TXT", "the sysop's secret");
  }
  fs::path Temp(const std::string& name) const { return fs::path(root_) / "TEMP" / name; }
  std::string secret_;
};

TEST_F(UntrustedFileTest, ReadsARegularFileInAnyCaseUpToTheLimit) {
  Make("TEMP/file_id.diz", "0123456789");
  EXPECT_EQ(plat::ReadRegularFileNoFollow("X:\\TEMP", "FILE_ID.DIZ", 100), "0123456789");
  // A limit below the file's size cuts the result instead of failing: 10 bytes with limit 4 give
  // the first four.
  EXPECT_EQ(plat::ReadRegularFileNoFollow("X:\\TEMP", "FILE_ID.DIZ", 4), "0123");
  EXPECT_EQ(plat::ReadRegularFileNoFollow("X:\\TEMP", "DESC.SDI", 100), std::nullopt);
  EXPECT_EQ(plat::ReadRegularFileNoFollow("X:\\NOWHERE", "FILE_ID.DIZ", 100), std::nullopt);
}

TEST_F(UntrustedFileTest, NeverReadsThroughALinkOrFromAFifoOrDirectory) {
  // The link has exactly the spelling asked for, so the refusal comes from its being a link and
  // not from a failed lookup.
  fs::create_symlink(secret_, Temp("FILE_ID.DIZ"));
  EXPECT_EQ(plat::ReadRegularFileNoFollow("X:\\TEMP", "FILE_ID.DIZ", 100), std::nullopt);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
  // plain open would hang the test.
  ASSERT_EQ(mkfifo(Temp("DESC.SDI").c_str(), 0600), 0);
  EXPECT_EQ(plat::ReadRegularFileNoFollow("X:\\TEMP", "DESC.SDI", 100), std::nullopt);  // does not hang
  fs::create_directory(Temp("DIR.DIZ"));
  EXPECT_EQ(plat::ReadRegularFileNoFollow("X:\\TEMP", "DIR.DIZ", 100), std::nullopt);
  // The reader takes a whole host path and has a looser rule: it refuses the FIFO and the
  // directory but follows a link to a regular file.
  plat::RegularFileReader r;
  EXPECT_FALSE(r.Open(Temp("DESC.SDI").string()));
  EXPECT_FALSE(r.Open(Temp("DIR.DIZ").string()));
  EXPECT_TRUE(r.Open(Temp("FILE_ID.DIZ").string())) << "a picture reached through a link opens";
}

TEST_F(UntrustedFileTest, RemovesEverySpellingAndOnlyTheLink) {
  // Three spellings side by side need a case-sensitive host file system. Of the four entries made
  // only OTHER.TXT remains, hence the count of 1.
  Make("TEMP/FILE_ID.DIZ");
  Make("TEMP/file_id.diz");
  fs::create_symlink(secret_, Temp("File_Id.Diz"));
  Make("TEMP/OTHER.TXT");
  EXPECT_TRUE(plat::RemoveNameAnyCase("X:\\TEMP", "FILE_ID.DIZ"));
  EXPECT_EQ(std::distance(fs::directory_iterator(Temp("")), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::exists(secret_));
  EXPECT_TRUE(plat::RemoveNameAnyCase("X:\\TEMP", "FILE_ID.DIZ")) << "nothing to remove is fine";
  // A directory goes with what it holds; a link in it goes, not what it names.
  fs::create_directories(Temp("DESC.SDI/SUB"));
  Make("TEMP/DESC.SDI/SUB/X.TXT");
  // The link names the drive's root, so a recursive removal that followed it would delete the
  // secret and TEMP itself.
  fs::create_directory_symlink(fs::path(secret_).parent_path(), Temp("DESC.SDI/LINK"));
  EXPECT_TRUE(plat::RemoveNameAnyCase("X:\\TEMP", "DESC.SDI"));
  EXPECT_FALSE(fs::exists(Temp("DESC.SDI")));
  EXPECT_TRUE(fs::exists(secret_));
  // One nested deeper than any archive's paths is left, and said.
  std::string deep = "DESC.SDI";
  for (int i = 0; i < 20; ++i) deep += "/D";
  fs::create_directories(Temp(deep));
  EXPECT_FALSE(plat::RemoveNameAnyCase("X:\\TEMP", "DESC.SDI"));
  EXPECT_TRUE(fs::exists(Temp("DESC.SDI")));
  // A missing directory is a failure, while a missing name in an existing directory is not.
  EXPECT_FALSE(plat::RemoveNameAnyCase("X:\\NOWHERE", "DESC.SDI"));
}

TEST_F(UntrustedFileTest, CreatesNewFilesOnlyNeverThroughALink) {
  EXPECT_TRUE(plat::CreateNewFile("X:\\TEMP", "FILE_ID.DIZ", "Line\r\n"));
  EXPECT_EQ(plat::ReadRegularFileNoFollow("X:\\TEMP", "FILE_ID.DIZ", 100), "Line\r\n");
  EXPECT_FALSE(plat::CreateNewFile("X:\\TEMP", "FILE_ID.DIZ", "again"));
  fs::create_symlink(secret_, Temp("LINK.DIZ"));
  // The link itself counts as an existing name, so nothing is written to its target.
  EXPECT_FALSE(plat::CreateNewFile("X:\\TEMP", "LINK.DIZ", "overwritten"));
  std::ifstream in(secret_);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the sysop's secret");
}

}  // namespace

namespace {

// Taking a member: read once in whatever case the archiver wrote it, never
// through a link or from a FIFO, and gone afterwards either way; the clean
// before an extraction removes every spelling of both names in one go.
TEST_F(UntrustedFileTest, TakesAMemberInAnyCaseAndLeavesNothing) {
  struct Case {
    const char* what;
    // Runs only when its case's turn comes, so just one entry is in TEMP at a time.
    std::function<void()> make;
    std::optional<std::string> read;
  } cases[] = {
      {"exact spelling", [&] { Make("TEMP/FILE_ID.DIZ", "upper"); }, "upper"},
      {"lower case", [&] { Make("TEMP/file_id.diz", "lower"); }, "lower"},
      {"mixed case", [&] { Make("TEMP/File_Id.Diz", "mixed"); }, "mixed"},
      {"a link to a private file", [&] { fs::create_symlink(secret_, Temp("FILE_ID.DIZ")); }, std::nullopt},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(Temp("file_id.diz").c_str(), 0600), 0); }, std::nullopt},
      {"nothing", [] {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    EXPECT_EQ(plat::TakeRegularFileNoFollow("X:\\TEMP", "FILE_ID.DIZ", 100), c.read);
    // The link and the FIFO must go too, though nothing was read from them; this also leaves TEMP
    // empty for the next case.
    EXPECT_TRUE(fs::is_empty(fs::path(root_) / "TEMP"));
  }
  EXPECT_EQ(FileBytes(secret_), "the sysop's secret");

  Make("TEMP/FILE_ID.DIZ", "1");
  Make("TEMP/file_id.diz", "2");
  Make("TEMP/desc.sdi", "3");
  Make("TEMP/KEEP.TXT", "4");
  fs::create_symlink(secret_, Temp("Desc.Sdi"));
  EXPECT_TRUE(plat::RemoveNamesAnyCase("X:\\TEMP", {"FILE_ID.DIZ", "DESC.SDI"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(root_) / "TEMP"), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::exists(Temp("KEEP.TXT")));
  EXPECT_EQ(FileBytes(secret_), "the sysop's secret");
  EXPECT_FALSE(plat::RemoveNamesAnyCase("X:\\NOWHERE", {"FILE_ID.DIZ"}));
}

}  // namespace
