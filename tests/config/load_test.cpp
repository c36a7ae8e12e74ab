// LoadConfig: the cache rules, ASCII.DUV and the ProBoard list colours.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/dosfs.h"
#include "tests/config/config_fixture.h"
#include "tests/support/shared_data.h"

namespace {

// A fixed DUV.CFG time well in the past: 2020-05-05 12:00:00.
constexpr uint32_t kCfgTime = (uint32_t{(2020 - 1980) << 9 | 5 << 5 | 5} << 16) | (12u << 11);

// Each test gets a directory with a usable DUV.CFG dated kCfgTime and a sys/CONFIG.PRO, but no
// DUV.BCF, so its first Load() has to compile. Tests then alter files and load again, reading the
// outcome from s, lines and the bytes of DUV.BCF.
class LoadTest : public ConfigDirTest {
 protected:
  void SetUp() override {
    ConfigDirTest::SetUp();
    std::filesystem::create_directory(root_ + "/sys");
    sys = dir + "sys/";
    std::string pro(2000, '\0');
    // The nine list colours sit at offsets 1901 to 1909. The values 0x40 to 0x48 all differ, so a
    // shifted read shows.
    for (int i = 0; i < 9; ++i) pro[1901 + i] = static_cast<char>(0x40 + i);
    WriteSys("CONFIG.PRO", pro);
    WriteCfg("DUVPath=" + dir + "\r\nBeepNormal\r\n");
  }
  void WriteSys(const std::string& name, const std::string& bytes) { WriteFile("sys/" + name, bytes); }
  void WriteCfg(const std::string& body, uint32_t time = kCfgTime) {
    WriteFile("DUV.CFG", TempLine() + body);
    ASSERT_TRUE(plat::SetFileDosTime(dir + "DUV.CFG", time));
  }
  // lines starts empty, so Compiled() speaks of the latest load alone. s is not reset: what an
  // earlier load put there stays unless the loader replaces it.
  bool Load() {
    lines.clear();
    return LoadConfig(s, dir, sys, lines);
  }
  bool Compiled() const {
    for (const auto& l : lines)
      if (l == "Compiling DUV.CFG...") return true;
    return false;
  }
  // Puts a compile time into the cache file.
  void PatchCompiledAt(int32_t t) {
    // The time lies little-endian in bytes 1 to 4, behind the marker byte: kCfgTime, 0x50A56000,
    // is stored as 00 60 A5 50. The full record must be there already, so cuts and other damage
    // come after this call.
    std::string bcf = ReadFile("DUV.BCF");
    ASSERT_EQ(bcf.size(), kBcfSize);
    for (int i = 0; i < 4; ++i) bcf[1 + i] = static_cast<char>((static_cast<uint32_t>(t) >> (8 * i)) & 0xFF);
    WriteFile("DUV.BCF", bcf);
  }

  std::string sys;
  Settings s;
  std::vector<std::string> lines;  // the loader's console lines
};

TEST_F(LoadTest, FirstStartCompilesAndTheNextReusesTheCache) {
  bool r = Load();
  ASSERT_TRUE(r);
  EXPECT_EQ(lines, std::vector<std::string>{"Compiling DUV.CFG..."});
  const std::string bcf = ReadFile("DUV.BCF");
  ASSERT_EQ(bcf.size(), kBcfSize);
  EXPECT_EQ(bcf[0], 12);
  EXPECT_TRUE(s.BeepNormal);
  EXPECT_EQ(s.BcfVersion, 12);
  EXPECT_GT(s.BcfCompiledAt, static_cast<int32_t>(kCfgTime));
  // The file holds the record without the high-ASCII table.
  for (int c = 127; c <= 255; ++c) EXPECT_EQ(bcf[9738 + c], 0) << c;

  const Settings first = s;
  s = Settings{};
  r = Load();
  ASSERT_TRUE(r);
  EXPECT_FALSE(Compiled());
  EXPECT_TRUE(s == first);
}

struct StaleCase {
  const char* name;
  int32_t compiledAtDelta;  // BcfCompiledAt relative to the DUV.CFG time
  int versionByte;          // -1: keep 12
  std::size_t cutBytes;     // taken off the end of DUV.BCF
  bool compiles;
  int archiverCount = -1;  // -1: keep the count byte
};

TEST_F(LoadTest, CacheStaleness) {
  const std::vector<StaleCase> cases = {
      {"same time as the text", 0, -1, 0, false},
      {"compiled after the text", 1, -1, 0, false},
      {"text newer than the cache", -1, -1, 0, true},
      {"marker 11", 1, 11, 0, true},
      {"marker 0", 1, 0, 0, true},
      {"one byte short", 1, -1, 1, true},
      {"empty", 1, -1, kBcfSize, true},
      {"archiver count past the table", 1, -1, 0, true, 21},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load());  // a good cache to start from
    // The times are compared as plain numbers: a delta of 0 still counts as current, and -1 is
    // enough to make the text the newer one.
    PatchCompiledAt(static_cast<int32_t>(kCfgTime) + c.compiledAtDelta);
    std::string bcf = ReadFile("DUV.BCF");
    if (c.versionByte >= 0) bcf[0] = static_cast<char>(c.versionByte);
    if (c.archiverCount >= 0) bcf[1072] = static_cast<char>(c.archiverCount);
    // The cut comes last, since the offsets above need the full record. A cut of kBcfSize leaves
    // an empty file.
    bcf.resize(bcf.size() - c.cutBytes);
    WriteFile("DUV.BCF", bcf);

    ASSERT_TRUE(Load());
    EXPECT_EQ(Compiled(), c.compiles);
    EXPECT_TRUE(s.BeepNormal);
    const std::string after = ReadFile("DUV.BCF");
    if (c.compiles) {
      EXPECT_EQ(after.size(), kBcfSize);
      EXPECT_EQ(after[0], 12);
      EXPECT_GT(s.BcfCompiledAt, static_cast<int32_t>(kCfgTime));
    } else {
      EXPECT_EQ(after, bcf);
    }
  }
}

