// DUV.BCF: Settings as one little-endian record of short strings and bytes.
// One walk over the fields serves both directions, so the writer and the
// reader can never disagree about an offset.
#include <cassert>
#include <cstring>
#include <utility>

#include "duv/config/config.h"

namespace {

// Builds the image in place. It starts zero-filled at its full size, so the unused slots of a
// string stay zero. No method checks pos_; the walk has to add up to kBcfSize. The three walker
// classes share method names and argument order so that WalkSettings can drive each of them.
class BcfWriter {
 public:
  BcfWriter() : image_(kBcfSize, '\0') {}

  void Byte(const uint8_t& v) { image_[pos_++] = static_cast<char>(v); }
  void Char(const char& v) { image_[pos_++] = v; }
  void Bool(const bool& v) { image_[pos_++] = v ? 1 : 0; }
  void Int16(const int16_t& v) {
    // Unsigned before splitting, so the shift brings in no sign bits: -2 is 0xFFFE and is stored
    // as FE, FF.
    const auto u = static_cast<uint16_t>(v);
    image_[pos_++] = static_cast<char>(u & 0xFF);
    image_[pos_++] = static_cast<char>(u >> 8);
  }
  void Int32(const int32_t& v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) image_[pos_++] = static_cast<char>((u >> (8 * i)) & 0xFF);
  }
  // string[max]: length byte, then max character slots.
  void Str(const std::string& v, std::size_t max) {
    // A longer text is cut to max. The position moves by max + 1 whatever the length: "ZIP" in a
    // field of 12 stores 3, the three letters and nine zeros, 13 bytes in all.
    const std::size_t n = v.size() < max ? v.size() : max;
    image_[pos_] = static_cast<char>(n);
    std::memcpy(&image_[pos_ + 1], v.data(), n);
    pos_ += max + 1;
  }
  template <std::size_t N>
  void Chars(const std::array<char, N>& v) {
    // No length byte here; the array size fixes the width.
    for (char c : v) image_[pos_++] = c;
  }

  std::size_t pos_ = 0;
  std::string image_;
};

// Mirror of BcfWriter over a view it does not own, so the image has to outlive it. Indexing is
// unchecked: the caller makes sure that kBcfSize bytes are there.
class BcfReader {
 public:
  explicit BcfReader(std::string_view image) : image_(image) {}

  void Byte(uint8_t& v) { v = static_cast<uint8_t>(image_[pos_++]); }
  void Char(char& v) { v = image_[pos_++]; }
  void Bool(bool& v) { v = image_[pos_++] != 0; }
  void Int16(int16_t& v) {
    // Read through uint8_t because char may be signed: a low byte of FE would otherwise extend to
    // FFFE and overwrite the high byte.
    const auto lo = static_cast<uint8_t>(image_[pos_]);
    const auto hi = static_cast<uint8_t>(image_[pos_ + 1]);
    v = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    pos_ += 2;
  }
  void Int32(int32_t& v) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(image_[pos_++])) << (8 * i);
    v = static_cast<int32_t>(u);
  }
  void Str(std::string& v, std::size_t max) {
    // Without the cast a length above 127 could turn negative and then huge, and the clamp would
    // take it for max.
    std::size_t n = static_cast<uint8_t>(image_[pos_]);
    if (n > max) n = max;  // a damaged length never reads into the next field
    v.assign(image_.data() + pos_ + 1, n);
    pos_ += max + 1;
  }
  template <std::size_t N>
  void Chars(std::array<char, N>& v) {
    for (char& c : v) c = image_[pos_++];
  }

  std::size_t pos_ = 0;
  std::string_view image_;
};

