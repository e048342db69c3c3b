#include "platform/files/Xml.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include <pugixml.hpp>

#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryStream.h"

namespace platform {

namespace {

// Counts every change to the structure of any document, which makes the child caches
// of all node handles stale.
std::atomic<std::uint64_t> structureGeneration{1};

pugi::xml_node Node(pugi::xml_node_struct* node) {
    return pugi::xml_node(node);
}

class AtomicFileWriter : public pugi::xml_writer {
public:
    explicit AtomicFileWriter(AtomicFile& file) : file_(file) {}
    void write(const void* data, std::size_t size) override { file_.Write(data, size); }

private:
    AtomicFile& file_;
};

}  // namespace

std::string XmlNode::Name() const {
    return Node(node_).name();
}

bool XmlNode::IsElement() const {
    return Node(node_).type() == pugi::node_element;
}

bool XmlNode::cacheValid() const {
    if (cachedGeneration_ != structureGeneration.load(std::memory_order_relaxed)) {
        cachedGeneration_ = structureGeneration.load(std::memory_order_relaxed);
        cachedCount_ = -1;
        cursorIndex_ = -1;
        cursor_ = nullptr;
        return false;
    }
    return true;
}

int XmlNode::ChildCount() const {
    if (cacheValid() && cachedCount_ >= 0) {
        return cachedCount_;
    }
    int count = 0;
    for (auto child = Node(node_).first_child(); child; child = child.next_sibling()) {
        ++count;
    }
    cachedCount_ = count;
    return count;
}

XmlNode XmlNode::Child(int index) const {
    if (index < 0) {
        return XmlNode(nullptr);
    }
    pugi::xml_node child;
    int at = 0;
    if (cacheValid() && cursor_ != nullptr && index >= cursorIndex_) {
        child = Node(cursor_);
        at = cursorIndex_;
    } else {
        child = Node(node_).first_child();
    }
    for (; at < index && child; ++at) {
        child = child.next_sibling();
    }
    if (child) {
        cursorIndex_ = index;
        cursor_ = child.internal_object();
    }
    return XmlNode(child.internal_object());
}

std::string XmlNode::GetAttribute(const std::string& name) const {
    return Node(node_).attribute(name.c_str()).value();
}

void XmlNode::SetAttribute(const std::string& name, const std::string& value) {
    pugi::xml_node node = Node(node_);
    pugi::xml_attribute attribute = node.attribute(name.c_str());
    if (!attribute) {
        attribute = node.append_attribute(name.c_str());
    }
    attribute.set_value(value.c_str());
}

XmlNode XmlNode::AppendChild(const XmlNode& child) {
    structureGeneration.fetch_add(1, std::memory_order_relaxed);
    return XmlNode(Node(node_).append_move(Node(child.node_)).internal_object());
}

XmlDocument::XmlDocument() : XmlDocument(std::make_unique<pugi::xml_document>()) {}

XmlDocument::XmlDocument(std::unique_ptr<pugi::xml_document> document)
    : document_(std::move(document)) {}

XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

std::optional<XmlDocument> XmlDocument::Load(const FolderItem& file) {
    // Read through a stream, which opens regular files only: pugixml would take the
    // size of a folder for the length of its text.
    auto stream = BinaryStream::Open(file, false);
    if (!stream) {
        return std::nullopt;
    }
    std::string text = stream->Read(static_cast<std::size_t>(stream->Length()));
    auto document = std::make_unique<pugi::xml_document>();
    // Comments are kept as children, so that saving a loaded document keeps them.
    if (!document->load_buffer(text.data(), text.size(),
                               pugi::parse_default | pugi::parse_comments)) {
        return std::nullopt;
    }
    // pugixml takes several top-level elements; a well-formed document has one.
    const auto& top = document->children();
    if (std::count_if(top.begin(), top.end(),
                      [](pugi::xml_node node) { return node.type() == pugi::node_element; }) != 1) {
        return std::nullopt;
    }
    return XmlDocument(std::move(document));
}

bool XmlDocument::Save(const FolderItem& file) const {
    auto target = AtomicFile::Create(file.Path());
    if (!target) {
        return false;
    }
    AtomicFileWriter writer(*target);
    constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>\n";
    writer.write(kDeclaration.data(), kDeclaration.size());
    for (pugi::xml_node child : document_->children()) {
        if (!IsHolder(child.internal_object())) {
            child.print(writer);
        }
    }
    return target->Commit();
}

bool XmlDocument::HasRoot() const {
    return DocumentElement().node_ != nullptr;
}

XmlNode XmlDocument::DocumentElement() const {
    for (pugi::xml_node child : document_->children()) {
        if (child.type() == pugi::node_element && !IsHolder(child.internal_object())) {
            return XmlNode(child.internal_object());
        }
    }
    return XmlNode(nullptr);
}

XmlNode XmlDocument::CreateElement(const std::string& name) {
    structureGeneration.fetch_add(1, std::memory_order_relaxed);
    if (holder_ == nullptr) {
        holder_ = document_->append_child(pugi::node_element).internal_object();
    }
    return XmlNode(Node(holder_).append_child(name.c_str()).internal_object());
}

XmlNode XmlDocument::AppendChild(const XmlNode& child) {
    structureGeneration.fetch_add(1, std::memory_order_relaxed);
    return XmlNode(document_->append_move(Node(child.node_)).internal_object());
}

}  // namespace platform
