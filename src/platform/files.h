// SPDX-License-Identifier: GPL-3.0-or-later
// Text files in the working directory, with the operating system's error
// numbers (errno) as results: 0 is success. Written so that a crash never
// loses what was committed: appends are synced, whole-file rewrites go to a
// temporary name that is renamed over the old file. Every call goes through
// the installed file system (platform/file_system.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kori::platform {

// The most bytes an input file is read up to unless its reader says
// otherwise; a larger file is refused with EFBIG.
inline constexpr std::size_t kMostTextFileBytes = std::size_t{1} << 20;

// The name a file is found under: path itself when anything has that name,
// else the one name in path's folder that differs from it in case alone
// (TEXTS.LST for Texts.lst), else path. Every reader and writer here looks
// files up through it, so a file is used, and rewritten, under its own name.
std::string resolveName(const std::string& path);

// Reads a text file line by line, byte for byte, in pieces, so a large file is
// never held whole. CR LF, LF and a lone CR each end a line; a last line
// without an end counts too; a UTF-8 byte-order mark at the start is skipped
// (and a second one after it).
class LineReader {
 public:
  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Returns 0 or the error of the open: EISDIR for a folder, EINVAL for
  // anything else that is no plain file (a FIFO, a device: never waited
  // on), EFBIG for a file of more than mostBytes. Reading on past mostBytes
  // (a file that grows) fails with EFBIG too.
  int open(const std::string& path, std::size_t mostBytes = kMostTextFileBytes);
  // The next line; false at the end or after a read error.
  bool next(std::string& line);
  // Closes; returns the first error of a read or the close, 0 for none.
  int close();

 private:
  friend int readWholeFile(const std::string& path, std::string& content, std::size_t mostBytes);
  bool fill();  // appends the next piece; false at the end or on an error

  int handle_ = -1;
  int error_ = 0;
  std::size_t mostBytes_ = 0;
  std::uint64_t bytesRead_ = 0;
  bool atStart_ = true;  // the byte-order mark is still to be looked for
  std::string buffer_;
  std::size_t start_ = 0;  // where the next line begins in buffer_
};

// Reads a whole file byte for byte, a byte-order mark kept.
int readWholeFile(const std::string& path, std::string& content,
                  std::size_t mostBytes = kMostTextFileBytes);

// Reads every line of a file as LineReader does.
// With `opened`, tells whether an error came after the file was opened (a
// read error) rather than from the open or the file itself (missing, no
// permission, a folder, no plain file, too large).
int readLines(const std::string& path, std::vector<std::string>& lines, bool* opened = nullptr,
              std::size_t mostBytes = kMostTextFileBytes);

// An open file that lines are written to; closed by syncAndClose or on
// destruction (unsynced).
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates or cuts the file (truncate) or opens it for appending; what is
  // no plain file under the name (a FIFO, a device) is refused with EINVAL,
  // without waiting for a FIFO's reader.
  int open(const std::string& path, bool truncate);
  // Makes a new file under path, as every temporary name is made: whatever
  // file had the name is removed first, a planted link too, and the new one
  // is created exclusively, never through a link, with these permission bits.
  int create(const std::string& path, unsigned permissions = 0644);
  bool isOpen() const { return handle_ >= 0; }
  // The name it was opened or created under, for a message.
  const std::string& path() const { return path_; }
  // Writes all of text; the first error sticks and is returned again. An
  // append that fails is cut back to the file's length at the open (and
  // synced), so no part of what it wrote stays.
  int write(std::string_view text);
  // Writes text and CR LF.
  int writeLine(std::string_view text);
  // fdatasync, then close; returns the first error of the file's life. An
  // append that created its file syncs the folder too, so its name survives;
  // an append whose sync fails is cut back as a failed write is.
  int syncAndClose();

 private:
  void cutBack();

  int handle_ = -1;
  int error_ = 0;
  bool append_ = false;
  std::uint64_t lengthAtOpen_ = 0;
  std::string createdPath_;  // set by an append that found no file
  std::string path_;
};

// The file that a rewrite of path replaces, and the permission bits the new
// one takes from it.
struct RewriteTarget {
  std::string path;
  unsigned permissions = 0644;
};
// Whether the last part of path names one of the program's files in a
// contest folder, in any case: a log (NAME.log), a backup (.bak, the dated
// NAME.bak-YYYYMMDD-HHMM), a temporary file (.tmp), an export (.cbr, .adi,
// and their .bak), DXCC.lst, Texts.lst, ZT_KORI.ini, Ports.lst, MASTER.SCP,
// Station.lst and the lock ZT_KORI.lock.
bool isContestFileName(std::string_view path);

// Where a rewrite of path goes: its resolved name (resolveName); where that
// is a symbolic link to a plain file of the user's own, the file it leads to
// (so the link stays a link). A link to anything else, another user's file,
// nothing, a folder, or a file that another contest file of path's folder
// names too (the log, the settings...), is refused with ELOOP; a folder
// itself with EISDIR. Asked at every write, so a link planted while the
// program runs is refused as well.
int findRewriteTarget(const std::string& path, RewriteTarget& target);

// What a whole-file rewrite does with a link under the final name: follows it
// as findRewriteTarget does, or puts the new file in place of the link itself.
enum class LinkAtName { Follow, Replace };

// Writes content under the temporary name of path's rewrite target, fresh,
// syncs it, renames it over the target and syncs its folder: the target
// always holds the old or the new file, with the old one's permission bits.
int replaceFile(const std::string& path, std::string_view content,
                LinkAtName links = LinkAtName::Follow);

// What was wrong with the file at path when an operation of use failed on it
// with error, in words that name it: "QQ3ABC.log is a FIFO, not a plain
// file", "Texts.lst is a link to QQ3ABC.log, another file of this contest:
// not written", "QQ3ABC.log cannot be read: Permission denied".
enum class FileUse { Read, Write };
std::string fileProblemText(const std::string& path, int error, FileUse use);

// The name used for path's rewrite before it is renamed into place.
std::string temporaryNameFor(const std::string& path);

bool fileExists(const std::string& path);
// Whether path names a plain file, through links.
bool isPlainFile(const std::string& path);
// Whether path itself is a plain file: a link is not.
bool isPlainFileItself(const std::string& path);
// Gives the owner write permission ("clearing the attributes") to a plain
// file; a link is never followed.
int makeOwnerWritable(const std::string& path);
int removeFile(const std::string& path);
int renameFile(const std::string& from, const std::string& to);
// Makes `to` name the contents of `from`: a hard link, or a synced copy
// where the file system has no links. Made under temporaryNameFor(to) and
// renamed over an existing `to`, so that after a power cut `to` names its old
// or its new file, never none. A folder is refused with EISDIR.
int linkOrCopy(const std::string& from, const std::string& to);
// The folder holding path: "." for a bare name, "/" for one under the root.
std::string folderOf(const std::string& path);
// fsync of the folder holding path, so renames and links survive a power cut.
int syncFolderOf(const std::string& path);

}  // namespace kori::platform
