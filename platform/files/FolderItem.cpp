#include "platform/files/FolderItem.h"

#include <fcntl.h>
#include <mutex>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include "platform/files/AsciiCase.h"
#include "platform/files/AtomicFile.h"

namespace platform {

namespace {

// "/a/./b/" and "/a/b" are the same item, so they must compare equal.
std::filesystem::path Normalized(const std::filesystem::path& path) {
    std::filesystem::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

}  // namespace

FolderItem::FolderItem(std::filesystem::path path) : path_(Normalized(path)) {}

std::optional<FolderItem> FolderItem::FromAbsolutePath(const std::string& path) {
    std::filesystem::path candidate(path);
    if (path.empty() || !candidate.is_absolute()) {
        return std::nullopt;
    }
    FolderItem item(candidate);
    if (!item.Exists()) {
        return std::nullopt;
    }
    return item;
}

FolderItem FolderItem::Child(const std::string& name) const {
    // A plain name keeps the path normal: no need to normalize it again, which costs
    // more than the file lookup when a library lists thousands of packages.
    if (IsPlainName(name)) {
        FolderItem child = *this;
        child.path_ /= name;
        return child;
    }
    // A name holding separators is a path relative to this folder, also when it starts
    // with one. Its ".." steps are resolved, so it may lead out of the folder: names read
    // from files are checked with IsPlainName before they get here.
    return FolderItem(path_ / std::filesystem::path(name).relative_path());
}

bool FolderItem::IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool FolderItem::IsSameName(std::string_view a, std::string_view b) {
    return EqualsIgnoringAsciiCase(a, b);
}

std::optional<FolderItem> FolderItem::Parent() const {
    if (!path_.has_relative_path()) {
        return std::nullopt;
    }
    return FolderItem(path_.parent_path());
}

std::vector<FolderItem> FolderItem::Children() const {
    std::vector<std::string> names;
    std::vector<FolderItem> children;
    if (ListFolder(path_, names)) {
        children.reserve(names.size());
        for (const std::string& name : names) {
            children.push_back(Child(name));
        }
    }
    return children;
}

std::string FolderItem::Name() const {
    return path_.filename().string();
}

std::string FolderItem::AbsolutePath() const {
    return path_.string();
}

// Reading the libraries asks once per package: platform::Exists gathers no attributes,
// so it costs less than a status query.
bool FolderItem::Exists() const {
    return platform::Exists(path_);
}

bool FolderItem::IsFolder() const {
    return StatusAt(path_).kind == FileStatus::Kind::Folder;
}

std::int64_t FolderItem::Length() const {
    FileStatus status = StatusAt(path_);
    return status.kind == FileStatus::Kind::Regular ? status.length : 0;
}

IoResult FolderItem::Delete() const {
    return RemoveName(path_);
}

IoResult FolderItem::CopyFileTo(const FolderItem& folder) const {
    OpenedFile source = OpenRegularFile(path_, O_RDONLY);
    if (source.descriptor < 0) {
        return source.result;
    }
    IoResult copied = IoResult::Done();
    auto copy = AtomicFile::Create(folder.Child(Name()).Path(), &copied);
    if (copy) {
        copy->CopyFrom(source.descriptor, 0, source.status.length);
        copied = copy->Commit();
    }
    CloseFile(source.descriptor);
    return copied;
}

namespace {

std::mutex applicationFolderMutex;
std::optional<FolderItem> applicationFolderOverride;

std::filesystem::path ExecutablePath() {
#ifdef __APPLE__
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string path(size, '\0');
    if (_NSGetExecutablePath(path.data(), &size) != 0) {
        return {};
    }
    std::error_code error;
    auto resolved = std::filesystem::canonical(path.c_str(), error);
    return error ? std::filesystem::path(path.c_str()) : resolved;
#else
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
#endif
}

}  // namespace

FolderItem ApplicationFolder() {
    {
        std::lock_guard lock(applicationFolderMutex);
        if (applicationFolderOverride) {
            return *applicationFolderOverride;
        }
    }
    static const FolderItem folder = [] {
        std::filesystem::path executable = ExecutablePath();
        if (executable.empty()) {
            return FolderItem(std::filesystem::current_path());
        }
        return FolderItem(executable.parent_path());
    }();
    return folder;
}

void SetApplicationFolder(std::optional<FolderItem> folder) {
    std::lock_guard lock(applicationFolderMutex);
    applicationFolderOverride = std::move(folder);
}

}  // namespace platform
