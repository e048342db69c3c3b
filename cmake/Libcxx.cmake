# The build against libc++, the standard library that clang uses on the platforms this
# program is made for. Debian builds its C++ libraries against libstdc++, whose std::
# types have other names and layouts than libc++'s: a call into such a library links only
# where it passes no std:: type, so each library below comes in a form whose calls pass
# none.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUARVELT_LIBCXX needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
if(QUARVELT_GUI)
  message(FATAL_ERROR "QUARVELT_LIBCXX builds the parts without Qt only (-DQUARVELT_GUI=OFF): "
                      "Debian's Qt is built against libstdc++")
endif()
add_compile_options(-stdlib=libc++)
add_link_options(-stdlib=libc++)

# The XML libraries (platform/CMakeLists.txt) link as they are: expat is C, and
# platform/files/Xml.cpp passes pugixml pointers, enums and pugixml's own types only.

# GoogleTest's interface is std:: types throughout, so it is built here, with this
# compiler and library, from the sources that Debian ships in the googletest package.
set(BUILD_GMOCK OFF CACHE BOOL "Builds the googlemock subproject")
set(INSTALL_GTEST OFF CACHE BOOL "Enable installation of googletest")
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Abseil's flat_hash_set is headers but for a few functions of two of its libraries, which
# take pointers and sizes. Abseil's own target would also link the libraries those depend
# on in its build graph (strings, time zones, synchronization), which pass std:: types and
# load libstdc++; this target links the two alone.
find_path(absl_include absl/container/flat_hash_set.h REQUIRED)
find_library(absl_raw_hash_set absl_raw_hash_set REQUIRED)
find_library(absl_hash absl_hash REQUIRED)
add_library(absl::flat_hash_set INTERFACE IMPORTED)
target_include_directories(absl::flat_hash_set INTERFACE ${absl_include})
target_link_libraries(absl::flat_hash_set INTERFACE ${absl_raw_hash_set} ${absl_hash})
