#pragma once

#include <QString>

#include <functional>
#include <optional>

// Whether a database file lies on a file system that other computers reach
// over the network: NFS, SMB/CIFS, FUSE file systems such as sshfs, 9p,
// AFS, Ceph and the like.
//
// SQLite's WAL journal keeps its shared-memory index in memory of each
// host, so two computers writing one file through a share can each miss
// the other's commits and damage the file. On such a file system the
// database is kept in the rollback journal, whose locks go through the
// file system itself.
namespace FileSystemType {

// What statfs() gives as f_type for the file system holding `path`;
// nothing when it cannot tell.
using Probe = std::function<std::optional<quint64>(const QString &path)>;

// True for the file-system types other computers share.
bool isNetwork(quint64 type);

// True when `path` lies on a network file system, by the current probe. A
// file system the probe cannot tell is taken for a local one.
bool isOnNetwork(const QString &path);

// Replaces the probe (statfs) for the tests; an empty function restores it.
void setProbe(Probe probe);

} // namespace FileSystemType