// Every field in record order. S is Settings or const Settings.
template <class IO, class S>
void WalkSettings(IO& io, S& s) {
  // The order and widths of these calls are the file layout. The version is at offset 0, the stamp
  // at 1 to 4, the DUVPath length at 5 with its characters up to 260, and TempPath begins at 261.
  // Adding, resizing or moving a field shifts everything behind it, so kBcfSize has to follow and
  // older images no longer fit.
  io.Byte(s.BcfVersion);
  io.Int32(s.BcfCompiledAt);
  io.Str(s.DUVPath, 255);
  io.Str(s.TempPath, 255);
  io.Str(s.LogFile, 100);
  io.Bool(s.StartinEditAreas);
  io.Bool(s.ExitAfterUpdate);
  io.Bool(s.ShellToFilePath);
  io.Bool(s.BackupFILESBBS);
  io.Bool(s.TouchAdopted);
  io.Bool(s.WriteDLCounters);
  io.Char(s.ExtendedDescChar);
  io.Char(s.FirstSpaceChar);
  io.Byte(s.DateFormat);
  io.Char(s.CDROMDateSeparator);
  io.Char(s.CommaChar);
  io.Byte(s.DefaultSort);
  io.Byte(s.AutoSort);
  io.Str(s.UploadLog, 100);
  io.Int16(s.DefaultRewardTime);
  io.Int16(s.DefaultRewardKBytes);
  io.Int16(s.DefaultPunishTime);
  io.Int16(s.DefaultPunishKBytes);
  io.Int16(s.DefaultRewardCredits);
  io.Int16(s.DefaultPunishCredits);
  io.Bool(s.KillAfterPunish);
  io.Bool(s.FilterPCB);
  io.Bool(s.FilterANSI);
  io.Bool(s.FilterPipe);
  io.Bool(s.FilterHighASCII);
  io.Str(s.EmptyDescription, 79);
  io.Bool(s.BeepNormal);
  io.Bool(s.BeepQuestion);
  io.Bool(s.BeepError);
  io.Byte(s.DefaultStatusBar);
  io.Byte(s.StatusNormalColor);
  io.Byte(s.StatusHighColor);
  io.Byte(s.EAFilenameColor);
  io.Byte(s.EATaggedFilenameColor);
  io.Byte(s.EAHighFilenameColor);
  io.Byte(s.EAHighTaggedFilenameColor);
  io.Char(s.EATagFlag);
  io.Byte(s.EATagFlagColor);
  io.Byte(s.EAHighTagFlagColor);
  io.Byte(s.EAEmptyColor);
  io.Byte(s.EASizeColor);
  io.Char(s.EADateSeparatorChar);
  io.Byte(s.EADateDigitsColor);
  io.Byte(s.EADateSeparatorColor);
  io.Byte(s.EAMissingColor);
  io.Byte(s.EATextColor);
  io.Byte(s.EADescColor);
  io.Byte(s.EADLCountColor);
  io.Byte(s.EAFrameColor);
  io.Byte(s.EAAreaNameColor);
  io.Byte(s.EAEntryCountTextColor);
  io.Byte(s.EAEntryCountNumbersColor);
  io.Byte(s.EATaggedIndicatorOnColor);
  io.Byte(s.EATaggedIndicatorOffColor);
  io.Byte(s.EAChangedIndicatorOnColor);
  io.Byte(s.EAChangedIndicatorOffColor);
  io.Byte(s.EDDescColor);
  io.Byte(s.EDEODColor);
  io.Byte(s.EDEODLineColor);
  io.Byte(s.EDLine1FilenameColor);
  io.Byte(s.EDLine1MissingColor);
  io.Byte(s.EDLine1NumbersColor);
  io.Byte(s.EDLine1RestColor);
  io.Byte(s.EDFrameColor);
  io.Byte(s.EDXYColor);
  io.Byte(s.SALine1Color);
  io.Byte(s.SAFrameColor);
  io.Byte(s.SANumColor);
  io.Byte(s.SAHighNumColor);
  io.Byte(s.SANameColor);
  io.Byte(s.SAHighNameColor);
  io.Byte(s.SALevelColor);
  io.Byte(s.SAPathColor);
  io.Byte(s.IgnoreFileCount);
  // Arrays are walked whole, whatever their count byte says. That keeps each offset fixed; the
  // count only tells how many entries are in use.
  for (auto& name : s.IgnoreFile) io.Str(name, 12);
  io.Byte(s.ArchiverCount);
  // Each entry takes 4 + 101 + 101 = 206 bytes, used or not.
  for (auto& a : s.archivers) {
    io.Str(a.Type, 3);
    io.Str(a.Extract, 100);
    io.Str(a.Update, 100);
  }
  io.Str(s.DefaultViewerCmd, 100);
  io.Byte(s.ViewerCount);
  for (auto& v : s.viewers) {
    io.Str(v.Type, 3);
    io.Str(v.Cmd, 100);
  }
  // All help texts come first, then all commands, unlike the viewers, whose fields alternate entry
  // by entry.
  for (auto& help : s.CtrlFHelp) io.Str(help, 40);
  for (auto& cmd : s.CtrlFCmd) io.Str(cmd, 100);
  io.Chars(s.HighAsciiTable);
  io.Byte(s.FREQListFormat);
  io.Byte(s.FreqListCount);
  for (auto& f : s.freqlists) {
    io.Char(f.Tag);
    io.Str(f.fn, 100);
    io.Int16(f.Group);
    io.Int16(f.MinLevel);
    io.Int16(f.MaxLevel);
  }
  io.Byte(s.AllFilesDateFormat);
  io.Char(s.AllFilesDateSeparator);
  io.Bool(s.AllFilesWriteDLCounters);
  io.Char(s.AllFilesNewMarker);
  io.Str(s.AllFilesMissingString, 15);
  io.Byte(s.AllFilesCount);
  // One entry is 302 bytes: the tag 1, two long names 202, seven short names 91 and four numbers
  // 8.
  for (auto& a : s.allfiles) {
    io.Char(a.Tag);
    io.Str(a.fn, 100);
    io.Str(a.LHead, 12);
    io.Str(a.LFoot, 12);
    io.Str(a.AHead, 12);
    io.Str(a.AFoot, 12);
    io.Str(a.Overview, 100);
    io.Str(a.OHead, 12);
    io.Str(a.OLine, 12);
    io.Str(a.OFoot, 12);
    io.Int16(a.Group);
    io.Int16(a.MinLevel);
    io.Int16(a.MaxLevel);
    io.Int16(a.NewDays);
  }
  io.Byte(s.NewFilesCount);
  for (auto& n : s.newfiles) {
    io.Char(n.Tag);
    io.Str(n.fn, 100);
    io.Str(n.LHead, 12);
    io.Str(n.LFoot, 12);
    io.Str(n.AHead, 12);
    io.Str(n.AFoot, 12);
    io.Int16(n.Group);
    io.Int16(n.MinLevel);
    io.Int16(n.MaxLevel);
    io.Int16(n.NewDays);
  }
  io.Str(s.MissingList_fn, 100);
  io.Bool(s.MissingListScanCD);
  io.Str(s.OrphanList_fn, 100);
  io.Bool(s.OrphanListScanCD);
  io.Byte(s.HTMLNaming);
  io.Int16(s.HTMLNewDays);
  io.Char(s.HTMLNewMarker);
  io.Bool(s.HTMLLowerCase);
  io.Bool(s.HTMLWriteDLCounters);
  io.Str(s.HTMLHead, 12);
  io.Str(s.HTMLFoot, 12);
  io.Byte(s.HurlWizardCount);
  for (auto& h : s.hurlwizards) {
    io.Str(h.ToPath, 79);
    io.Str(h.WildCard, 12);
    io.Chars(h.fnRange);
    io.Str(h.InDesc, 45);
  }
}

