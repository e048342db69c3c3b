#include "engine/FileTypes1.h"

#include <memory>

namespace FileTypes1 {

namespace {

using platform::FileType;

std::unique_ptr<FileType> pQvs;
std::unique_ptr<FileType> pHaloMapFile;

std::unique_ptr<FileType> MakeType(const char* name, const char* extension, const char* macType,
                                   const char* macCreator) {
    auto type = std::make_unique<FileType>();
    type->Name = name;
    type->Extensions = extension;
    type->MacType = macType;
    type->MacCreator = macCreator;
    return type;
}

std::unique_ptr<FileType> MakeQvs() {
    return MakeType("Quarvelt Package", ".qv", "qvpk", "QVLT");
}

std::unique_ptr<FileType> MakeHaloMapFile() {
    return MakeType("Halo Map File", ".map", "GamD", "Halo");
}

}  // namespace

void Initialize_() {
    pQvs = MakeQvs();
    pHaloMapFile = MakeHaloMapFile();
}

// Created on first use as well, so that code run without the start-up step (tests,
// tools) finds the types instead of nothing.
FileType& Qvs() {
    if (!pQvs) {
        pQvs = MakeQvs();
    }
    return *pQvs;
}

FileType& HaloMapFile() {
    if (!pHaloMapFile) {
        pHaloMapFile = MakeHaloMapFile();
    }
    return *pHaloMapFile;
}

void Release() {
    pQvs.reset();
    pHaloMapFile.reset();
}

}  // namespace FileTypes1
