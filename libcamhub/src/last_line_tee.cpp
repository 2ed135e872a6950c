/*
 * Installs itself as the stream's buffer for its lifetime and restores the previous buffer on
 * destruction. Every character passes through Keep and then on to that previous buffer.
 */
#include "last_line_tee.h"

namespace ulvo {

namespace {

// A line longer than this is kept cut: a box has no room for more.
constexpr std::size_t kMaxLineBytes = 1024;

}  // namespace

LastLineTee::LastLineTee(std::ostream& stream) : stream_(stream), forward_(stream.rdbuf(this)) {}

LastLineTee::~LastLineTee() { stream_.rdbuf(forward_); }

std::string LastLineTee::LastLine() const { return currentLine_.empty() ? lastLine_ : currentLine_; }

void LastLineTee::Keep(char c) {
  if (c == '\n') {
    // An empty line keeps the previous one, so after "fail\n\n" the last line is still "fail".
    if (!currentLine_.empty()) lastLine_.swap(currentLine_);
    currentLine_.clear();
  } else if (c != '\r' && currentLine_.size() < kMaxLineBytes) {
    currentLine_.push_back(c);
  }
}

LastLineTee::int_type LastLineTee::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  Keep(traits_type::to_char_type(c));
  return forward_ != nullptr ? forward_->sputc(traits_type::to_char_type(c)) : c;
}

std::streamsize LastLineTee::xsputn(const char* text, std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i) Keep(text[i]);
  return forward_ != nullptr ? forward_->sputn(text, count) : count;
}

int LastLineTee::sync() { return forward_ != nullptr ? forward_->pubsync() : 0; }

}  // namespace ulvo
