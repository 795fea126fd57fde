// Text files in the working directory, with the operating system's error
// numbers (errno) as results: 0 is success. Written so that a crash never
// loses what was committed: appends are synced, whole-file rewrites go to a
// temporary name that is renamed over the old file. Every call goes through
// the installed file system (platform/file_system.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kori::platform {

// Reads a text file line by line, byte for byte, in pieces, so a large file is
// never held whole. CR LF and LF both end a line; a last line without an end
// counts too.
class LineReader {
 public:
  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Returns 0 or the error of the open (EISDIR for a folder).
  int open(const std::string& path);
  // The next line; false at the end or after a read error.
  bool next(std::string& line);
  // Closes; returns the first error of a read or the close, 0 for none.
  int close();

 private:
  friend int readWholeFile(const std::string& path, std::string& content);
  bool fill();  // appends the next piece; false at the end or on an error

  int handle_ = -1;
  int error_ = 0;
  std::string buffer_;
  std::size_t start_ = 0;  // where the next line begins in buffer_
};

// Reads a whole file byte for byte.
int readWholeFile(const std::string& path, std::string& content);

// Reads every line of a file byte for byte. CR LF and LF both end a line; a
// last line without an end counts too.
// With `opened`, tells whether an error came after the file was opened (a
// read error) rather than from the open (missing, no permission, a folder).
int readLines(const std::string& path, std::vector<std::string>& lines, bool* opened = nullptr);

// An open file that lines are written to; closed by syncAndClose or on
// destruction (unsynced).
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates or cuts the file (truncate) or opens it for appending.
  int open(const std::string& path, bool truncate);
  bool isOpen() const { return handle_ >= 0; }
  // Writes all of text; the first error sticks and is returned again.
  int write(std::string_view text);
  // Writes text and CR LF.
  int writeLine(std::string_view text);
  // fdatasync, then close; returns the first error of the file's life. An
  // append that created its file syncs the folder too, so its name survives.
  int syncAndClose();

 private:
  int handle_ = -1;
  int error_ = 0;
  std::string createdPath_;  // set by an append that found no file
};

// Writes content under "path.tmp" in the same folder, syncs it, renames it
// over path and syncs the folder: path always holds the old or the new file.
int replaceFile(const std::string& path, std::string_view content);

// The name used for path's rewrite before it is renamed into place.
std::string temporaryNameFor(const std::string& path);

bool fileExists(const std::string& path);
// Gives the owner write permission ("clearing the attributes").
int makeOwnerWritable(const std::string& path);
int removeFile(const std::string& path);
int renameFile(const std::string& from, const std::string& to);
// Makes `to` name the contents of `from`: a hard link, or a synced copy
// where the file system has no links. Made under temporaryNameFor(to) and
// renamed over an existing `to`, so that after a power cut `to` names its old
// or its new file, never none. A folder is refused with EISDIR.
int linkOrCopy(const std::string& from, const std::string& to);
// fsync of the folder holding path, so renames and links survive a power cut.
int syncFolderOf(const std::string& path);

}  // namespace kori::platform
