// SPDX-License-Identifier: GPL-3.0-or-later
// An in-memory file system for tests that can lose power. Each file keeps
// the bytes the program sees and the bytes a power cut leaves (those of its
// last fdatasync); each folder keeps the names the program sees and the names
// a power cut leaves (those of its last fsync). So a rename over a name is
// atomic at once but survives only once its folder is synced, and bytes never
// synced are lost even when their folder was. The system may also have
// written some unsynced name changes on its own, in no promised order: a cut
// can keep any of them (writtenBack), never an unsynced byte. Paths are
// relative to the fake's root: "." and empty parts are skipped, ".." goes up.
// Symbolic links, FIFOs and files of another owner can be planted too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kori::platform {

// Thrown out of the operation at which cutPowerAfter cut the power, so that
// the program stops there as it would on a real cut.
struct PowerCut {};

// Where cutPowerAtEveryStep cut the power.
struct CutPoint {
  std::size_t operations = 0;     // the step's operations that ran before the cut
  std::uint64_t writtenBack = 0;  // which unsynced name changes survived (bit 0 = the oldest)
  bool finished = false;          // the step had returned
  std::string text() const;
};

class FakeFileSystem : public FileSystem {
 public:
  enum class Operation {
    Open,
    Read,
    Write,
    SyncData,
    Close,
    Rename,
    Link,
    Unlink,
    MakeOwnerWritable,
    SyncFolder,
    InspectName,
    Inspect,
    ReadLink,
    ListFolder,
    SetPermissions,
    Truncate,
    InspectTarget,
  };

  FakeFileSystem();
  FakeFileSystem(const FakeFileSystem&) = delete;
  FakeFileSystem& operator=(const FakeFileSystem&) = delete;
  FakeFileSystem(FakeFileSystem&&) = default;
  FakeFileSystem& operator=(FakeFileSystem&&) = default;

  // Files and folders that were there before: already durable.
  // REQUIRES: the folder holding path exists.
  void addFile(const std::string& path, std::string_view content, bool ownerWritable = true);
  void addFolder(const std::string& path);
  // A symbolic link holding target, relative to the link's folder unless it
  // starts with '/' (the fake's root).
  void addLink(const std::string& path, const std::string& target);
  // A FIFO: it opens for reading at once and never gives a byte.
  void addFifo(const std::string& path);
  // The file at path (through links) is owned by someone else.
  void giveToOtherUser(const std::string& path);
  void setPermissions(const std::string& path, unsigned permissions);
  // The mode bits of what path names, through links; 0 when nothing.
  unsigned permissions(const std::string& path) const;
  // Whether path itself is a symbolic link.
  bool isLink(const std::string& path) const;

  // The bytes of the file at path as the program reads them now, or as a
  // power cut would leave them; nothing for a missing name or a folder.
  std::optional<std::string> content(const std::string& path) const;
  std::optional<std::string> survivingContent(const std::string& path) const;
  bool isOwnerWritable(const std::string& path) const;

  // Drops every byte that was not synced and every name change that was not
  // synced, except those whose bit is set in writtenBack (bit i = the i-th
  // oldest unsynced change; a rename is one change). Handles open before are
  // gone (EBADF).
  void powerCut(std::uint64_t writtenBack = 0);
  // Cuts the power when the operation after the next `operations` starts,
  // and throws PowerCut from it. Close is never that operation nor counted:
  // it runs in destructors while PowerCut unwinds, and nothing of it
  // survives a cut.
  void cutPowerAfter(std::size_t operations, std::uint64_t writtenBack = 0);
  // Operations started so far, close left out.
  std::size_t operationCount() const { return operationCount_; }
  // Name changes not yet synced, now and when the power was last cut.
  std::size_t unsyncedChanges() const { return pending_.size(); }
  std::size_t unsyncedChangesAtLastCut() const { return pendingAtLastCut_; }
  // The nth operation of kind from now on (1 = the next) fails with error
  // and changes nothing.
  void failOperation(Operation kind, int nth, int error);
  // Without hard links (a FAT stick), link fails with EPERM as on Linux.
  void setLinksSupported(bool supported) { linksSupported_ = supported; }
  // From now on writes may add this many bytes in all: the write that
  // reaches the limit writes what fits (a short write), the next fails with
  // ENOSPC. Nothing means no limit.
  void setSpaceLeft(std::optional<std::size_t> bytes) { spaceLeft_ = bytes; }

