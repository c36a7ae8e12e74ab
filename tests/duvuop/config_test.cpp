/*
 * Checks the DUVUOP configuration from text to binary image: INI lookup and number reading, the
 * layout of the image, and LoadUopConfig, which either compiles DUVUOP.INI or takes the cached
 * DUVUOP.BCF. The load tests use a FakeHost whose files and stamps are plain maps: a test sets up
 * a state, loads, and reads back both the config and the files. The text formatting the extension
 * prints with is checked here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duvuop/config.h"
#include "duvuop/extension.h"
#include "duvuop/format.h"
#include "duvuop/ini.h"
#include "tests/duvuop/fake_host.h"

namespace {

const std::string kIni = "C:\\PB\\DUVUOP.INI";
const std::string kBcf = "C:\\PB\\DUVUOP.BCF";

TEST(UopConfigImage, EachFieldAtItsOffset) {
  uop::UopConfig c;
  c.marker = 11;
  // Stored little-endian with the date before the time: 21 5A 3C 6B, behind the marker byte.
  c.iniStamp = {0x5A21, 0x6B3C};
  c.DUVPath = "C:\\DUV\\";
  for (size_t i = 0; i < uop::kUopPositionCount; ++i)
    c.positions[i] = {static_cast<uint8_t>(i + 1), static_cast<uint8_t>(40 + i),
                      static_cast<uint8_t>(0x80 + i)};
  const std::string img = uop::EncodeUopConfig(c);
  ASSERT_EQ(img.size(), 193u);
  EXPECT_EQ(img.substr(0, 5), std::string("\x0B\x21\x5A\x3C\x6B", 5));
  EXPECT_EQ(img.substr(5, 8), std::string("C:\\DUV\\\0", 8));
  // The path field runs from 5 to 132, so the positions start at 133; twenty of three bytes each
  // end the image at 193. The last one holds 20, 59 and 0x93.
  EXPECT_EQ(img.substr(13, 120), std::string(120, '\0'));
  EXPECT_EQ(img.substr(133, 3), "\x01\x28\x80");
  EXPECT_EQ(img.substr(190, 3), "\x14\x3B\x93");
  EXPECT_EQ(uop::DecodeUopConfig(img), c);
}

TEST(UopConfigImage, DamagedImagesReadBounded) {
  // No byte of this image is zero, so a reader that looked for a terminator would run on into the
  // positions.
  std::string img(193, 'P');
  const uop::UopConfig c = uop::DecodeUopConfig(img);
  EXPECT_EQ(c.DUVPath, std::string(127, 'P'));                    // no terminator: cut to the field
  EXPECT_EQ(uop::DecodeUopConfig(img.substr(0, 192)).marker, 0);  // short: compiled again
}

class UopConfigLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    h.files[kIni] = "DUVPath=C:\\QUEUE\nDUVTIMRE_min_x=42\nDUVTIMRE_min_y = 7\nDUVTIMRE_min_col=271\n";
    h.stamps[kIni] = {0x5A21, 0x6000};
  }
  // A cache holding positions the INI does not have, so using it shows.
  void WriteCache(uint8_t marker, uop::FileStamp stamp) {
    uop::UopConfig c;
    c.marker = marker;
    c.iniStamp = stamp;
    c.DUVPath = "C:\\CACHED\\";
    h.files[kBcf] = uop::EncodeUopConfig(c);
  }
  FakeHost h;
};

TEST_F(UopConfigLoad, CompilesTheIniAndWritesTheCache) {
  uop::UopConfig cfg;
  ASSERT_TRUE(uop::LoadUopConfig(h, cfg));
  EXPECT_EQ(cfg.DUVPath, "C:\\QUEUE\\");
  EXPECT_EQ(cfg.positions[3], (uop::ScreenPos{42, 7, 15}));  // the low byte of 271
  EXPECT_EQ(cfg.positions[0], uop::ScreenPos{});
  EXPECT_EQ(cfg.marker, 11);
  EXPECT_EQ(cfg.iniStamp.time, 0x6000);
  EXPECT_EQ(h.files[kBcf], uop::EncodeUopConfig(cfg));
  EXPECT_TRUE(h.logs.empty());
}

TEST_F(UopConfigLoad, TheCacheIsUsedUnlessTheIniIsNewerOrTheMarkerIsWrong) {
  struct Case {
    uint8_t marker;
    uop::FileStamp stored;
    bool reused;
  };
  // Dates decide first and times break a tie. Against the INI's 0x5A21, 0x6000 the first row is
  // reused though its time is lower, and the fourth compiles though its time is higher.
  const std::vector<Case> cases = {
      {11, {0x5A22, 0x0000}, true},   // INI date older
      {11, {0x5A21, 0x6000}, true},   // same date and time
      {11, {0x5A21, 0x5FFF}, false},  // same date, INI time newer
      {11, {0x5A20, 0xFFFF}, false},  // INI date newer
      {10, {0x5A22, 0x0000}, false},  // not a valid cache
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored.date) + " " + std::to_string(c.stored.time));
    WriteCache(c.marker, c.stored);
    uop::UopConfig cfg;
    ASSERT_TRUE(uop::LoadUopConfig(h, cfg));
    EXPECT_EQ(cfg.DUVPath, c.reused ? "C:\\CACHED\\" : "C:\\QUEUE\\");
    EXPECT_EQ(uop::DecodeUopConfig(h.files[kBcf]).DUVPath, c.reused ? "C:\\CACHED\\" : "C:\\QUEUE\\");
  }
}

TEST_F(UopConfigLoad, ConfigurationErrorsAreLoggedAndEndTheRun) {
  const RewardRecord r{"", "A.ZIP", kRewardMessage, 0};
  h.files["C:\\QUEUE\\DUV.UOP"] = EncodeRewardRecord(r);

  FakeHost noIni = h;
  noIni.files.erase(kIni);
  EXPECT_EQ(uop::ExtensionMain(noIni), uop::RunResult::ConfigError);
  EXPECT_EQ(noIni.logs, std::vector<std::string>{"DUVUOP : DUVUOP.INI missing !"});
  EXPECT_TRUE(noIni.ended);
  EXPECT_FALSE(noIni.handlerInstalled);

  // An absent key and an empty value count alike as missing. No cache may come of it, and the
  // queue must stay as it was.
  for (const char* ini : {"DUVTIMRE_min_x=42\n", "DUVPath=\n"}) {
    FakeHost noPath = h;
    noPath.files[kIni] = ini;
    EXPECT_EQ(uop::ExtensionMain(noPath), uop::RunResult::ConfigError);
    EXPECT_EQ(noPath.logs, (std::vector<std::string>{"DUVUOP : *Error* : DUVPath missing in DUVUOP.INI",
                                                     "DUVUOP : Configuration error (DUVUOP.INI)"}));
    EXPECT_FALSE(noPath.files.count(kBcf));
    EXPECT_TRUE(noPath.shown.empty());
    EXPECT_EQ(noPath.files["C:\\QUEUE\\DUV.UOP"], EncodeRewardRecord(r));
  }
}

TEST_F(UopConfigLoad, DuvPathIsCutToItsFieldAndKeepsItsBackslash) {
  h.files[kIni] = "DUVPath=C:\\QUEUE\\\n";
  uop::UopConfig cfg;
  ASSERT_TRUE(uop::LoadUopConfig(h, cfg));
  EXPECT_EQ(cfg.DUVPath, "C:\\QUEUE\\");

  h.files[kIni] = "DUVPath=C:\\" + std::string(200, 'D') + "\n";
  // The cache must go, or the unchanged INI stamp would bring back the shorter path.
  h.files.erase(kBcf);
  ASSERT_TRUE(uop::LoadUopConfig(h, cfg));
  EXPECT_EQ(cfg.DUVPath.size(), 127u);
  // 126 characters of the path and the backslash fill the field. A file name goes straight behind
  // the path, so the cut may not take the separator.
  EXPECT_EQ(cfg.DUVPath.back(), '\\');
}

TEST(IniLookup, KeysIgnoreCaseCommentsAndSectionsAreSkipped) {
  // The first match outside a comment wins, so C:\LATER is not reached. An absent key gives
  // nullopt, an empty value an empty string.
  const std::string ini =
      "; DUVPath=C:\\COMMENT\r\n[Paths]\r\n  duvpath =  C:\\DUV  \r\nDUVPath=C:\\LATER\r\nnoequals\r\n";
  EXPECT_EQ(uop::LookupIniKey(ini, "DUVPath"), "C:\\DUV");
  EXPECT_EQ(uop::LookupIniKey(ini, "Missing"), std::nullopt);
  EXPECT_EQ(uop::LookupIniKey("empty=\n", "EMPTY"), "");
}

TEST(IniLookup, LeadingNumberReadsAsAtoiDoes) {
  // Reading stops at the first character that is not part of the number, and too large a value is
  // held at INT32_MAX.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"42", 42}, {"  7x", 7}, {"-3", -3}, {"abc", 0}, {"", 0}, {"+12", 12}, {"99999999999", INT32_MAX}};
  for (const auto& [text, value] : cases) EXPECT_EQ(uop::LeadingNumber(text), value) << text;
}

TEST(FormatText, TheConversionsTheExtensionUses) {
  struct Case {
    std::string format;
    uop::FormatArgs args;
    std::string out;
  };
  // Width pads but does not cut, so 12345 passes %3ld whole; a precision cuts, so Silver becomes
  // Silve. A missing argument reads as empty, and an unknown conversion is copied as it stands.
  const std::vector<Case> cases = {
      {"%3ld", {5}, "  5"},
      {"%3ld", {12345}, "12345"},
      {"%9ld", {-204800}, "  -204800"},
      {"%-5.5s", {std::string("Silver")}, "Silve"},
      {"%-5.5s", {std::string("VIP")}, "VIP  "},
      {"Reward (%ld) for %s", {7, std::string("A.ZIP")}, "Reward (7) for A.ZIP"},
      {"100%% %s", {}, "100% "},
      {"%s %ld", {3, std::string("x")}, " 0"},  // a value of the wrong kind reads as empty or 0
      {"%q %", {}, "%q %"},
  };
  for (const Case& c : cases) EXPECT_EQ(uop::FormatText(c.format, c.args), c.out) << c.format;
}

}  // namespace
