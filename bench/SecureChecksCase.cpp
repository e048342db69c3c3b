/*
 * Measures the conflict checks for installing one package into a library where 100 others are
 * applied. Building the case writes the packages under a program folder of its own and makes one
 * in-memory library, which the timed run and its check share. The timed run records whether the
 * checks let the installation go on, and the check also confirms that no library file appeared and
 * entry 0 is still not applied. The reference reads each package three times. Code that needs
 * library paths first puts a ProgramFolder in place, as those paths depend on it.
 */
#include "bench/SecureChecksCase.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ConflictChecks.h"
#include "app/MasterList.h"
#include "bench/ProgramFolder.h"
#include "engine/ChangeRecord.h"
#include "engine/Library.h"
#include "engine/PackageHeader.h"

namespace {

constexpr int Packages = 101;
// A record is three 32-bit words, 12 bytes, so a section takes 1,200,000 bytes and a package's
// three sections 3,600,000.
constexpr std::int64_t RecordsPerSection = 100'000;
constexpr std::size_t Block = 1 << 20;

std::string package_name(int index) {
    return "package " + std::to_string(index) + ".qv";
}

void put_int32(std::string& bytes, std::int32_t value) {
    auto word = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        // The lowest byte goes first: 260 is written as 04 01 00 00.
        bytes += static_cast<char>((word >> shift) & 0xff);
    }
}

// Package `index` patches a map of its own, and its three auxiliary sections change
// words that no other package changes.
std::string package_bytes(int index) {
    std::string name_field = "map" + std::to_string(index);
    name_field.resize(PackageHeader::NameFieldSize, '\0');
    const std::int64_t section_size = RecordsPerSection * std::int64_t{RecordSize};
    // The three lengths given here must match the records appended below.
    auto header = LayOutPackage(name_field, 0, 0, {section_size, section_size, section_size});
    if (!header) {
        throw std::runtime_error("cannot lay out a benchmark package");
    }
    std::string bytes = EncodePackageHeader(*header);
    bytes.reserve(static_cast<std::size_t>(3 * section_size + 100));
    for (std::size_t section = 0; section < AuxiliaryFiles.size(); ++section) {
        for (std::int64_t record = 0; record < RecordsPerSection; ++record) {
            // Package 0 ends at 399,996 and package 1 starts at 400,000, so the ranges never meet.
            // The largest value, (100 * 100,000 + 99,999) * 4 = 40,399,996, still fits in 32 bits.
            put_int32(bytes, static_cast<std::int32_t>((index * RecordsPerSection + record) * 4));
            put_int32(bytes, index + 1);
            put_int32(bytes, 0);
        }
    }
    return bytes + "benchmark package" + '\0';
}

void make_packages(const platform::FolderItem& library_folder) {
    std::filesystem::create_directories(library_folder.Path());
    for (int index = 0; index < Packages; ++index) {
        platform::FolderItem package = library_folder.Child(package_name(index));
        // An existing package is kept as it is, so a change to package_bytes shows only in a
        // folder without the old ones.
        if (package.Exists()) {
            continue;
        }
        std::ofstream out(package.Path(), std::ios::binary);
        std::string bytes = package_bytes(index);
        // The flush is tested too, because a failure to write buffered bytes would go unnoticed
        // when the stream closes.
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            throw std::runtime_error("cannot write " + package.AbsolutePath());
        }
    }
}

// Entry 0 is the one being installed; all the others are applied.
Library make_library(const BenchFolder& folder) {
    Library library;
    library.address = folder.folder();
    library.my_file = LibraryFolder().Child("Library 1.lib");
    for (int index = 0; index < Packages; ++index) {
        library.patches.push_back(
            {package_name(index), index != 0, "", "map" + std::to_string(index)});
    }
    return library;
}

void read_three_times(const platform::FolderItem& file) {
    std::vector<char> buffer(Block);
    for (int pass = 0; pass < 3; ++pass) {
        int descriptor = ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            throw std::runtime_error("cannot open " + file.AbsolutePath());
        }
        while (::read(descriptor, buffer.data(), Block) > 0) {
        }
        ::close(descriptor);
    }
}

}  // namespace

BenchCase secure_checks_case(const BenchFolder& folder) {
    const platform::FolderItem program = folder.file("secure-checks");
    auto library = [&] {
        ProgramFolder in(program);
        make_packages(LibraryFolder());
        return std::make_shared<Library>(make_library(folder));
    }();
    // The returned case outlives this function, so its lambdas hold copies of shared pointers;
    // references to these locals would dangle.
    auto went_on = std::make_shared<bool>(false);
    auto ours = [program, library, went_on] {
        ProgramFolder in(program);
        *went_on = quarvelt::RunConflictChecks(*library, 0, quarvelt::InstallMode::Installing, true,
                                               [](std::size_t) {});
    };
    auto reference = [program] {
        ProgramFolder in(program);
        for (int index = 0; index < Packages; ++index) {
            read_three_times(PackageFile(package_name(index)));
        }
    };
    auto check = [library, went_on] {
        return *went_on && !library->my_file->Exists() && !library->patches[0].applied;
    };
    return {"secure checks, 100 applied packages", ours, reference, std::nullopt, 2.5, check};
}
