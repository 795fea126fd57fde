// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/fake_file_system.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace kori::platform {
namespace {

std::vector<std::string> partsOf(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::string CutPoint::text() const {
  return "power cut after " + std::to_string(operations) + " operations" +
         (finished ? " (the step had returned)" : "") + ", unsynced name changes written back " +
         std::to_string(writtenBack);
}

FakeFileSystem::FakeFileSystem() { root_ = makeNode(PathKind::Folder); }

FakeFileSystem::NodePointer FakeFileSystem::makeNode(PathKind kind) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  nodes_.push_back(node);
  return node;
}

FakeFileSystem::Place FakeFileSystem::find(const std::string& path, bool durable,
                                           bool followLast) const {
  return findParts(partsOf(path), durable, followLast, 0);
}

// A link met on the way puts its target's parts in place of its own name and
// the walk starts again from the root, as Linux gives ELOOP after 40 links.
FakeFileSystem::Place FakeFileSystem::findParts(std::vector<std::string> parts, bool durable,
                                                bool followLast, int linksFollowed) const {
  Place place;
  std::vector<std::string> walked;
  NodePointer folder = root_;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == "..") {
      if (!walked.empty()) walked.pop_back();
      return findParts(
          [&] {
            std::vector<std::string> rest = walked;
            rest.insert(rest.end(), parts.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        parts.end());
            return rest;
          }(),
          durable, followLast, linksFollowed);
    }
    const Entries& entries = durable ? folder->durableEntries : folder->entries;
    auto entry = entries.find(parts[i]);
    bool last = i + 1 == parts.size();
    if (entry == entries.end()) {
      if (!last) {
        place.error = ENOENT;
        return place;
      }
      break;
    }
    const NodePointer& node = entry->second;
    if (node->kind == PathKind::Link && (!last || followLast)) {
      if (linksFollowed >= 40) {
        place.error = ELOOP;
        return place;
      }
      std::vector<std::string> next =
          node->data.starts_with('/') ? std::vector<std::string>{} : walked;
      for (std::string& part : partsOf(node->data)) next.push_back(std::move(part));
      next.insert(next.end(), parts.begin() + static_cast<std::ptrdiff_t>(i) + 1, parts.end());
      return findParts(std::move(next), durable, followLast, linksFollowed + 1);
    }
    if (last) break;
    if (!node->folder()) {
      place.error = ENOTDIR;
      return place;
    }
    walked.push_back(parts[i]);
    folder = node;
  }
  if (parts.empty()) {
    place.node = root_;
    return place;
  }
  place.folder = folder;
  place.name = parts.back();
  const Entries& entries = durable ? folder->durableEntries : folder->entries;
  if (auto entry = entries.find(place.name); entry != entries.end()) place.node = entry->second;
  return place;
}

void FakeFileSystem::addNode(const std::string& path, const NodePointer& node) {
  Place place = find(path, false, false);
  assert(place.folder != nullptr);
  place.folder->entries[place.name] = node;
  place.folder->durableEntries[place.name] = node;
}

void FakeFileSystem::addFile(const std::string& path, std::string_view content,
                             bool ownerWritable) {
  NodePointer node = makeNode(PathKind::File);
  node->data = node->durableData = content;
  node->permissions = ownerWritable ? 0644 : 0444;
  addNode(path, node);
}

void FakeFileSystem::addFolder(const std::string& path) {
  NodePointer node = makeNode(PathKind::Folder);
  node->permissions = 0755;
  addNode(path, node);
}

void FakeFileSystem::addLink(const std::string& path, const std::string& target) {
  NodePointer node = makeNode(PathKind::Link);
  node->data = node->durableData = target;
  node->permissions = 0777;
  addNode(path, node);
}

void FakeFileSystem::addFifo(const std::string& path) {
  NodePointer node = makeNode(PathKind::Other);
  node->other = OtherKind::Fifo;
  addNode(path, node);
}

