#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files/FolderItem.h"
#include "platform/files/PosixIo.h"

namespace platform {

// The platform's line ending, as TextOutputStream::WriteLine writes it.
extern const char* const EndOfLine;

// Writes text lines to a file that is replaced atomically: the text goes to a temporary
// file beside the target, and Close() renames it over the target. Until then, and when
// anything fails, the target keeps its old content.
class TextOutputStream {
public:
    // nullptr when the temporary file cannot be created (folder missing or read-only);
    // `why`, when given, then says the system's reason.
    [[nodiscard]] static std::unique_ptr<TextOutputStream> Create(const FolderItem& file,
                                                                  IoResult* why = nullptr);
    ~TextOutputStream();  // discards the text unless Close() succeeded

    // Writes `text` and the platform's line ending.
    void WriteLine(std::string_view text);
    // Writes everything out and replaces the target.
    IoResult Close();

    class Impl;

private:
    explicit TextOutputStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
