#include "platform/files/Xml.h"

#include <atomic>
#include <limits>
#include <string_view>

#include <expat.h>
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

// Whether pugixml's tree of `text` holds what the text says. pugixml builds a tree from
// much that is no XML: a bare '&' or '<' in an attribute value, an attribute given twice,
// an undefined entity, a control character raw or as a reference, bytes that are no
// UTF-8, text after the root element. A file like that was not written by this program,
// and what pugixml would make of it is a guess; expat, a conforming parser, decides
// instead. It reads no external entity or DTD.
//
// A document type declaration is refused too, although it is well-formed: pugixml keeps
// a reference to an entity that its internal subset defines as the reference's text, so
// a document rewritten from it would lose or mangle what the reference stands for. The
// program never writes one.
bool ReadsFaithfully(std::string_view text) {
    // expat takes an int length; no file of this program comes near it.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser) {
        return false;
    }
    XML_UseParserAsHandlerArg(parser.get());
    XML_SetStartDoctypeDeclHandler(
        parser.get(), [](void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
            XML_StopParser(static_cast<XML_Parser>(self), XML_FALSE);
        });
    return XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) ==
           XML_STATUS_OK;
}

bool IsXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The bytes of the UTF-8 sequence that `lead` starts; 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    return lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

}  // namespace

bool IsXmlText(std::string_view text) {
    // The least character of each sequence length: a smaller one is an overlong form.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = SequenceLength(lead);
        if (length == 0 || text.size() - at < length) {
            return false;
        }
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (c < kLeast[length] || !IsXmlCharacter(c)) {
            return false;
        }
        at += length;
    }
    return true;
}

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
    if (stream->ReadError() || !ReadsFaithfully(text)) {
        return std::nullopt;
    }
    auto document = std::make_unique<pugi::xml_document>();
    // Comments are kept as children, so that saving a loaded document keeps them.
    if (!document->load_buffer(text.data(), text.size(),
                               pugi::parse_default | pugi::parse_comments)) {
        return std::nullopt;
    }
    return XmlDocument(std::move(document));
}

IoResult XmlDocument::Save(const FolderItem& file) const {
    IoResult created = IoResult::Done();
    auto target = AtomicFile::Create(file.Path(), &created);
    if (!target) {
        return created;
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

}  // namespace platform