void FakeFileSystem::giveToOtherUser(const std::string& path) {
  Place place = find(path, false);
  assert(place.node != nullptr);
  place.node->ownedByUser = false;
}

void FakeFileSystem::setPermissions(const std::string& path, unsigned permissions) {
  Place place = find(path, false);
  assert(place.node != nullptr);
  place.node->permissions = permissions & 07777;
}

unsigned FakeFileSystem::permissions(const std::string& path) const {
  Place place = find(path, false);
  return place.node != nullptr ? place.node->permissions : 0;
}

bool FakeFileSystem::isLink(const std::string& path) const {
  Place place = find(path, false, false);
  return place.node != nullptr && place.node->kind == PathKind::Link;
}

std::optional<std::string> FakeFileSystem::content(const std::string& path) const {
  Place place = find(path, false);
  if (place.node == nullptr || place.node->kind != PathKind::File) return std::nullopt;
  return place.node->data;
}

std::optional<std::string> FakeFileSystem::survivingContent(const std::string& path) const {
  Place place = find(path, true);
  if (place.node == nullptr || place.node->kind != PathKind::File) return std::nullopt;
  return place.node->durableData;
}

bool FakeFileSystem::isOwnerWritable(const std::string& path) const {
  Place place = find(path, false);
  return place.node != nullptr && (place.node->permissions & 0200) != 0;
}

void FakeFileSystem::changeNames(Change change) {
  for (const NameChange& name : change) {
    if (name.node != nullptr) {
      name.folder->entries[name.name] = name.node;
    } else {
      name.folder->entries.erase(name.name);
    }
  }
  pending_.push_back(std::move(change));
}

void FakeFileSystem::powerCut(std::uint64_t writtenBack) {
  for (std::size_t i = 0; i < pending_.size() && i < 64; ++i) {
    if ((writtenBack >> i & 1) == 0) continue;
    for (const NameChange& name : pending_[i]) {
      if (name.node != nullptr) {
        name.folder->durableEntries[name.name] = name.node;
      } else {
        name.folder->durableEntries.erase(name.name);
      }
    }
  }
  pendingAtLastCut_ = pending_.size();
  pending_.clear();
  handles_.clear();
  for (const NodePointer& node : nodes_) {
    node->data = node->durableData;
    node->entries = node->durableEntries;
  }
  // Nodes that nothing names any more are gone for good.
  std::erase_if(nodes_, [](const NodePointer& node) { return node.use_count() == 1; });
  cutAt_.reset();
}

void FakeFileSystem::cutPowerAfter(std::size_t operations, std::uint64_t writtenBack) {
  cutAt_ = operationCount_ + operations;
  writtenBackAtCut_ = writtenBack;
}

void FakeFileSystem::failOperation(Operation kind, int nth, int error) {
  failures_.push_back({kind, nth, error});
}

int FakeFileSystem::begin(Operation kind) {
  if (kind != Operation::Close) {
    if (cutAt_ == operationCount_) {
      powerCut(writtenBackAtCut_);
      throw PowerCut{};
    }
    ++operationCount_;
  }
  int error = 0;
  for (Failure& failure : failures_) {
    if (failure.kind == kind && --failure.countdown == 0) error = failure.error;
  }
  return error;
}

FakeFileSystem::OpenFile* FakeFileSystem::openFile(int handle) {
  auto open = handles_.find(handle);
  return open == handles_.end() ? nullptr : &open->second;
}

int FakeFileSystem::open(const std::string& path, OpenMode mode, int& handle) {
  if (int error = begin(Operation::Open)) return error;
  Place place = find(path, false, mode != OpenMode::CreateNew);
  if (place.error != 0) return place.error;
  OpenFile file;
  file.writable = mode != OpenMode::Read;
  file.append = mode == OpenMode::Append;
  if (place.node == nullptr) {
    if (!file.writable) return ENOENT;
    if (place.folder == nullptr) return EISDIR;
    place.node = makeNode(PathKind::File);
    changeNames({{place.folder, place.name, place.node}});
  } else if (mode == OpenMode::CreateNew) {
    return place.node->kind == PathKind::Link ? ELOOP : EEXIST;
  } else if (file.writable) {
    if (place.node->folder()) return EISDIR;
    if (place.node->kind == PathKind::Other) return ENXIO;  // a FIFO nobody reads
    if ((place.node->permissions & 0200) == 0) return EACCES;
    if (mode == OpenMode::CreateTruncate) place.node->data.clear();
  }
  file.node = place.node;
  handle = nextHandle_++;
  handles_[handle] = std::move(file);
  return 0;
}

