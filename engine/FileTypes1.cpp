#include "engine/FileTypes1.h"

#include <memory>

namespace FileTypes1 {

namespace {

using platform::FileType;

std::unique_ptr<FileType> pQvs;
std::unique_ptr<FileType> pHaloMapFile;

std::unique_ptr<FileType> Register(const char* name, const char* extension, const char* macType,
                                   const char* macCreator) {
    auto type = std::make_unique<FileType>();
    type->Name = name;
    type->Extensions = extension;
    type->MacType = macType;
    type->MacCreator = macCreator;
    type->Text();  // taking the text form registers the type
    return type;
}

std::unique_ptr<FileType> RegisterQvs() {
    return Register("Quarvelt Package", ".qv", "qvpk", "QVLT");
}

std::unique_ptr<FileType> RegisterHaloMapFile() {
    return Register("Halo Map File", ".map", "GamD", "Halo");
}

}  // namespace

void Initialize_() {
    pQvs = RegisterQvs();
    pHaloMapFile = RegisterHaloMapFile();
}

// Created on first use as well, so that code run without the start-up step (tests,
// tools) finds the types instead of nothing.
FileType& Qvs() {
    if (!pQvs) {
        pQvs = RegisterQvs();
    }
    return *pQvs;
}

FileType& HaloMapFile() {
    if (!pHaloMapFile) {
        pHaloMapFile = RegisterHaloMapFile();
    }
    return *pHaloMapFile;
}

void Release() {
    pQvs.reset();
    pHaloMapFile.reset();
}

}  // namespace FileTypes1
