#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files/FolderItem.h"

namespace platform {

// The platform's line ending, as TextOutputStream::WriteLine writes it.
extern const char* const EndOfLine;

// Writes text lines to a file that is replaced atomically: the text goes to a temporary
// file beside the target, and Close() renames it over the target. Until then, and when
// anything fails, the target keeps its old content.
class TextOutputStream {
public:
    // nullptr when the temporary file cannot be created (folder missing or read-only).
    static std::unique_ptr<TextOutputStream> Create(const FolderItem& file);
    ~TextOutputStream();  // discards the text unless Close() succeeded

    void Write(std::string_view text);
    void WriteLine(std::string_view text);
    // Writes everything out and replaces the target; false when it failed.
    bool Close();

    class Impl;

private:
    explicit TextOutputStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
