#include "FileSystemType.h"

#include <QFile>

#include <algorithm>
#include <array>

#include <linux/magic.h>
#include <sys/vfs.h>

namespace {

// Missing from linux/magic.h: fs/gfs2, fs/lustre, fs/orangefs, VirtualBox's
// shared folders (vboxsf), fs/smb/client's old name.
constexpr quint64 Gfs2Magic = 0x01161970;
constexpr quint64 LustreMagic = 0x0BD00BD0;
constexpr quint64 OrangeFsMagic = 0x19830326;
constexpr quint64 VBoxSfMagic = 0x786F4256;

// FUSE covers sshfs, s3fs, rclone and virtiofs, and also local ones such
// as ntfs-3g: for those the rollback journal costs a little speed, never
// data.
constexpr std::array<quint64, 16> NetworkTypes = {
    NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, CIFS_SUPER_MAGIC, SMB2_SUPER_MAGIC, FUSE_SUPER_MAGIC, V9FS_MAGIC,
    AFS_SUPER_MAGIC, AFS_FS_MAGIC,    CEPH_SUPER_MAGIC, CODA_SUPER_MAGIC, NCP_SUPER_MAGIC,  OCFS2_SUPER_MAGIC,
    Gfs2Magic,       LustreMagic,     OrangeFsMagic,    VBoxSfMagic,
};

std::optional<quint64> statfsType(const QString &path)
{
    struct statfs info = {};
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // f_type is signed on some architectures: CIFS's magic must not sign-extend.
    return quint64(quint32(info.f_type));
}

FileSystemType::Probe &probe()
{
    static FileSystemType::Probe current = statfsType;
    return current;
}

} // namespace

bool FileSystemType::isNetwork(quint64 type)
{
    return std::find(NetworkTypes.begin(), NetworkTypes.end(), type) != NetworkTypes.end();
}

bool FileSystemType::isOnNetwork(const QString &path)
{
    const std::optional<quint64> type = probe()(path);
    return type && isNetwork(*type);
}

void FileSystemType::setProbe(Probe replacement)
{
    probe() = replacement ? std::move(replacement) : Probe(statfsType);
}
