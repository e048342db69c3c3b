#include "engine/Library.h"

#include <string_view>

#include "engine/PackageSummary.h"
#include "engine/Patch.h"
#include "platform/files/AsciiCase.h"
#include "platform/files/TextOutputStream.h"
#include "platform/files/Xml.h"

namespace {

using platform::FolderItem;
using platform::XmlNode;

std::vector<XmlNode> ChildElements(const XmlNode& parent) {
    std::vector<XmlNode> elements;
    for (int i = 0; i < parent.ChildCount(); ++i) {
        XmlNode child = parent.Child(i);
        if (child.IsElement()) {
            elements.push_back(child);
        }
    }
    return elements;
}

// The entry that `element` lists, or none when its package cannot be read.
std::optional<patch_class> LoadEntry(const XmlNode& element, const FolderItem& libraryFolder) {
    patch_class entry;
    entry.filename = element.GetAttribute("file");
    // A name with a separator or a step out would reach outside the library folder.
    if (!FolderItem::IsPlainName(entry.filename)) {
        return std::nullopt;
    }
    // A missing package cannot be opened, so its entry is dropped here too.
    Made<PackageSummary> summary = ReadPackageSummary(libraryFolder.Child(entry.filename));
    if (!summary) {
        return std::nullopt;
    }
    // The word true in any letter case means installed.
    entry.applied = platform::EqualsIgnoringAsciiCase(element.GetAttribute("applied"), "true");
    entry.description = summary->description;
    entry.target = summary->target;
    return entry;
}

// Tabs and line breaks go as character references: an XML reader would turn them into
// spaces otherwise, and the path or name would not read back unchanged.
std::string EscapeAttribute(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\t':
                escaped += "&#9;";
                break;
            case '\n':
                escaped += "&#10;";
                break;
            case '\r':
                escaped += "&#13;";
                break;
            default:
                escaped += c;
                break;
        }
    }
    return escaped;
}

std::string TargetLine(const std::string& path) {
    return "<target address=\"" + EscapeAttribute(path) + "\" />";
}

std::string PatchLine(const patch_class& entry) {
    return "<patch file=\"" + EscapeAttribute(entry.filename) + "\" applied=\"" +
           (entry.applied ? "true" : "false") + "\" />";
}

// Refuses, naming the first of them, a text the library file would hold that no library
// file can hold (a file name on disk may be any bytes).
Status CheckXmlText(const FolderItem& file, const std::string& address,
                    const std::vector<patch_class>& patches) {
    const auto refused = [&file](const std::string& text) {
        return Status::Of(Status::Failed::NoXmlText, file, text);
    };
    if (!platform::IsXmlText(address)) {
        return refused(address);
    }
    for (const patch_class& entry : patches) {
        if (!platform::IsXmlText(entry.filename)) {
            return refused(entry.filename);
        }
    }
    return Status::Done();
}

}  // namespace

bool Library::load(const FolderItem& f) {
    my_file = f;
    const std::optional<FolderItem> libraryFolder = f.Parent();
    const std::optional<platform::XmlDocument> document = platform::XmlDocument::Load(f);
    if (!libraryFolder || !document || !document->HasRoot()) {
        return false;
    }
    const std::vector<XmlNode> children = ChildElements(document->DocumentElement());
    if (children.empty()) {
        return false;
    }

    stored_address_ = children.front().GetAttribute("address");
    address = FolderItem::FromAbsolutePath(stored_address_);
    patches.clear();
    for (auto child = children.begin() + 1; child != children.end(); ++child) {
        if (std::optional<patch_class> entry = LoadEntry(*child, *libraryFolder)) {
            patches.push_back(std::move(*entry));
        }
    }
    return true;
}

std::string Library::address_text() const {
    return address ? address->AbsolutePath() : stored_address_;
}

bool Library::write() {
    const Status written = write_file();
    if (!written) {
        Patch::errorbox(AlertText(written));
    }
    return written.ok();
}

Status Library::write_file() const {
    using Failed = Status::Failed;
    if (!my_file) {
        return Status::Of(Failed::NoLibraryFile);
    }
    const std::string addressText = address_text();
    if (Status writable = CheckXmlText(*my_file, addressText, patches); !writable) {
        return writable;
    }
    platform::IoResult created = platform::IoResult::Done();
    const std::unique_ptr<platform::TextOutputStream> out =
        platform::TextOutputStream::Create(*my_file, &created);
    if (!out) {
        return Status::Of(Failed::CreateLibrary, *my_file, created);
    }
    out->WriteLine("<library>");
    out->WriteLine(TargetLine(addressText));
    for (const patch_class& entry : patches) {
        out->WriteLine(PatchLine(entry));
    }
    out->WriteLine("</library>");
    return Status::Of(Failed::WriteLibrary, *my_file, out->Close());
}
