// The DUV.CFG template. Keywords and block names come from the compiler's own
// tables, so what is written here is exactly what DUV reads back.
#include "cfgmigr/cfg_writer.h"

#include <cstdio>

#include "common/cfg_keywords.h"
#include "common/textutil.h"
#include "common/version.h"
#include "platform/dosfs.h"

namespace {

using S = Settings;

// Written without quotes, a value loses its outer spaces and a pair of
// enclosing quotes when DUV reads it.
bool NeedsQuotes(std::string_view v) {
  // The empty test must come first, because front() and back() are undefined on an empty view. An
  // empty value is written bare, as nothing after the equals sign.
  if (v.empty()) return false;
  // Quotes count only as an enclosing pair: "a" b stays as it is because it ends in b, while "a"
  // gets a second pair around it, so that the reader strips the outer one and the value keeps its
  // own. A value that is one lone quote character passes both tests and is wrapped too.
  return v.front() == ' ' || v.back() == ' ' || (v.front() == '"' && v.back() == '"');
}

// Quotes inside the value are not escaped; only the outer pair is added.
std::string Quoted(std::string_view v) { return Concat({"\"", v, "\""}); }

std::string HexColour(uint8_t c) {
  // Room for the dollar sign, two hex digits and the terminating null. A uint8_t never needs more
  // than two digits, so 0x0B becomes $0B and 0xFF becomes $FF without being cut.
  char buf[4];
  std::snprintf(buf, sizeof buf, "$%02X", c);
  return buf;
}

// Builds the configuration text in memory, one complete line after another. The section functions
// below call its methods in the order in which the options are to appear, and nothing can be
// inserted earlier afterwards. The methods that take a pointer to member use it to find the
// keyword, and most of them also use it to fetch the old value, so keyword and value cannot come
// from different options.
class CfgText {
 public:
  explicit CfgText(const OldSettings& old) : s_(old.s) {}

  // Moves the text out instead of copying it, so this must be the last call on the object.
  std::string Take() { return std::move(text_); }

  // Everything that reaches the text passes through here, which keeps the DOS line ends uniform
  // and makes each append end on a complete line.
  void Line(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
  }
  void Empty() { Line(""); }
  // Explanatory comment lines, one per element.
  void Comment(std::initializer_list<std::string_view> lines) {
    // An empty element gives a bare semicolon without a trailing space, which keeps a
    // blank-looking line inside the comment block.
    for (std::string_view l : lines) Line(l.empty() ? ";" : "; " + std::string(l));
  }

  void Section(std::string_view title) {
    Line(";" + std::string(75, '=') + ",");
    // The title is padded to 76 columns so that the bar lands in column 77, under the comma of the
    // line above, which is a semicolon plus 75 equals signs wide.
    Line(PadRight("; " + std::string(title), ' ', 76) + "|");
    Line(";" + std::string(75, '=') + "'");
    Empty();
  }
  void Subsection(std::string_view title) {
    Line(";" + std::string(75, '-'));
    Line("; " + std::string(title));
    Line(";" + std::string(75, '-'));
    Empty();
  }

  // keyword = value, then an empty line.
  void Option(std::string_view keyword, std::string_view value) {
    // The value goes out exactly as given. Callers whose value may have outer spaces or quotes
    // must pass it through Plain or Quoted first.
    Line(std::string(keyword) + " = " + std::string(value));
    Empty();
  }
  // An option that is off is still written, as a commented-out TRUE line. DUV reads that as off,
  // and the user can switch it on by deleting the semicolon.
  void Bool(bool S::*m) {
    Line(std::string(s_.*m ? "" : ";") + std::string(CfgKeyword(m)) + " = TRUE");
    Empty();
  }
  template <class T>
  void Number(T S::*m) {
    // The cast sends every numeric type through the same decimal output, so a colour byte 0x0F is
    // written as 15, where Fixed would write $0F.
    Option(CfgKeyword(m), std::to_string(static_cast<int>(s_.*m)));
  }
  // A character the old file did not give is DUV.CFG's default: character 0
  // would end up in every line DUV writes with it. CommaChar 0 means no
  // separator, written as an empty value.
  void Char(char S::*m) {
    char c = s_.*m;
    // Settings{} is a fresh set of defaults, and the same member pointer picks the matching
    // default out of it. CommaChar is exempt because its 0 has a meaning of its own.
    if (c == '\0' && m != &S::CommaChar) c = Settings{}.*m;
    // The character is always quoted, since a bare space would be stripped on reading. A dot is
    // written as "." and a zero CommaChar as "".
    Option(CfgKeyword(m), c == '\0' ? "\"\"" : Quoted(std::string(1, c)));
  }
  // Quotes without looking at the value, so even an empty string appears as a visible pair of
  // quotes. Str adds them only where reading would otherwise change the value.
  void QuotedStr(std::string S::*m) { Option(CfgKeyword(m), Quoted(s_.*m)); }
  void Str(std::string S::*m) { Option(CfgKeyword(m), Plain(s_.*m)); }
  // The member pointer serves only to find the keyword. The old setting is ignored and the given
  // colour is written instead.
  void Fixed(uint8_t S::*m, uint8_t colour) { Option(CfgKeyword(m), HexColour(colour)); }