// Walks the image as the reader does and notes any byte the writer cannot
// have put there: a Boolean other than 0 and 1, a string length beyond its
// field, a high-ASCII table that is not zero.
class BcfChecker {
 public:
  // The field values passed in are ignored; only the widths and the raw bytes count, so an empty
  // Settings can drive the walk. Each method has to advance exactly as the reader's does, or later
  // checks look at the wrong bytes.
  explicit BcfChecker(std::string_view image) : image_(image) {}

  void Byte(const uint8_t&) { ++pos_; }
  void Char(const char&) { ++pos_; }
  void Bool(const bool&) {
    ok_ = ok_ && static_cast<uint8_t>(image_[pos_]) <= 1;
    ++pos_;
  }
  void Int16(const int16_t&) { pos_ += 2; }
  void Int32(const int32_t&) { pos_ += 4; }
  void Str(const std::string&, std::size_t max) {
    ok_ = ok_ && static_cast<uint8_t>(image_[pos_]) <= max;
    pos_ += max + 1;
  }
  template <std::size_t N>
  void Chars(const std::array<char, N>&) {
    // The table is recognised by its number of entries alone, so another array of that size would
    // have to be zero as well. Arrays of other sizes are just stepped over.
    if (N == kHighAsciiEntries)
      for (std::size_t i = 0; i < N; ++i) ok_ = ok_ && image_[pos_ + i] == 0;
    pos_ += N;
  }

  std::size_t pos_ = 0;
  bool ok_ = true;

 private:
  std::string_view image_;
};