// A cache the compiler could not have written is never used, however new:
// it is rebuilt from DUV.CFG, keeping its size and offsets.
TEST_F(LoadTest, ACacheTheCompilerCouldNotHaveWrittenIsRebuilt) {
  const auto put = [](std::string& b, std::size_t at, std::string_view bytes) {
    b.replace(at, bytes.size(), bytes);
  };
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"zeroed behind a valid header", [](std::string& b) { std::fill(b.begin() + 5, b.end(), '\0'); }},
      {"no TempPath", [](std::string& b) { b[261] = 0; }},
      {"a Boolean of 2", [](std::string& b) { b[618] = 2; }},
      {"a string longer than its field", [](std::string& b) { b[517] = 101; }},
      {"a high-ASCII table that is not zero", [](std::string& b) { b[9865 + 10] = 'x'; }},
      {"an archiver past the count", [&](std::string& b) { put(b, 1073, "\x03ZIP"); }},
      {"a lower-case archiver type",
       [&](std::string& b) {
         // With a count of 1 the entry is in the used part of the table, so the lower-case letters
         // are what is wrong with it. The leading 3 is the string's length byte.
         b[1072] = 1;
         put(b, 1073, "\x03zip");
       }},
      {"a compile time no clock gives",
       [](std::string& b) {
         // The month takes bits 5 to 8 of the date word: the top three bits of byte 3 and the
         // lowest bit of byte 4. Setting all four gives month 15.
         b[4] = static_cast<char>(b[4] | 0x01);
         b[3] |= static_cast<char>(0xE0);
       }},
      {"a byte more than the record", [](std::string& b) { b += '\0'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load());
    // Patched before the damage, so that age cannot be what triggers the rebuild and the bad
    // compile time is not overwritten.
    PatchCompiledAt(static_cast<int32_t>(kCfgTime) + 1);  // newer than the text
    std::string bcf = ReadFile("DUV.BCF");
    c.damage(bcf);
    WriteFile("DUV.BCF", bcf);
    ASSERT_TRUE(Load());
    EXPECT_TRUE(Compiled());
    EXPECT_TRUE(s.BeepNormal);
    EXPECT_EQ(s.TempPath.empty(), false);
    EXPECT_EQ(s.ArchiverCount, 0);
    const std::string after = ReadFile("DUV.BCF");
    EXPECT_EQ(after.size(), kBcfSize);
    EXPECT_TRUE(BcfIsCompilerOutput(after));
  }
}

TEST_F(LoadTest, OlderTextThanTheCacheKeepsTheCachedSettings) {
  ASSERT_TRUE(Load());
  // 1 << 16 is one step of the day field, so the new text is dated 4 May, before the cache, and
  // its BeepError must go unread.
  WriteCfg("DUVPath=" + dir + "\r\nBeepError\r\n", kCfgTime - (1u << 16));  // a day earlier
  ASSERT_TRUE(Load());
  EXPECT_FALSE(Compiled());
  EXPECT_TRUE(s.BeepNormal);
  EXPECT_FALSE(s.BeepError);
}

TEST_F(LoadTest, FailedCompileLeavesTheCacheAndCompilesAgainNextTime) {
  ASSERT_TRUE(Load());
  PatchCompiledAt(static_cast<int32_t>(kCfgTime) - 1);
  const std::string before = ReadFile("DUV.BCF");
  const auto mtime = std::filesystem::last_write_time(root_ + "/DUV.BCF");
  WriteCfg("Bogus\r\nAlsoBogus\r\n");
  // The second run must fail with the same lines, so a failed compile may not leave anything that
  // passes for a current cache. The write time is checked along with the bytes, since a rewrite
  // with equal content would otherwise go unseen.
  for (int run = 0; run < 2; ++run) {
    const bool r = Load();
    EXPECT_FALSE(r);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Compiling DUV.CFG...", "Unknown keyword BOGUS in DUV.CFG (line 2).",
                                        "Unknown keyword ALSOBOGUS in DUV.CFG (line 3).", ""}));
    EXPECT_EQ(ReadFile("DUV.BCF"), before);
    EXPECT_EQ(std::filesystem::last_write_time(root_ + "/DUV.BCF"), mtime);
  }
}