  // Static, so that the block functions outside the class can prepare their field values with it.
  static std::string Plain(std::string_view v) { return NeedsQuotes(v) ? Quoted(v) : std::string(v); }

  // " Name     = value" inside a block, names padded to the block's widest.
  void Field(std::string_view name, std::size_t width, std::string_view value) {
    // With a width of 8, Tag and the value 1 give " Tag      = 1", the same columns as in the
    // commented definitions. No empty line follows, because the fields of a block belong together;
    // End adds it after the last one.
    Line(Concat({" ", PadRight(name, ' ', static_cast<int>(width)), " = ", value}));
  }
  // Each Open needs a matching End after its fields, or the following options would be written
  // inside the block.
  void Open(CfgBlock b) { Line(CfgBlockOf(b).name); }
  void End() {
    Line(kCfgEnd);
    Empty();
  }

  const Settings& s() const { return s_; }

 private:
  // A reference, not a copy: the OldSettings passed to the constructor must outlive this object.
  const Settings& s_;
  std::string text_;
};

constexpr std::size_t kListWidth = 8;  // "Overview"

// A template because the three kinds of list are separate structs that share these field names.
// The tag is not taken from the old list: n is its position counted from 1. From the tenth list on
// that has two digits, which ConversionWarnings reports.
template <class L>
void ListFields(CfgText& t, const L& l, int n) {
  t.Field(CfgKeyword(&L::Tag), kListWidth, std::to_string(n));
  t.Field(CfgKeyword(&L::fn), kListWidth, CfgText::Plain(l.fn));
  t.Field(CfgKeyword(&L::Group), kListWidth, std::to_string(l.Group));
  t.Field(CfgKeyword(&L::MinLevel), kListWidth, std::to_string(l.MinLevel));
  t.Field(CfgKeyword(&L::MaxLevel), kListWidth, std::to_string(l.MaxLevel));
}

// Used for AllFiles and NewFiles blocks. FREQList blocks get ListFields alone, in line with their
// definition, which mentions no include files or NewDays.
template <class L>
void IncludeFields(CfgText& t, const L& l) {
  t.Field(CfgKeyword(&L::LHead), kListWidth, CfgText::Plain(l.LHead));
  t.Field(CfgKeyword(&L::LFoot), kListWidth, CfgText::Plain(l.LFoot));
  t.Field(CfgKeyword(&L::AHead), kListWidth, CfgText::Plain(l.AHead));
  t.Field(CfgKeyword(&L::AFoot), kListWidth, CfgText::Plain(l.AFoot));
  t.Field(CfgKeyword(&L::NewDays), kListWidth, std::to_string(l.NewDays));
}

void Title(CfgText& t) {
  t.Line(";" + std::string(75, '='));
  t.Line(std::string("; DUV ") + kDuvVersion + " configuration file");
  t.Line(";" + std::string(75, '='));
  t.Empty();
  t.Line(";" + std::string(75, '*'));
  t.Comment({"This file was converted from your old DUV.INI. Check every option before",
             "you use it: DUV works on your board's files, and no warranty is given",
             "for any damage or loss of data. Keep backups of your FILES.BBS files.",
             "You use this program at your own risk."});
  t.Line(";" + std::string(75, '*'));
  t.Empty();
  t.Comment({"Lines starting with \";\" are comments.", "Keywords are case insensitive.",
             "Values are stripped of leading and trailing spaces, unless they are",
             "enclosed in double quotes (\"like this\").",
             "A Boolean option is switched on by TRUE (in any case) or by nothing after",
             "the keyword, and switched off by anything else or by commenting it out:", "",
             "  BackupFILESBBS = TRUE     (on)", "  BackupFILESBBS            (on)",
             "  BackupFILESBBS = FALSE    (off)", "  ;BackupFILESBBS = TRUE    (off)"});
  t.Empty();
}

void DateFormatLines(CfgText& t) {
  t.Comment({" 0 = DD.MM.YY (European)", " 1 = MM.DD.YY (American)", " 2 = YY.MM.DD"});
}

// The parameter old is the same settings object that t already reads through; it is passed
// separately for the suggested log file name.
void GlobalOptions(CfgText& t, const OldSettings& old) {
  t.Section("Global options");
  t.Subsection("Critical");
  t.Comment({"The main path for DUV's files (WITH trailing backslash !)"});
  t.Str(&S::DUVPath);
  t.Comment({"The temporary path for unarchiving (WITH trailing backslash !).",
             "Do not use this directory for anything else: DUV treats its contents as",
             "its own and deletes them."});
  t.Str(&S::TempPath);

  t.Subsection("General");
  t.Comment({"Log file of the command-line actions (remove the \";\" to use it)"});
  t.Line(";" + std::string(CfgKeyword(&S::LogFile)) + " = " + old.s.DUVPath + "duv.log");
  t.Empty();
  t.Comment({"Start with the area selection when DUV is started without parameters"});
  t.Bool(&S::StartinEditAreas);
  t.Comment({"Leave DUV after \"Update filebase\" was chosen from the main menu"});
  t.Bool(&S::ExitAfterUpdate);
  t.Comment({"Change to the area's file path before the DOS shell (ALT-J)"});
  t.Bool(&S::ShellToFilePath);
  t.Comment({"Keep the old FILES.BBS as FILES.BAK when saving"});
  t.Bool(&S::BackupFILESBBS);
  t.Comment({"Give adopted files the current date"});
  t.Bool(&S::TouchAdopted);
  t.Comment({"Write download counters into FILES.BBS"});
  t.Bool(&S::WriteDLCounters);
  t.Comment({"Date format used inside DUV:"});
  DateFormatLines(t);
  t.Number(&S::DateFormat);
  t.Comment({"Date separator in FILES.BBS files of CD-ROM areas"});
  t.Char(&S::CDROMDateSeparator);
  t.Comment({"Thousands separator in lists and the free space report (\"\" = none)"});
  t.Char(&S::CommaChar);
  t.Comment({"Sort mode of ALT-W:", " 1 : Name, ascending", " 2 : Name, descending",
             " 3 : Extension, ascending", " 4 : Extension, descending", " 5 : Size, ascending",
             " 6 : Size, descending", " 7 : Date, ascending", " 8 : Date, descending"});
  t.Number(&S::DefaultSort);
  t.Comment({"Sort mode applied when an area is left and saved (same modes).",
             "WARNING : sorting moves the text lines of a FILES.BBS away from the files",
             "they belong to, so headers and text blocks get mixed up.",
             "Enter 0 to disable AutoSort (recommended)."});
  t.Number(&S::AutoSort);
  t.Comment({"Beep when a search finds nothing"});
  t.Bool(&S::BeepNormal);
  t.Comment({"Beep before a confirmation"});
  t.Bool(&S::BeepQuestion);
  t.Comment({"Beep with an error message"});
  t.Bool(&S::BeepError);

  t.Subsection("Descriptions");
  t.Comment({"Character that starts a continuation line of a description"});
  t.Char(&S::ExtendedDescChar);
  t.Comment(
      {"Replaces the first space of a continuation line, so that ProBoard keeps", "the leading spaces"});
  t.Char(&S::FirstSpaceChar);
  t.Comment({"Description given to adopted files"});
  // Quoted unconditionally, so that outer spaces in the description survive.
  t.QuotedStr(&S::EmptyDescription);
  t.Comment({"Remove @X colour codes from descriptions"});
  t.Bool(&S::FilterPCB);
  t.Comment({"Remove ANSI escape sequences from descriptions"});
  t.Bool(&S::FilterANSI);
  t.Comment({"Remove pipe colour codes from descriptions.",
             "WARNING : a \"|\" directly followed by a letter is taken for a colour code,",
             "even where it only draws a frame next to text."});
  t.Bool(&S::FilterPipe);
  t.Comment({"Translate high ASCII characters in descriptions through ASCII.DUV"});
  t.Bool(&S::FilterHighASCII);

  t.Subsection("Uploaders");
  t.Comment({"Rewards and punishments only work with the DUVUOP extension installed", "in ProBoard."});
  // The empty line detaches the note about DUVUOP from the comment on UploadLog, so that it reads
  // as applying to the whole subsection.
  t.Empty();
  t.Comment({"ProBoard's upload log, where uploaders are looked up"});
  t.Str(&S::UploadLog);
  t.Comment({"Offer to kill the file after its uploader was punished"});
  t.Bool(&S::KillAfterPunish);
  t.Comment({"Default extra minutes when rewarding"});
  t.Number(&S::DefaultRewardTime);
  t.Comment({"Default minutes taken when punishing"});
  t.Number(&S::DefaultPunishTime);
  t.Comment({"Default extra kilobytes when rewarding"});
  t.Number(&S::DefaultRewardKBytes);
  t.Comment({"Default kilobytes taken when punishing"});
  t.Number(&S::DefaultPunishKBytes);
  t.Comment({"Default credits multiplier when rewarding"});
  t.Number(&S::DefaultRewardCredits);
  t.Comment({"Default credits multiplier when punishing"});
  t.Number(&S::DefaultPunishCredits);
}

// Two kinds of colour are mixed here. Those written with Number carry over the old value in
// decimal; those written with Fixed, directly or through the fixed helper, get a constant in hex
// whatever the old settings hold.
void Appearance(CfgText& t) {
  t.Section("Appearance");
  t.Comment({"Colours are attribute bytes: (16 x background) + foreground, as a decimal",
             "number or as \"$\" followed by two hex digits.", "Example: white on black is 15 = $0F."});
  t.Empty();
  t.Subsection("Global");
  t.Comment({"Hotkey descriptions on the status bars"});
  t.Fixed(&S::StatusNormalColor, 0x03);
  t.Comment({"Hotkeys on the status bars"});
  t.Fixed(&S::StatusHighColor, 0x0B);

  t.Subsection("Edit area");
  t.Comment({"Status bar shown first (0-8; 0 shows the free memory)"});
  t.Number(&S::DefaultStatusBar);
  // Pairs a colour option with its explanation, so that a long run of options can be given as a
  // table in output order.
  struct Colour {
    uint8_t S::*m;
    std::string_view comment;
  };
  const auto colours = [&t](std::initializer_list<Colour> list) {
    for (const Colour& c : list) {
      t.Comment({c.comment});
      t.Number(c.m);
    }
  };
  colours({{&S::EAAreaNameColor, "Area name"},
           {&S::EAEntryCountTextColor, "Text of the entry counter"},
           {&S::EAEntryCountNumbersColor, "Numbers of the entry counter"},
           {&S::EATaggedIndicatorOnColor, "Tagged indicator, on"},
           {&S::EATaggedIndicatorOffColor, "Tagged indicator, off"},
           {&S::EAChangedIndicatorOnColor, "Changed indicator, on"},
           {&S::EAChangedIndicatorOffColor, "Changed indicator, off"},
           {&S::EAFrameColor, "Frame"},
           {&S::EAEmptyColor, "The message for an empty FILES.BBS"}});
  t.Comment({"Character in front of tagged file names"});
  t.Char(&S::EATagFlag);
  // The colour table is split wherever a character option such as EATagFlag has to stand between
  // two colours, because the order of the calls is the order in the file.
  colours({{&S::EATagFlagColor, "Tag flag"},
           {&S::EAHighTagFlagColor, "Highlighted tag flag"},
           {&S::EAFilenameColor, "File name"},
           {&S::EATaggedFilenameColor, "Tagged file name"},
           {&S::EAHighFilenameColor, "Highlighted file name"},
           {&S::EAHighTaggedFilenameColor, "Highlighted tagged file name"},
           {&S::EASizeColor, "File size"},
           {&S::EADateDigitsColor, "Date digits"}});
  t.Comment({"Separator in the file dates of the list"});
  t.Char(&S::EADateSeparatorChar);
  colours({{&S::EADateSeparatorColor, "Date separator"},
           {&S::EAMissingColor, "Missing-file marker"},
           {&S::EATextColor, "Text-entry marker"},
           {&S::EADescColor, "Description"},
           {&S::EADLCountColor, "Download counter"}});

  t.Subsection("Edit description");
  colours({{&S::EDDescColor, "Description lines"}, {&S::EDEODColor, "End-of-description marker"}});
  t.Comment({"End-of-description line"});
  // This option takes its value from a different member: the line gets the colour of the
  // end-of-description marker. If EDEODColor is 15, both options are written as 15. Number could
  // not do this, as it reads the value from the member that names the keyword.
  t.Option(CfgKeyword(&S::EDEODLineColor), std::to_string(t.s().EDEODColor));
  // Takes two parallel lists and matches them by position, so the n-th colour belongs to the n-th
  // option.
  const auto fixed = [&t](std::initializer_list<std::pair<uint8_t S::*, std::string_view>> list,
                          std::initializer_list<uint8_t> values) {
    // The loop is bounded by the options alone, so there must be at least as many values as
    // options, or v runs past the end. Inserting an option means inserting its colour at the same
    // position. The calls below pass six of each and eight of each.
    auto v = values.begin();
    for (const auto& [m, comment] : list) {
      t.Comment({comment});
      t.Fixed(m, *v++);
    }
  };
  fixed({{&S::EDLine1FilenameColor, "Line 1: file name"},
         {&S::EDLine1MissingColor, "Line 1: missing-file marker"},
         {&S::EDLine1NumbersColor, "Line 1: size, date and downloads"},
         {&S::EDLine1RestColor, "Line 1: the rest"},
         {&S::EDFrameColor, "Frame"},
         {&S::EDXYColor, "Cursor position"}},
        {0x70, 0x74, 0x79, 0x71, 0x08, 0x0F});

  t.Subsection("Select area");
  // Read the colours off by position: the fourth option, SAHighNumColor, gets the fourth value,
  // $5B, which is background 5 and foreground 11.
  fixed({{&S::SALine1Color, "Line 1"},
         {&S::SAFrameColor, "Frame"},
         {&S::SANumColor, "Area number"},
         {&S::SAHighNumColor, "Highlighted area number"},
         {&S::SANameColor, "Area name"},
         {&S::SAHighNameColor, "Highlighted area name"},
         {&S::SALevelColor, "Level of the current area"},
         {&S::SAPathColor, "File path of the current area"}},
        {0x70, 0x08, 0x0B, 0x5B, 0x0F, 0x5E, 0x09, 0x07});
}

void IgnoreFiles(CfgText& t) {
  t.Section("IgnoreFiles");
  t.Comment({"Files that are never adopted and never listed as orphans.",
             "You can have up to 15 IgnoreFiles, wildcards are allowed."});
  t.Empty();
  const Settings& s = t.s();
  // Only the first IgnoreFileCount elements of the array are in use. Plain protects a pattern with
  // outer spaces or enclosing quotes.
  for (int i = 0; i < s.IgnoreFileCount; ++i)
    t.Line(std::string(kCfgIgnoreFile) + " = " + CfgText::Plain(s.IgnoreFile[i]));
  // The lines above follow each other without gaps, so the separating empty line comes once at the
  // end. With no entries it is left out, since the comment already ended with one.
  if (s.IgnoreFileCount) t.Empty();
}

// The commented definition of a list block: the fields every list has, then
// the include files and NewDays (when newDays says what it means), then extra.
void ListDefinition(CfgText& t, CfgBlock block, char action, std::string_view newDays,
                    std::initializer_list<std::string_view> extra) {
  // The limit quoted at the end comes from this table entry, so the text follows the table when
  // the maximum changes.
  const CfgBlockInfo& b = CfgBlockOf(block);
  t.Comment(
      {b.name, " Tag      = the tag of the list (DUV " + std::string(1, action) + " <tag>, one character)",
       " fn       = the file name of the list", " Group    = only areas of this group (0 = all groups)",
       " MinLevel = only areas of at least this level", " MaxLevel = only areas of at most this level"});
  // An empty newDays doubles as the sign that this kind of list has no include files, which is how
  // the FREQList call drops these lines and the footnote further down.
  if (!newDays.empty())
    t.Comment({" LHead    = header of the list (*)", " LFoot    = footer of the list (*)",
               " AHead    = header of each area (*)", " AFoot    = footer of each area (*)",
               " NewDays  = " + std::string(newDays)});
  // An empty extra list writes nothing at all, not even a bare semicolon.
  t.Comment(extra);
  // The end keyword is written as a comment like the rest of the definition, so DUV does not take
  // the explanation for a real block.
  t.Comment({kCfgEnd, ""});
  if (!newDays.empty()) t.Comment({"(*) all include files should be found in the DUVPath"});
  // The block name AllFiles or NewFiles already reads as a plural; the FREQList name gets an s
  // added.
  t.Comment({"You can have up to " + std::to_string(b.max) + " " + std::string(b.name) +
             (block == CfgBlock::FreqList ? "s." : ".")});
  t.Empty();
}

void Lists(CfgText& t) {
  const Settings& s = t.s();
  t.Section("Lists");
  t.Subsection("Options for AllFiles, NewFiles and HTML lists");
  t.Comment({"Date format in the lists:"});
  DateFormatLines(t);
  t.Number(&S::AllFilesDateFormat);
  t.Comment({"Date separator in the lists"});
  t.Char(&S::AllFilesDateSeparator);
  t.Comment({"Written in the lists for missing files"});
  t.QuotedStr(&S::AllFilesMissingString);

  t.Subsection("Options for AllFiles and NewFiles lists");
  t.Comment({"Write download counters into the lists"});
  t.Bool(&S::AllFilesWriteDLCounters);
  t.Comment({"Written after the date of a new file"});
  t.Char(&S::AllFilesNewMarker);

  t.Subsection("AllFiles lists");
  ListDefinition(
      t, CfgBlock::AllFiles, 'A', "files newer than this many days are marked (-1 = no marks)",
      {" Overview = file name of an area overview (optional)", " OHead    = header of the overview (*)",
       " OLine    = line of the overview for each area (*)", " OFoot    = footer of the overview (*)"});
  // The blocks keep the order of the old lists, and i + 1 becomes the tag: the first list is
  // tagged 1, the second 2.
  for (int i = 0; i < s.AllFilesCount; ++i) {
    const AllFilesDef& a = s.allfiles[i];
    t.Open(CfgBlock::AllFiles);
    ListFields(t, a, i + 1);
    IncludeFields(t, a);
    // The overview file name decides for all four fields. Without it the header, line and footer
    // are left out as well, even if the old settings name them.
    if (!a.Overview.empty()) {
      t.Field(CfgKeyword(&AllFilesDef::Overview), kListWidth, CfgText::Plain(a.Overview));
      t.Field(CfgKeyword(&AllFilesDef::OHead), kListWidth, CfgText::Plain(a.OHead));
      t.Field(CfgKeyword(&AllFilesDef::OLine), kListWidth, CfgText::Plain(a.OLine));
      t.Field(CfgKeyword(&AllFilesDef::OFoot), kListWidth, CfgText::Plain(a.OFoot));
    }
    t.End();
  }

  t.Subsection("NewFiles lists");
  ListDefinition(t, CfgBlock::NewFiles, 'N', "only files of at most this many days", {});
  for (int i = 0; i < s.NewFilesCount; ++i) {
    t.Open(CfgBlock::NewFiles);
    ListFields(t, s.newfiles[i], i + 1);
    IncludeFields(t, s.newfiles[i]);
    t.End();
  }

  t.Subsection("FREQLists");
  t.Comment({"Format of the FREQList lines:", " 0 = Binkley and Xenia (filepath\\*.*)",
             " 1 = FrontDoor (filepath)"});
  t.Number(&S::FREQListFormat);
  // The first pair of braces is an empty newDays, which suppresses the include files and NewDays;
  // the second is an empty list of extra lines. ListFields below accordingly stands without
  // IncludeFields.
  ListDefinition(t, CfgBlock::FreqList, 'F', {}, {});
  for (int i = 0; i < s.FreqListCount; ++i) {
    t.Open(CfgBlock::FreqList);
    ListFields(t, s.freqlists[i], i + 1);
    t.End();
  }

  t.Subsection("Missing List");
  t.Comment({"File name of the missing-files report (DUV M)"});
  t.Str(&S::MissingList_fn);
  t.Comment({"Include CD-ROM areas in the missing-files report"});
  t.Bool(&S::MissingListScanCD);

  t.Subsection("Orphans List");
  t.Comment({"File name of the orphan-files report (DUV O)"});
  t.Str(&S::OrphanList_fn);
  t.Comment({"Include CD-ROM areas in the orphan-files report"});
  t.Bool(&S::OrphanListScanCD);

  t.Subsection("HTML lists");
  t.Comment({"File name proposed by CTRL-H:", " 0 = AREA + area number with zeros + .HTM",
             " 1 = AREA + area number + .HTM", " 2 = FILES.HTM in the area's file path"});
  // From here to the end of the function the values are constants and not old settings. The member
  // pointers are used only to look up the keywords.
  t.Option(CfgKeyword(&S::HTMLNaming), "0");
  t.Comment({"File names and links in lower case"});
  t.Option(CfgKeyword(&S::HTMLLowerCase), "TRUE");
  t.Comment({"Files newer than this many days are marked new"});
  t.Option(CfgKeyword(&S::HTMLNewDays), "30");
  t.Comment({"Marker of new files"});
  // Option adds no quotes, so they are part of the literal: the file shows "*" with its quotes.
  t.Option(CfgKeyword(&S::HTMLNewMarker), "\"*\"");
  t.Comment({"Write download counters"});
  t.Line(";" + std::string(CfgKeyword(&S::HTMLWriteDLCounters)) + " = TRUE");
  t.Empty();
  t.Comment({"Header include file, found in the DUVPath"});
  t.Option(CfgKeyword(&S::HTMLHead), "HTMLHEAD.INC");
  t.Comment({"Footer include file, found in the DUVPath"});
  t.Option(CfgKeyword(&S::HTMLFoot), "HTMLFOOT.INC");
}

// The first three values are written as given, so they must not need quotes. The description text
// is quoted here, which keeps an outer space as part of the text to be found.
void HurlWizardRule(CfgText& t, std::string_view toPath, std::string_view wildCard, std::string_view range,
                    std::string_view inDesc) {
  using H = HurlWizardDef;
  constexpr std::size_t w = 8;  // "WildCard"
  t.Open(CfgBlock::HurlWizard);
  t.Field(CfgKeyword(&H::ToPath), w, toPath);
  t.Field(CfgKeyword(&H::WildCard), w, wildCard);
  t.Field(CfgKeyword(&H::fnRange), w, range);
  t.Field(CfgKeyword(&H::InDesc), w, Quoted(inDesc));
  t.End();
}

// Nothing here depends on the old settings: every converted file gets the same two rules.
void HurlWizards(CfgText& t) {
  t.Section("HurlWizard");
  t.Comment({"HurlWizard", " ToPath   = the file path of the target area",
             " WildCard = file names to hurl (wildcards allowed)",
             " fnRange  = first and last allowed first character of the file name",
             " InDesc   = text that must occur in the description (any case)", "End", "",
             "You can have up to 100 HurlWizards."});
  t.Empty();
  t.Comment({"Hurls every JPG whose name starts with 0 to G and whose description",
             "holds \"X-F :\" to the X-Files pictures area."});
  HurlWizardRule(t, "f:\\files\\x-f_jpga", "*.JPG", "0G", "X-F :");
  t.Comment({"Hurls every file whose name starts with M to Z and whose description",
             "holds \"ST:TNG fan fiction\" to the Star Trek fan fiction area."});
  HurlWizardRule(t, "d:\\files\\st_ffb", "*.*", "MZ", "ST:TNG fan fiction");
}

// Continues the comment block the caller has just written, so the caller must not put an empty
// line before the call. With viewer set it adds the macros listed for viewers and function keys
// but not for archivers.
void MacroLines(CfgText& t, bool viewer) {
  // The leading empty element becomes a bare semicolon, which separates the macro list from the
  // caller's text while staying in the same comment block.
  t.Comment({"", "Macros:", " ~p : Path to file (without trailing backslash)",
             " ~f : filename (without \".\" or extension)", " ~e : extension (without \".\")",
             " ~~ : a single tilde (~)"});
  if (viewer)
    t.Comment({" ~* : pause after the program has run", " ~! : rescan file sizes and dates after the shell",
               " ~i : ask for a parameter"});
  t.Empty();
}

void ExternalPrograms(CfgText& t, const OldSettings& old) {
  const Settings& s = t.s();
  t.Section("External programs");
  t.Subsection("Archivers");
  t.Comment({"The archivers DUV uses to take descriptions out of archives and to", "put them back.", "",
             "Archiver", " Type    = the archive extension", " Extract = the command that extracts a file",
             " Update  = the command that adds or replaces a file", "End", "",
             "You can have up to 20 archivers."});
  MacroLines(t, false);
  // These blocks carry over the old archivers in their order. The field width differs from the
  // lists because names are aligned within their own kind of block.
  for (int i = 0; i < s.ArchiverCount; ++i) {
    const ArchiverDef& a = s.archivers[i];
    constexpr std::size_t w = 7;  // "Extract"
    t.Open(CfgBlock::Archiver);
    t.Field(CfgKeyword(&ArchiverDef::Type), w, CfgText::Plain(a.Type));
    t.Field(CfgKeyword(&ArchiverDef::Extract), w, CfgText::Plain(a.Extract));
    t.Field(CfgKeyword(&ArchiverDef::Update), w, CfgText::Plain(a.Update));
    t.End();
  }

  t.Subsection("Viewers");
  t.Comment({"The viewers of ALT-V, by file extension; DefaultViewerCmd views the",
             "files of every other extension.", "", "Viewer", " Type = the file extension",
             " Cmd  = the command line of the viewer", "End", "", "You can have up to 30 viewers."});
  MacroLines(t, true);
  t.Comment({"Viewer of the extensions that have no Viewer block"});
  // The old command is kept for reference as a comment, and only when there was one. The option
  // written after it stays the single active DefaultViewerCmd line.
  if (!old.s.DefaultViewerCmd.empty()) {
    t.Comment({"(your old one, not taken over:)"});
    t.Line(";" + std::string(CfgKeyword(&S::DefaultViewerCmd)) + " = " + old.s.DefaultViewerCmd);
  }
  // The path macro has no trailing backslash, so the command supplies it between path and name.
  // For A.ZIP in C:\FILES this expands to list C:\FILES\A.ZIP.
  t.Option(CfgKeyword(&S::DefaultViewerCmd), "list ~p\\~f.~e");
  t.Comment({"Specific viewers"});
  t.Empty();
  for (int i = 0; i < s.ViewerCount; ++i) {
    constexpr std::size_t w = 4;  // "Type"
    t.Open(CfgBlock::Viewer);
    t.Field(CfgKeyword(&ViewerDef::Type), w, CfgText::Plain(s.viewers[i].Type));
    t.Field(CfgKeyword(&ViewerDef::Cmd), w, CfgText::Plain(s.viewers[i].Cmd));
    t.End();
  }

  t.Subsection("Function keys");
  t.Comment(
      {"Commands on CTRL-F1 to CTRL-F10.", "", "CTRL-F", " Key  : the number of the function key (1-10)",
       " Help : the description for the key in the help (max 40 chars)", " Cmd  : the command line", "End"});
  MacroLines(t, true);
  // Keys are counted from 1 up to and including the maximum, to match the key numbers the user
  // sees. The cast keeps the comparison between signed values.
  for (int k = 1; k <= static_cast<int>(kMaxCtrlFKeys); ++k) {
    const CtrlFKeyDef key = GetCtrlFKey(s, k);
    // A key without a command gets no block, even if it has a help text. The numbers written may
    // therefore have gaps: with commands on keys 1 and 3 there are two blocks, whose key fields
    // say 1 and 3.
    if (key.Cmd.empty()) continue;
    constexpr std::size_t w = 4;  // "Help"
    t.Open(CfgBlock::CtrlF);
    t.Field(kCfgCtrlFKey, w, std::to_string(k));
    // The help text is always quoted, while the command below gets quotes only when it needs them.
    t.Field(kCfgCtrlFHelp, w, Quoted(key.Help));
    t.Field(kCfgCtrlFCmd, w, CfgText::Plain(key.Cmd));
    t.End();
  }
}

}  // namespace

