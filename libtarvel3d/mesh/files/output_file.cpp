/*
 * Collects written bytes in a 1 MiB heap buffer and hands them to the system write when the buffer
 * fills or on Close. The first failed write sets failed_, and every later flush then does nothing.
 * Close then abandons the replacement file instead of committing it. ReplaceFileContent puts a
 * std::ostream over the same class, so a callback's stream output gets these checks.
 */
#include "mesh/files/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <streambuf>

#include "mesh/files/file_failure.h"
#include "tarvel3d/file_replacement.h"

namespace meshio {

namespace {

constexpr size_t kBufferBytes = 1 << 20;

// A stream whose bytes go to an OutputFile; the file keeps their failures
// for its Close.
class OutputFileBuffer : public std::streambuf {
 public:
  explicit OutputFileBuffer(OutputFile& file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      const char byte = traits_type::to_char_type(c);
      file_.Write(&byte, 1);
    }
    // Returning not_eof for every character tells the stream the put succeeded; write failures are
    // kept in failed_ instead.
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* bytes, std::streamsize n) override {
    file_.Write(bytes, static_cast<size_t>(n));
    return n;
  }

 private:
  OutputFile& file_;
};

}  // namespace

OutputFile::OutputFile() : buffer_(new char[kBufferBytes]) {}

OutputFile::~OutputFile() = default;

bool OutputFile::Open(const char* path) {
  used_ = 0;
  failed_ = path == nullptr || !file_.Begin(path);
  return !failed_;
}

void OutputFile::Flush() {
  size_t done = 0;
  while (!failed_ && done < used_) {
    const ssize_t n = ::write(file_.descriptor(), buffer_.get() + done, used_ - done);
    // An interrupted call is retried, and a short write goes on from done: of 10 bytes with 4
    // taken first, the remaining 6 go next.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk gives no error here while a part of the bytes still fit;
      // the next write then says why.
      if (n < 0) NoteSystemFailure("cannot write", file_.destination().c_str(), errno);
      failed_ = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // This is cleared on failure too, so buffered bytes are dropped once the file has failed.
  used_ = 0;
}

char* OutputFile::Room(size_t n) {
  // With used_ at 1048000 and n at 1000, only 576 bytes remain, so the buffer is flushed first.
  if (kBufferBytes - used_ < n) Flush();
  return buffer_.get() + used_;
}

void OutputFile::Write(const void* bytes, size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    if (used_ == kBufferBytes) Flush();
    const size_t step = n < kBufferBytes - used_ ? n : kBufferBytes - used_;
    std::memcpy(buffer_.get() + used_, p, step);
    used_ += step;
    p += step;
    n -= step;
  }
}

void OutputFile::Text(const char* text) { Write(text, std::strlen(text)); }

bool OutputFile::Close() {
  if (file_.descriptor() < 0) return false;
  Flush();
  if (failed_) {
    file_.Abandon();
    return false;
  }
  return file_.Commit();
}

}  // namespace meshio

bool ReplaceFileContent(const std::string& path, const std::function<void(std::ostream& out)>& write,
                        std::string& error) {
  meshio::ClearFailure();
  try {
    meshio::OutputFile file;
    meshio::OutputFileBuffer buffer(file);
    std::ostream out(&buffer);
    if (file.Open(path.c_str())) {
      write(out);
      if (file.Close()) return true;
    }
    error = meshio::LastFailure();
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "cannot replace " + path + ": the writer failed";
  }
  if (error.empty()) error = "cannot write " + path;
  return false;
}
