#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace ulvo {

// While it lives, everything written to stream still reaches the stream's
// buffer, and the last non-empty line of it is kept. A plug-in says why it
// failed only in its log lines; this is how that reason reaches a box. Only
// the thread that made it may write to stream meanwhile.
class LastLineTee : private std::streambuf {
 public:
  explicit LastLineTee(std::ostream& stream);
  ~LastLineTee() override;
  LastLineTee(const LastLineTee&) = delete;
  LastLineTee& operator=(const LastLineTee&) = delete;

  // The last non-empty line written so far; a line not yet ended counts.
  std::string LastLine() const;

 private:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;
  void Keep(char c);

  std::ostream& stream_;
  std::streambuf* forward_;
  std::string lastLine_;
  std::string currentLine_;
};

}  // namespace ulvo
