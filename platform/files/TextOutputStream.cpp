/*
 * Gathers text in memory and hands it to an AtomicFile in blocks of at least 64 KiB; the first
 * Close() passes on the remainder and commits.
 */
#include "platform/files/TextOutputStream.h"

#include "platform/files/AtomicFile.h"

namespace platform {

const char* const EndOfLine = "\n";

class TextOutputStream::Impl {
public:
    explicit Impl(std::unique_ptr<AtomicFile> file) : file_(std::move(file)) {}

    void Write(std::string_view text) {
        pending_.append(text);
        // Tested after the append, so a block may end mid-line: from an empty buffer, 65,535 bytes
        // stay pending until the line ending makes 65,536.
        if (pending_.size() >= kFlushSize) {
            Flush();
        }
    }

    IoResult Close() {
        if (!closed_) {
            // Text below the flush size is still only in memory and must precede the commit.
            Flush();
            committed_ = file_->Commit();
            closed_ = true;
        }
        // A repeated call returns the first commit's outcome, even a failure, without retrying.
        return committed_;
    }

private:
    static constexpr std::size_t kFlushSize = 64 * 1024;

    void Flush() {
        file_->Write(pending_.data(), pending_.size());
        pending_.clear();
    }

    std::unique_ptr<AtomicFile> file_;
    std::string pending_;
    bool closed_ = false;
    IoResult committed_ = IoResult::Done();
};

std::unique_ptr<TextOutputStream> TextOutputStream::Create(const FolderItem& file, IoResult* why) {
    auto temporary = AtomicFile::Create(file.Path(), why);
    if (!temporary) {
        return nullptr;
    }
    return std::unique_ptr<TextOutputStream>(
        new TextOutputStream(std::make_unique<Impl>(std::move(temporary))));
}

TextOutputStream::TextOutputStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
TextOutputStream::~TextOutputStream() = default;

void TextOutputStream::WriteLine(std::string_view text) {
    impl_->Write(text);
    impl_->Write(EndOfLine);
}

IoResult TextOutputStream::Close() {
    return impl_->Close();
}

}  // namespace platform
