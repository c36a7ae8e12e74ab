// The DUV.CFG vocabulary: every global keyword, every block and the keywords
// inside each block, with the field each one sets and how its value is
// converted. The compiler reads these names and the converter writes them, so
// the two can never drift apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/settings.h"

// How a value is converted into its field.
enum class CfgKind {
  Str,        // first max characters
  StrUpper,   // first max characters, upper-cased
  ToPath,     // trailing backslash removed, first max characters, upper-cased
  Bool,       // on when empty or TRUE in any case
  Byte,       // number, low 8 bits
  Int16,      // number
  Char,       // first character; empty keeps the field
  CharUpper,  // first character upper-cased; empty keeps the field
  Comma,      // first character; empty gives character 0
  Colour,     // "$hl" hex nibbles, or a number's low 8 bits
  Range,      // first two characters as they are
};

template <class R>
using CfgFieldRef =
    std::variant<std::string R::*, bool R::*, uint8_t R::*, int16_t R::*, char R::*, std::array<char, 2> R::*>;

// One keyword: its name as DUV.CFG spells it, the conversion and the field.
template <class R>
struct CfgField {
  std::string_view name;
  CfgKind kind;
  CfgFieldRef<R> ref;
  std::size_t max = 0;  // string fields: the field's maximum length
};

// The keywords of one level: the global level (R = Settings) or a block
// (R = its definition record). Specialised for Settings, ArchiverDef,
// ViewerDef, HurlWizardDef, AllFilesDef, NewFilesDef and FreqListDef.
template <class R>
const std::vector<CfgField<R>>& CfgFields();
template <>
const std::vector<CfgField<Settings>>& CfgFields<Settings>();
template <>
const std::vector<CfgField<ArchiverDef>>& CfgFields<ArchiverDef>();
template <>
const std::vector<CfgField<ViewerDef>>& CfgFields<ViewerDef>();
template <>
const std::vector<CfgField<HurlWizardDef>>& CfgFields<HurlWizardDef>();
template <>
const std::vector<CfgField<AllFilesDef>>& CfgFields<AllFilesDef>();
template <>
const std::vector<CfgField<NewFilesDef>>& CfgFields<NewFilesDef>();
template <>
const std::vector<CfgField<FreqListDef>>& CfgFields<FreqListDef>();

// The keyword that sets member m of R; null when none does.
template <class R, class T>
const CfgField<R>* CfgFieldOf(T R::*m) {
  for (const CfgField<R>& f : CfgFields<R>())
    if (const auto* p = std::get_if<T R::*>(&f.ref); p && *p == m) return &f;
  return nullptr;
}

// The name of the keyword that sets member m of R; empty when none does.
template <class R, class T>
std::string_view CfgKeyword(T R::*m) {
  const CfgField<R>* f = CfgFieldOf(m);
  return f ? f->name : std::string_view();
}

// Keywords outside the tables: IgnoreFile appends to a list, End closes a
// block, and the CTRL-F block sets a key number and that key's two texts.
inline constexpr std::string_view kCfgIgnoreFile = "IgnoreFile";
inline constexpr std::size_t kCfgIgnoreFileMax = 12;
inline constexpr std::string_view kCfgEnd = "End";
inline constexpr std::string_view kCfgCtrlFKey = "Key";
inline constexpr std::string_view kCfgCtrlFHelp = "Help";
inline constexpr std::size_t kCfgCtrlFHelpMax = 40;
inline constexpr std::string_view kCfgCtrlFCmd = "Cmd";
inline constexpr std::size_t kCfgCtrlFCmdMax = 100;

enum class CfgBlock { Archiver, Viewer, CtrlF, HurlWizard, AllFiles, NewFiles, FreqList };

struct CfgBlockInfo {
  CfgBlock block;
  std::string_view name;     // the keyword that opens it
  std::size_t max;           // entries (CTRL-F: keys)
  uint8_t Settings::*count;  // the table's count; null for CTRL-F
};

std::span<const CfgBlockInfo> CfgBlocks();
const CfgBlockInfo& CfgBlockOf(CfgBlock block);