int FakeFileSystem::read(int handle, char* buffer, std::size_t size, std::size_t& count) {
  if (int error = begin(Operation::Read)) return error;
  OpenFile* file = openFile(handle);
  if (file == nullptr || file->writable) return EBADF;
  if (file->node->folder()) return EISDIR;
  if (file->node->kind == PathKind::Other) return EAGAIN;  // no writer has written
  const std::string& data = file->node->data;
  count = file->position < data.size() ? std::min(size, data.size() - file->position) : 0;
  std::copy_n(data.data() + file->position, count, buffer);
  file->position += count;
  return 0;
}

int FakeFileSystem::write(int handle, std::string_view text, std::size_t& written) {
  if (int error = begin(Operation::Write)) return error;
  OpenFile* file = openFile(handle);
  if (file == nullptr || !file->writable) return EBADF;
  if (spaceLeft_) {
    if (*spaceLeft_ == 0 && !text.empty()) return ENOSPC;
    text = text.substr(0, *spaceLeft_);
    *spaceLeft_ -= text.size();
  }
  std::string& data = file->node->data;
  if (file->append) file->position = data.size();
  if (data.size() < file->position) data.resize(file->position, '\0');
  data.replace(file->position, std::min(text.size(), data.size() - file->position), text);
  file->position += text.size();
  written = text.size();
  return 0;
}

int FakeFileSystem::syncData(int handle) {
  if (int error = begin(Operation::SyncData)) return error;
  OpenFile* file = openFile(handle);
  if (file == nullptr) return EBADF;
  file->node->durableData = file->node->data;
  return 0;
}

int FakeFileSystem::close(int handle) {
  if (int error = begin(Operation::Close)) {
    handles_.erase(handle);
    return error;
  }
  return handles_.erase(handle) == 1 ? 0 : EBADF;
}

int FakeFileSystem::rename(const std::string& from, const std::string& to) {
  if (int error = begin(Operation::Rename)) return error;
  Place source = find(from, false, false);
  if (source.error != 0) return source.error;
  if (source.node == nullptr) return ENOENT;
  Place target = find(to, false, false);
  if (target.error != 0) return target.error;
  if (source.folder == nullptr || target.folder == nullptr) return EBUSY;  // the root
  if (target.node == source.node) return 0;
  if (target.node != nullptr) {
    if (target.node->folder() && !source.node->folder()) return EISDIR;
    if (!target.node->folder() && source.node->folder()) return ENOTDIR;
    if (target.node->folder() && !target.node->entries.empty()) return ENOTEMPTY;
  }
  changeNames({{source.folder, source.name, nullptr}, {target.folder, target.name, source.node}});
  return 0;
}

int FakeFileSystem::link(const std::string& from, const std::string& to) {
  if (int error = begin(Operation::Link)) return error;
  Place source = find(from, false);
  if (source.error != 0) return source.error;
  if (source.node == nullptr) return ENOENT;
  Place target = find(to, false, false);
  if (target.error != 0) return target.error;
  if (target.node != nullptr) return EEXIST;
  if (source.node->folder() || !linksSupported_) return EPERM;
  changeNames({{target.folder, target.name, source.node}});
  return 0;
}

int FakeFileSystem::unlink(const std::string& path) {
  if (int error = begin(Operation::Unlink)) return error;
  Place place = find(path, false, false);
  if (place.error != 0) return place.error;
  if (place.node == nullptr) return ENOENT;
  if (place.node->folder()) return EISDIR;
  changeNames({{place.folder, place.name, nullptr}});
  return 0;
}

