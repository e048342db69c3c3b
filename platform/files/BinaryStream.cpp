/*
 * Reads and writes bytes at a moving position over a backend, which is either a file or a block of
 * memory. The stream itself keeps the position and hands it to the backend with each transfer, so
 * a backend needs no position of its own. Reads return data rather than an error; whether one
 * failed is asked afterwards through ReadResult.
 */
#include "platform/files/BinaryStream.h"

#include <fcntl.h>
#include <algorithm>
#include <cstring>

#include "platform/files/BinaryStreamBackend.h"
#include "platform/files/ByteOrder.h"
#include "platform/files/FileBackend.h"

namespace platform {

namespace {

// Refers to the caller's block without owning it, so the block must outlive the stream. The size
// is asked for each time, so a block resized between calls is read at its new length.
class MemoryBackend : public BinaryStream::Backend {
public:
    explicit MemoryBackend(MemoryBlock& block) : block_(block) {}

    std::int64_t Length() const override { return static_cast<std::int64_t>(block_.Size()); }

    // A position before the start holds no bytes, as one past the end holds none.
    std::size_t ReadAt(std::int64_t position, void* destination, std::size_t count) override {
        if (position < 0 || position >= Length()) {
            return 0;
        }
        auto offset = static_cast<std::size_t>(position);
        // The check above keeps the offset below the size, so the subtraction cannot wrap. With 10
        // bytes, position 8 and count 5, this copies 2.
        count = std::min(count, block_.Size() - offset);
        std::memcpy(destination, block_.Data() + offset, count);
        return count;
    }

    std::size_t ReadUnbuffered(std::int64_t position, void* destination,
                               std::size_t count) override {
        return ReadAt(position, destination, count);
    }

    void WriteAt(std::int64_t position, const void* source, std::size_t count) override {
        // The cast would turn a negative position into a huge offset; SetPosition keeps the
        // stream's position at zero or above.
        block_.SetStringValue(static_cast<std::size_t>(position),
                              {static_cast<const char*>(source), count});
    }

    IoResult ReadResult() const override { return IoResult::Done(); }
    IoResult Close() override { return IoResult::Done(); }

private:
    MemoryBlock& block_;
};

}  // namespace

std::unique_ptr<BinaryStream> BinaryStream::Open(const FolderItem& file, bool writeable,
                                                 IoResult* why) {
    // Neither mode asks for the file to be created or emptied, unlike Create.
    auto backend = FileBackend::Open(file.Path(), writeable ? O_RDWR : O_RDONLY, why);
    if (!backend) {
        return nullptr;
    }
    return std::unique_ptr<BinaryStream>(new BinaryStream(std::move(backend)));
}

std::unique_ptr<BinaryStream> BinaryStream::Create(const FolderItem& file, IoResult* why) {
    // An existing file loses its content here, before the first write. Read access is asked for
    // too, so the same stream can read back what it wrote.
    auto backend = FileBackend::Open(file.Path(), O_RDWR | O_CREAT | O_TRUNC, why);
    if (!backend) {
        return nullptr;
    }
    return std::unique_ptr<BinaryStream>(new BinaryStream(std::move(backend)));
}

BinaryStream::BinaryStream(MemoryBlock& block) : backend_(std::make_unique<MemoryBackend>(block)) {}

BinaryStream::BinaryStream(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

// This also runs after an explicit Close, so a backend has to accept being closed twice.
BinaryStream::~BinaryStream() {
    static_cast<void>(Close());  // a writer that needs to know closes first
}

std::int64_t BinaryStream::Position() const {
    return position_;
}

void BinaryStream::SetPosition(std::int64_t position) {
    // Only the lower end is limited: a position past the end is kept, and Eof is then true.
    position_ = std::max<std::int64_t>(position, 0);
}

std::int64_t BinaryStream::Length() const {
    return backend_->Length();
}

bool BinaryStream::Eof() const {
    return position_ >= Length();
}

std::int8_t BinaryStream::ReadInt8() {
    std::uint8_t byte = 0;
    backend_->ReadAt(position_, &byte, 1);
    position_ += 1;
    return static_cast<std::int8_t>(byte);
}

// The position moves by four however many bytes were there. In a 6-byte memory block at position
// 4, two bytes are read, the other two stay zero and the position becomes 8.
std::int32_t BinaryStream::ReadInt32() {
    std::uint8_t word[4] = {0, 0, 0, 0};
    backend_->ReadAt(position_, word, sizeof word);
    position_ += 4;
    return DecodeInt32(word, LittleEndian);
}

std::string BinaryStream::Read(std::size_t count) {
    std::int64_t available = std::max<std::int64_t>(Length() - position_, 0);
    // Limiting the count to what is left avoids a needless allocation: with length 10, position 7
    // and count 1000, the string gets 3 bytes.
    std::string bytes(std::min<std::int64_t>(static_cast<std::int64_t>(count), available), '\0');
    // Trims the string when fewer bytes arrive than the length promised, so no padding zeros pass
    // for data.
    bytes.resize(ReadInto(bytes.data(), bytes.size()));
    return bytes;
}

std::size_t BinaryStream::ReadInto(void* destination, std::size_t count) {
    std::size_t got = backend_->ReadAt(position_, destination, count);
    // Moves only by what arrived, unlike the integer reads.
    position_ += static_cast<std::int64_t>(got);
    return got;
}

std::size_t BinaryStream::ReadUnbuffered(std::int64_t position, void* destination,
                                         std::size_t count) {
    // The stream's own position is neither used nor changed.
    return backend_->ReadUnbuffered(position, destination, count);
}

void BinaryStream::WriteInt8(std::int8_t value) {
    Write({reinterpret_cast<const char*>(&value), 1});
}

void BinaryStream::WriteInt32(std::int32_t value) {
    std::uint8_t word[4];
    EncodeInt32(value, word, LittleEndian);
    Write({reinterpret_cast<const char*>(word), sizeof word});
}

void BinaryStream::Write(std::string_view bytes) {
    backend_->WriteAt(position_, bytes.data(), bytes.size());
    // WriteAt returns nothing, so the position moves by the full size in any case.
    position_ += static_cast<std::int64_t>(bytes.size());
}

bool BinaryStream::ReadError() const {
    return !backend_->ReadResult();
}

IoResult BinaryStream::ReadResult() const {
    return backend_->ReadResult();
}

IoResult BinaryStream::Close() {
    return backend_->Close();
}

}  // namespace platform