TEST_F(LoadTest, MissingTextEndsTheProgram) {
  std::filesystem::remove(root_ + "/DUV.CFG");
  const bool r = Load();
  EXPECT_FALSE(r);
  EXPECT_EQ(lines, (std::vector<std::string>{"Error : DUV.CFG missing !", ""}));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/DUV.BCF"));
}

TEST_F(LoadTest, CacheThatCannotBeWrittenIsAnIoError) {
  // A directory under the cache's name makes the write fail. The compile line is already in lines
  // by then and is still there after the exception.
  std::filesystem::create_directory(root_ + "/DUV.BCF");
  EXPECT_THROW(Load(), plat::IoError);
  EXPECT_TRUE(Compiled());
}

TEST_F(LoadTest, HighAsciiTable) {
  // Without ASCII.DUV: 127-254 are spaces, 255 keeps the cached zero.
  ASSERT_TRUE(Load());
  for (int c = 127; c <= 254; ++c) EXPECT_EQ(s.HighAsciiTable[c - 127], ' ') << c;
  EXPECT_EQ(s.HighAsciiTable[128], '\0');

  // Second character of line k translates character 126 + k.
  std::string ascii;
  for (int c = 127; c <= 255; ++c) {
    ascii += static_cast<char>(c);
    ascii += static_cast<char>(c == 128 ? 'C' : c == 255 ? 'y' : 'a' + (c % 26));
    ascii += c % 2 ? "ignored\r\n" : "\n";
  }
  // DUV.CFG is unchanged and the cache is current, so the table has to be laid over the cached
  // settings at load time.
  WriteFile("ASCII.DUV", ascii);
  ASSERT_TRUE(Load());
  EXPECT_EQ(s.HighAsciiTable[128 - 127], 'C');
  EXPECT_EQ(s.HighAsciiTable[200 - 127], 'a' + 200 % 26);
  EXPECT_EQ(s.HighAsciiTable[255 - 127], 'y');

  // A short file, and lines too short to hold a translation, keep the space.
  WriteFile("ASCII.DUV", "\x7f!\r\n\x80\r\n\r\n\x82Z\r\n");
  // s still holds letters from the load before, so a space in an entry shows that the table is
  // filled afresh. The four lines give '!', too short, empty and 'Z'; the fifth entry has no line
  // at all.
  ASSERT_TRUE(Load());
  EXPECT_EQ(s.HighAsciiTable[0], '!');
  EXPECT_EQ(s.HighAsciiTable[1], ' ');
  EXPECT_EQ(s.HighAsciiTable[2], ' ');
  EXPECT_EQ(s.HighAsciiTable[3], 'Z');
  EXPECT_EQ(s.HighAsciiTable[4], ' ');
}

TEST_F(LoadTest, ProListColors) {
  ProListColors.fill(0);
  ASSERT_TRUE(Load());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ProListColors[i], 0x40 + i) << i;

  struct Case {
    const char* name;
    std::size_t size;  // CONFIG.PRO length; 0 = no file
  };
  // The ninth colour is at offset 1909, so a file of 1909 bytes is one too short. The cache from
  // the first load is reused, which leaves the error as the only line.
  for (const Case& c :
       {Case{"missing", 0}, Case{"ends inside the colours", 1909}, Case{"ends before them", 100}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root_ + "/sys/CONFIG.PRO");
    if (c.size) WriteSys("CONFIG.PRO", std::string(c.size, '\x11'));
    const bool r = Load();
    EXPECT_FALSE(r);
    EXPECT_EQ(lines, std::vector<std::string>{"Error : Can't read CONFIG.PRO !"});
  }
  // Exactly long enough.
  WriteSys("CONFIG.PRO", std::string(1910, '\x22'));
  ASSERT_TRUE(Load());
  EXPECT_EQ(ProListColors[8], 0x22);
}

TEST_F(LoadTest, ProListColorsOfARealBoard) {
  SKIP_WITHOUT_SHARED_DATA("proboard/CONFIG-telegrafix.PRO");
  // SetUp() has already written a CONFIG.PRO, so the copy must be allowed to replace it.
  std::filesystem::copy_file(SharedDataPath("proboard/CONFIG-telegrafix.PRO"), root_ + "/sys/CONFIG.PRO",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(Load());
  const std::array<uint8_t, 9> want = {0x6F, 0x0D, 0x0B, 0x0A, 0x0C, 0x07, 0x0F, 0x03, 0x00};
  EXPECT_EQ(ProListColors, want);
}

}  // namespace
