#pragma once
// The text of the settings file: [Section] headers and key=value lines, in UTF-8.
//
// A value is the text after the first "=" of its line, exactly: commas, semicolons, quotes
// and blanks are part of it, so a path typed in by hand reads back as typed. The one form
// that is read otherwise is a whole double-quoted, backslash-escaped value exactly as the
// earlier builds' writer put one (it quoted texts holding "," ";" "=" or starting or ending
// with a blank): "/a,b.swf" reads as /a,b.swf. Values that cannot stand on a line as they
// are (line breaks, NUL, or a text that would itself be read as such a quoted form) are
// written in that quoted form, so whatever is written reads back identically.
//
// Every line the program does not change (comments, blank lines, other sections and keys,
// lines it cannot read) is kept byte for byte.

#include <optional>
#include <string>
#include <vector>

namespace vantorel::platform::qt {

class IniText {
 public:
  explicit IniText(std::string bytes = {});

  // The value of the last line of that key in any block of that section; nullopt when none.
  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  // Replaces that line's value, or adds the key to the section's last block, or adds the
  // section at the end. False (and nothing changed) when the section or key cannot be
  // written as a name: empty, with a line break, "=", "]" or NUL, with blanks at either end,
  // or starting with a comment or section sign.
  bool Set(const std::string& section, const std::string& key, const std::string& value);

  std::string Bytes() const;

  // One value as it stands after "=" on its line, and back.
  static std::string EncodeValue(const std::string& value);
  static std::string DecodeValue(const std::string& raw);

 private:
  struct Line {
    std::string text;  // without its line break
    bool ended;        // followed by "\n" in the file
  };
  // Where each line stands: the section it belongs to, and its key when it is key=value.
  struct Parsed {
    std::optional<std::string> section;  // the header's name, on a header line
    std::optional<std::string> key;
    std::string value;
  };
  Parsed Parse(size_t index) const;

  std::vector<Line> lines_;
};

}  // namespace vantorel::platform::qt
