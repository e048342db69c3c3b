#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/files/FolderItem.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace platform {

class XmlDocument;

// A node of an XmlDocument; valid while its document lives.
class XmlNode {
public:
    std::string Name() const;
    bool IsElement() const;
    // All child nodes (elements, text, comments); whitespace between elements is no child.
    int ChildCount() const;
    XmlNode Child(int index) const;
    // The attribute's value, or empty text when it is absent.
    std::string GetAttribute(const std::string& name) const;
    bool HasAttribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value);
    // Appends `child`, an element created by this node's document.
    XmlNode AppendChild(const XmlNode& child);

private:
    friend class XmlDocument;
    explicit XmlNode(void* node) : node_(node) {}
    void* node_;  // a pugi::xml_node_struct
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Parses a file; none when it cannot be read or is not well-formed XML.
    static std::optional<XmlDocument> Load(const FolderItem& file);
    // Saves the whole document, escaping attribute values, replacing the file atomically.
    // Returns false when it could not be written; the old file then stays as it was.
    bool Save(const FolderItem& file) const;

    // The root element; check HasRoot() first on a document that may be empty.
    bool HasRoot() const;
    XmlNode DocumentElement() const;
    XmlNode CreateElement(const std::string& name);
    XmlNode AppendChild(const XmlNode& child);

private:
    std::unique_ptr<pugi::xml_document> document_;
    // Elements created but not yet appended live here until AppendChild moves them.
    std::unique_ptr<pugi::xml_document> scratch_;
};

}  // namespace platform