// A packed DOS date-time a clock can give.
bool ValidDosStamp(int32_t packed) {
  // Unsigned because years from 2044 on set the top bit. The date is in the upper half and the
  // time in the lower; the year is not tested. Seconds count in twos, so 29 means 58 and 30 or 31
  // cannot occur.
  const auto u = static_cast<uint32_t>(packed);
  const uint32_t day = (u >> 16) & 31, month = (u >> 21) & 15;
  const uint32_t hour = (u >> 11) & 31, minute = (u >> 5) & 63, sec2 = u & 31;
  return day >= 1 && month >= 1 && month <= 12 && hour <= 23 && minute <= 59 && sec2 <= 29;
}

bool IsUpper(std::string_view text) {
  // Only a to z count as lower case; digits, signs, bytes above 127 and an empty text pass.
  for (char c : text)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

// The entries past a table's count are as the compiler leaves them: empty.
template <class T, std::size_t N>
bool EmptyPast(const std::array<T, N>& table, std::size_t count) {
  // A count equal to N leaves nothing to compare and gives true.
  for (std::size_t i = count; i < N; ++i)
    if (!(table[i] == T{})) return false;
  return true;
}

}  // namespace

// Tests go from the outside in: size, raw bytes, decoded values. The exact size comes first
// because the checker indexes the image unchecked, and it is stricter than ReadBcf, which takes a
// longer image.
bool BcfIsCompilerOutput(std::string_view image) {
  if (image.size() != kBcfSize) return false;
  BcfChecker check(image);
  const Settings none{};
  WalkSettings(check, none);
  Settings s;
  // The raw bytes are tested before decoding because the reader hides such damage: a Boolean of 7
  // becomes true and an overlong length is clamped. ReadBcf then rejects counts beyond their
  // tables.
  if (!check.ok_ || !ReadBcf(image, s)) return false;
  if (s.BcfVersion != kBcfVersion || !ValidDosStamp(s.BcfCompiledAt) || s.TempPath.empty()) return false;
  bool ok = EmptyPast(s.archivers, s.ArchiverCount) && EmptyPast(s.viewers, s.ViewerCount) &&
            EmptyPast(s.freqlists, s.FreqListCount) && EmptyPast(s.allfiles, s.AllFilesCount) &&
            EmptyPast(s.newfiles, s.NewFilesCount) && EmptyPast(s.hurlwizards, s.HurlWizardCount) &&
            EmptyPast(s.IgnoreFile, s.IgnoreFileCount);
  // Fields the compiler writes in upper case.
  for (const ArchiverDef& a : s.archivers) ok = ok && IsUpper(a.Type);
  // The loops run over whole arrays; unused entries are empty by now or ok is already false.
  for (const ViewerDef& v : s.viewers) ok = ok && IsUpper(v.Type);
  for (const HurlWizardDef& h : s.hurlwizards) ok = ok && IsUpper(h.ToPath);
  // The tag is a single char without a terminator, so it is wrapped in a view of length 1.
  for (const FreqListDef& f : s.freqlists) ok = ok && IsUpper(std::string_view(&f.Tag, 1));
  for (const AllFilesDef& a : s.allfiles) ok = ok && IsUpper(std::string_view(&a.Tag, 1));
  for (const NewFilesDef& n : s.newfiles) ok = ok && IsUpper(std::string_view(&n.Tag, 1));
  return ok;
}

std::string WriteBcf(const Settings& s) {
  BcfWriter w;
  WalkSettings(w, s);
  // Catches a field changed in WalkSettings without kBcfSize following, in builds that keep
  // assertions.
  assert(w.pos_ == kBcfSize);
  // image_ is a member, so a plain return would copy it.
  return std::move(w.image_);
}

bool ReadBcf(std::string_view image, Settings& s) {
  // Bytes past the record are accepted and ignored; a shorter image is refused before the reader
  // indexes it.
  if (image.size() < kBcfSize) return false;
  // Decoded into a local, so the caller's settings stay as they were on each false return.
  Settings read;
  BcfReader r(image.substr(0, kBcfSize));
  WalkSettings(r, read);
  assert(r.pos_ == kBcfSize);
  // A count beyond its table would make every reader of the table run off its
  // end; such a cache is damaged and has to be compiled again.
  if (read.IgnoreFileCount > kMaxIgnoreFiles || read.ArchiverCount > kMaxArchivers ||
      read.ViewerCount > kMaxViewers || read.FreqListCount > kMaxFreqLists ||
      read.AllFilesCount > kMaxAllFiles || read.NewFilesCount > kMaxNewFiles ||
      read.HurlWizardCount > kMaxHurlWizards)
    return false;
  s = std::move(read);
  return true;
}