// Puts the whole file together in memory and touches no disk. The order of the calls is the order
// of the sections in the file, and Take has to come last because it empties the builder. The
// builder only refers to old, which is fine because it does not outlive this call.
std::string NewCfgText(const OldSettings& old) {
  CfgText t(old);
  Title(t);
  GlobalOptions(t, old);
  Appearance(t);
  IgnoreFiles(t);
  Lists(t);
  HurlWizards(t);
  ExternalPrograms(t, old);
  return t.Take();
}

// Looks at the old settings on its own and not at the generated text, so it can be called before
// or after NewCfgText. An empty result means there is nothing to report; the caller has to show
// the messages.
std::vector<std::string> ConversionWarnings(const OldSettings& old) {
  std::vector<std::string> w;
  const Settings& s = old.s;
  if (s.TempPath.empty())
    w.push_back("Warning : DUV.INI has no TempPath; set it in DUV.CFG, DUV does not start without it !");
  // A tag is a single character, but ListFields writes the list's number, so numbers of two digits
  // are cut to their first digit. Nine lists or fewer give no warning; twelve give three, for
  // lists 10, 11 and 12, each naming tag 1.
  const auto tags = [&w](int count, std::string_view kind) {
    for (int n = 10; n <= count; ++n)
      w.push_back("Warning : " + std::string(kind) + " " + std::to_string(n) + " gets the tag " +
                  std::to_string(n).substr(0, 1) + " in DUV.CFG, as " + std::string(kind) +
                  " 1 has; give it a tag of its own !");
  };
  tags(s.AllFilesCount, "AllFiles");
  tags(s.NewFilesCount, "NewFiles");
  tags(s.FreqListCount, "FREQList");
  return w;
}

// Writes through AtomicFile in the order Begin, Write, Commit, the way the file layer replaces a
// file as a whole. The warnings are not part of this and have to be fetched separately.
void WriteNewCfg(const OldSettings& old, std::string_view directory) {
  plat::AtomicFile out;
  out.Begin(std::string(directory) + "DUV.CFG");
  out.Write(NewCfgText(old));
  out.Commit();
}