int FakeFileSystem::makeOwnerWritable(const std::string& path) {
  if (int error = begin(Operation::MakeOwnerWritable)) return error;
  Place place = find(path, false, false);
  if (place.error != 0) return place.error;
  if (place.node == nullptr) return ENOENT;
  if (place.node->kind == PathKind::Link) return ELOOP;
  if (place.node->kind != PathKind::File) return EINVAL;
  place.node->permissions |= 0200;
  return 0;
}

int FakeFileSystem::syncFolder(const std::string& folder) {
  if (int error = begin(Operation::SyncFolder)) return error;
  Place place = find(folder, false);
  if (place.error != 0) return place.error;
  if (place.node == nullptr) return ENOENT;
  if (!place.node->folder()) return ENOTDIR;
  place.node->durableEntries = place.node->entries;
  // Its changes are on the disk now; those of other folders still wait.
  for (Change& change : pending_)
    std::erase_if(change, [&](const NameChange& name) { return name.folder == place.node; });
  std::erase_if(pending_, [](const Change& change) { return change.empty(); });
  return 0;
}

void FakeFileSystem::describe(const Node& node, PathInfo& info) {
  info.kind = node.kind;
  info.other = node.other;
  // A node is one file however many names it has.
  info.identity = {1, reinterpret_cast<std::uintptr_t>(&node)};
  info.size = node.kind == PathKind::Folder ? 4096 : node.data.size();
  info.permissions = node.permissions;
  info.ownedByUser = node.ownedByUser;
}

int FakeFileSystem::inspectTarget(const std::string& path, PathInfo& info) {
  if (int error = begin(Operation::InspectTarget)) return error;
  Place place = find(path, false);
  if (place.error != 0) return place.error;
  if (place.node == nullptr) return ENOENT;
  describe(*place.node, info);
  return 0;
}

int FakeFileSystem::inspectName(const std::string& path, PathInfo& info) {
  if (int error = begin(Operation::InspectName)) return error;
  Place place = find(path, false, false);
  if (place.error != 0) return place.error;
  if (place.node == nullptr) return ENOENT;
  describe(*place.node, info);
  return 0;
}

int FakeFileSystem::inspect(int handle, PathInfo& info) {
  if (int error = begin(Operation::Inspect)) return error;
  OpenFile* file = openFile(handle);
  if (file == nullptr) return EBADF;
  describe(*file->node, info);
  return 0;
}

int FakeFileSystem::readLink(const std::string& path, std::string& target) {
  if (int error = begin(Operation::ReadLink)) return error;
  Place place = find(path, false, false);
  if (place.error != 0) return place.error;
  if (place.node == nullptr) return ENOENT;
  if (place.node->kind != PathKind::Link) return EINVAL;
  target = place.node->data;
  return 0;
}

int FakeFileSystem::listFolder(const std::string& folder, std::vector<std::string>& names) {
  if (int error = begin(Operation::ListFolder)) return error;
  names.clear();
  Place place = find(folder, false);
  if (place.error != 0) return place.error;
  if (place.node == nullptr) return ENOENT;
  if (!place.node->folder()) return ENOTDIR;
  for (const auto& entry : place.node->entries) names.push_back(entry.first);
  return 0;
}

int FakeFileSystem::setPermissions(int handle, unsigned permissions) {
  if (int error = begin(Operation::SetPermissions)) return error;
  OpenFile* file = openFile(handle);
  if (file == nullptr) return EBADF;
  file->node->permissions = permissions & 07777;
  return 0;
}

int FakeFileSystem::truncate(int handle, std::uint64_t length) {
  if (int error = begin(Operation::Truncate)) return error;
  OpenFile* file = openFile(handle);
  if (file == nullptr || !file->writable) return EBADF;
  if (file->node->kind != PathKind::File) return EINVAL;
  file->node->data.resize(static_cast<std::size_t>(length), '\0');
  return 0;
}

}  // namespace kori::platform
