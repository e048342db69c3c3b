#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/FolderItem.h"
#include "platform/files/PosixIo.h"

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace platform {

class XmlDocument;

// Whether `text` can stand in an XML document: UTF-8 of characters that XML allows, so no
// control character but tab, line feed and carriage return. A file holding anything else
// does not load, so nothing else may be written into one.
bool IsXmlText(std::string_view text);

// A node of an XmlDocument; valid while its document lives.
class XmlNode {
public:
    std::string Name() const;
    bool IsElement() const;
    // All child nodes (elements, text, comments); whitespace between elements is no child.
    // A loop over Child(0) to Child(ChildCount() - 1) through one handle costs one walk
    // of the children, not one per child.
    int ChildCount() const;
    XmlNode Child(int index) const;
    // The attribute's value, or empty text when it is absent.
    std::string GetAttribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value);
    // Appends `child`, an element created by this node's document, and returns it. The
    // handle stays the same node: attributes set through it after appending show in the
    // document.
    XmlNode AppendChild(const XmlNode& child);

private:
    friend class XmlDocument;
    explicit XmlNode(pugi::xml_node_struct* node) : node_(node) {}
    bool cacheValid() const;

    pugi::xml_node_struct* node_;
    // pugixml finds a child by index only by walking its siblings: the handle remembers
    // the count and the last child it found, until any document changes its structure.
    mutable std::uint64_t cachedGeneration_ = 0;
    mutable int cachedCount_ = -1;
    mutable int cursorIndex_ = -1;
    mutable pugi::xml_node_struct* cursor_ = nullptr;
};

class XmlDocument {
public:
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Parses a file; none when it cannot be read or is not well-formed XML. A document type
    // declaration counts as not well-formed: the entities it defines would not read back.
    static std::optional<XmlDocument> Load(const FolderItem& file);
    // Saves the whole document, escaping attribute values, replacing the file atomically.
    // When it could not be written the old file stays as it was.
    IoResult Save(const FolderItem& file) const;

    // The root element; check HasRoot() first on a document that may be empty.
    bool HasRoot() const;
    XmlNode DocumentElement() const;
    // A new element of this document, placed nowhere until it is appended to a node.
    XmlNode CreateElement(const std::string& name);

private:
    explicit XmlDocument(std::unique_ptr<pugi::xml_document> document);
    bool IsHolder(pugi::xml_node_struct* node) const { return node == holder_; }

    std::unique_ptr<pugi::xml_document> document_;
    // pugixml keeps every node inside its document's tree, so created elements wait in
    // this hidden element until appended (a move keeps their identity). Saving and
    // DocumentElement skip it.
    pugi::xml_node_struct* holder_ = nullptr;
};

}  // namespace platform
