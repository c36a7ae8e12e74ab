// The DUV.CFG vocabulary shared by the compiler and the converter.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/cfg_keywords.h"
#include "common/textutil.h"

namespace {

// Keywords are compared upper-cased: two names that differ only in case would
// make the second one unreachable.
template <class R>
std::set<std::string> UniqueNames(const char* level, std::set<std::string> names = {}) {
  for (const CfgField<R>& f : CfgFields<R>()) {
    EXPECT_FALSE(f.name.empty()) << level;
    EXPECT_TRUE(names.insert(UpperCase(f.name)).second) << level << ": " << f.name;
  }
  return names;
}

TEST(CfgKeywords, EveryLevelHasDistinctNames) {
  // The global level also knows IgnoreFile and the block names.
  std::set<std::string> global = {UpperCase(kCfgIgnoreFile)};
  for (const CfgBlockInfo& b : CfgBlocks()) EXPECT_TRUE(global.insert(UpperCase(b.name)).second) << b.name;
  UniqueNames<Settings>("global", global);
  // Inside a block End closes it, so no field may be called End.
  const std::set<std::string> end = {UpperCase(kCfgEnd)};
  UniqueNames<ArchiverDef>("Archiver", end);
  UniqueNames<ViewerDef>("Viewer", end);
  UniqueNames<HurlWizardDef>("HurlWizard", end);
  UniqueNames<AllFilesDef>("AllFiles", end);
  UniqueNames<NewFilesDef>("NewFiles", end);
  UniqueNames<FreqListDef>("FREQList", end);
}

TEST(CfgKeywords, KeywordOfAMember) {
  EXPECT_EQ(CfgKeyword(&Settings::MissingList_fn), "MissingList_fn");
  EXPECT_EQ(CfgKeyword(&Settings::EATagFlag), "EATagFlag");
  EXPECT_EQ(CfgKeyword(&AllFilesDef::OLine), "OLine");
  EXPECT_EQ(CfgKeyword(&HurlWizardDef::fnRange), "fnRange");
  // Members that no keyword sets have no name.
  EXPECT_EQ(CfgKeyword(&Settings::BcfVersion), "");
  EXPECT_EQ(CfgKeyword(&Settings::ArchiverCount), "");
}

}  // namespace
