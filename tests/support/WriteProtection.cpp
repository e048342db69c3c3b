/*
 * Takes write access from a file or folder, tries a write to learn whether that worked, and puts
 * things back on destruction. The old permissions are read first, since the constructor then
 * changes them.
 */
#include "tests/support/WriteProtection.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#ifdef __linux__
#include <linux/fs.h>
#endif

namespace testing_support {

namespace {

constexpr auto kWrite = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                        std::filesystem::perms::others_write;

// Sets or clears the immutable flag; false where the system or the file system has none,
// or the process may not change it.
bool setImmutable([[maybe_unused]] const std::filesystem::path& path, [[maybe_unused]] bool on) {
#ifdef __linux__
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    // The present flags are read first, so that writing them back changes the immutable bit alone.
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return set;
#else
    return false;
#endif
}

}  // namespace

WriteProtection::WriteProtection(const platform::FolderItem& item)
    : item_(item), permissions_(std::filesystem::status(item.Path()).permissions()) {
    std::filesystem::permissions(item_.Path(), kWrite, std::filesystem::perm_options::remove);
    if (::geteuid() == 0) {
        immutable_ = setImmutable(item_.Path(), true);
    }
    refusal_ = tryWriting();
}

WriteProtection::~WriteProtection() {
    // The flag goes first: while it is set, the system refuses to change the permissions.
    if (immutable_) {
        setImmutable(item_.Path(), false);
    }
    std::filesystem::permissions(item_.Path(), permissions_);
}

int WriteProtection::tryWriting() const {
    const bool folder = item_.IsFolder();
    const std::filesystem::path probe = folder ? item_.Path() / ".write-probe" : item_.Path();
    // A folder is tried by making a file in it; O_EXCL fails on a name already taken, so the
    // unlink below removes just the probe made here. A file is opened without O_TRUNC and keeps
    // its contents.
    const int fd =
        ::open(probe.c_str(), O_WRONLY | O_CLOEXEC | (folder ? O_CREAT | O_EXCL : 0), 0600);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    if (folder) {
        ::unlink(probe.c_str());
    }
    return 0;
}

}  // namespace testing_support