  // FileSystem.
  int open(const std::string& path, OpenMode mode, int& handle) override;
  int read(int handle, char* buffer, std::size_t size, std::size_t& count) override;
  int write(int handle, std::string_view text, std::size_t& written) override;
  int syncData(int handle) override;
  int close(int handle) override;
  int rename(const std::string& from, const std::string& to) override;
  int link(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int makeOwnerWritable(const std::string& path) override;
  int syncFolder(const std::string& folder) override;
  int inspectTarget(const std::string& path, PathInfo& info) override;
  int inspectName(const std::string& path, PathInfo& info) override;
  int inspect(int handle, PathInfo& info) override;
  int readLink(const std::string& path, std::string& target) override;
  int listFolder(const std::string& folder, std::vector<std::string>& names) override;
  int setPermissions(int handle, unsigned permissions) override;
  int truncate(int handle, std::uint64_t length) override;

 private:
  struct Node;
  using NodePointer = std::shared_ptr<Node>;
  using Entries = std::map<std::string, NodePointer>;
  // A file's bytes or a folder's names, each as seen and as durable.
  // Permission bits are not what the program makes durable: they stay as
  // they are across a cut.
  struct Node {
    PathKind kind = PathKind::File;
    OtherKind other = OtherKind::Unknown;
    unsigned permissions = 0644;
    bool ownedByUser = true;
    std::string data, durableData;  // a link's target is its data
    Entries entries, durableEntries;
    bool folder() const { return kind == PathKind::Folder; }
  };
  // Where a path leads: its folder and its last name, or an error.
  struct Place {
    int error = 0;
    NodePointer folder;  // null for the root itself
    std::string name;
    NodePointer node;  // null when the name is missing
  };
  // One name of a folder set to a node, or removed (null).
  struct NameChange {
    NodePointer folder;
    std::string name;
    NodePointer node;
  };
  using Change = std::vector<NameChange>;  // one operation's, written together
  struct OpenFile {
    NodePointer node;
    bool writable = false;
    bool append = false;
    std::size_t position = 0;
  };
  struct Failure {
    Operation kind;
    int countdown;
    int error;
  };

  // Counts an operation, cuts the power when it is due, and returns an
  // injected error or 0.
  int begin(Operation kind);
  // Makes the change in the names the program sees; it waits for a sync.
  void changeNames(Change change);
  NodePointer makeNode(PathKind kind);
  static void describe(const Node& node, PathInfo& info);
  void addNode(const std::string& path, const NodePointer& node);
  // Follows links on the way, and at the last name when followLast.
  Place find(const std::string& path, bool durable, bool followLast = true) const;
  Place findParts(std::vector<std::string> parts, bool durable, bool followLast,
                  int linksFollowed) const;
  OpenFile* openFile(int handle);

  NodePointer root_;
  std::vector<NodePointer> nodes_;  // every node made, for the power cut
  std::map<int, OpenFile> handles_;
  int nextHandle_ = 3;  // never reused, so a handle from before a cut stays stale
  std::size_t operationCount_ = 0;
  std::optional<std::size_t> cutAt_;
  std::uint64_t writtenBackAtCut_ = 0;
  std::vector<Change> pending_;  // unsynced name changes, oldest first
  std::size_t pendingAtLastCut_ = 0;
  std::vector<Failure> failures_;
  bool linksSupported_ = true;
  std::optional<std::size_t> spaceLeft_;
};

// The most unsynced name changes whose survival cutPowerAtEveryStep varies.
inline constexpr std::size_t kMostVariedChanges = 8;

// Runs step once for every way the power can fail: prepare sets up the files
// and the program, the power is cut after k operations of step (k = 0, 1,
// ...) with each choice of the unsynced name changes surviving, and
// check(cut) looks at what survived. The last cuts come after step returned.
template <typename Prepare, typename Step, typename Check>
void cutPowerAtEveryStep(FakeFileSystem& files, Prepare prepare, Step step, Check check) {
  for (CutPoint cut;; ++cut.operations) {
    std::uint64_t choices = 1;
    for (cut.writtenBack = 0; cut.writtenBack < choices; ++cut.writtenBack) {
      prepare();
      files.cutPowerAfter(cut.operations, cut.writtenBack);
      cut.finished = true;
      try {
        step();
      } catch (const PowerCut&) {
        cut.finished = false;
      }
      if (cut.finished) files.powerCut(cut.writtenBack);
      choices = std::uint64_t{1} << std::min(files.unsyncedChangesAtLastCut(), kMostVariedChanges);
      check(cut);
    }
    if (cut.finished) return;
  }
}

}  // namespace kori::platform
