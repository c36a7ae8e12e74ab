// The table of list kinds: what the command line and the main menu need to
// find a definition by its tag and compile it.
#include <array>
#include <vector>

#include "common/settings.h"
#include "duv/lists/lists.h"

namespace {

// Copies tags and names in array order, so a position in the result is also the index that At
// accepts. The loop stops at the smaller of count and N; a count of zero or less gives an empty
// list.
template <typename Def, size_t N>
std::vector<ListDefinitionRef> Refs(const std::array<Def, N>& defs, int count) {
  std::vector<ListDefinitionRef> out;
  for (size_t i = 0; i < N && static_cast<int>(i) < count; ++i) out.push_back({defs[i].Tag, defs[i].fn});
  return out;
}

// The pointer leads into the settings' own array, so it is valid only as long as those settings
// are; an index outside count or N gives nullptr.
template <typename Def, size_t N>
const Def* At(const std::array<Def, N>& defs, int count, int index) {
  if (index < 0 || index >= count || static_cast<size_t>(index) >= N) return nullptr;
  return &defs[static_cast<size_t>(index)];
}

// Each kind has its own definition type; plain function pointers taking Settings hide that, so one
// table can serve all kinds.
struct KindRow {
  ListKind kind;
  const char* name;
  std::vector<ListDefinitionRef> (*definitions)(const Settings&);
  int (*compile)(const Settings&, int index);
};

constexpr std::array<KindRow, 3> kKinds = {{
    {ListKind::AllFiles, "AllFiles", [](const Settings& s) { return Refs(s.allfiles, s.AllFilesCount); },
     [](const Settings& s, int i) {
       const AllFilesDef* def = At(s.allfiles, s.AllFilesCount, i);
       // A null definition ends here with the failed status, before the compiler starts. The date
       // is taken when the compile is called, not when the table is built.
       return def ? CompileAllFiles(*def, s, TodayFromClock()) : kListFailed;
     }},
    {ListKind::NewFiles, "NewFiles", [](const Settings& s) { return Refs(s.newfiles, s.NewFilesCount); },
     [](const Settings& s, int i) {
       const NewFilesDef* def = At(s.newfiles, s.NewFilesCount, i);
       return def ? CompileNewFiles(*def, s, TodayFromClock()) : kListFailed;
     }},
    {ListKind::FreqList, "FREQList", [](const Settings& s) { return Refs(s.freqlists, s.FreqListCount); },
     [](const Settings& s, int i) {
       const FreqListDef* def = At(s.freqlists, s.FreqListCount, i);
       return def ? CompileFreqList(*def, s) : kListFailed;
     }},
}};

const KindRow& Row(ListKind kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return row;
  // A kind without a row falls back to the first one, AllFiles, so the order of kKinds matters
  // here.
  return kKinds[0];
}

}  // namespace

const char* ListKindName(ListKind kind) { return Row(kind).name; }

std::vector<ListDefinitionRef> ListDefinitions(ListKind kind, const Settings& settings) {
  return Row(kind).definitions(settings);
}

// The tag is compared exactly and the first match wins: with tags A, B, B, looking for B gives 1.
int FindListDefinition(ListKind kind, char tag, const Settings& settings) {
  const std::vector<ListDefinitionRef> defs = ListDefinitions(kind, settings);
  for (size_t i = 0; i < defs.size(); ++i)
    if (defs[i].tag == tag) return static_cast<int>(i);
  return -1;
}

// The -1 of FindListDefinition may be passed straight in: At turns it into nullptr and the row
// returns kListFailed.
int CompileListDefinition(ListKind kind, int index, const Settings& settings) {
  return Row(kind).compile(settings, index);
}
