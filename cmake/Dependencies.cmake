# zlib, minizip and GoogleTest for whichever target this tree builds.

option(TVL_SANITIZE "Build the host tree with ASan and UBSan" OFF)
set(TVL_MINIZIP_SOURCE_DIR "${CMAKE_SOURCE_DIR}/.deps/minizip" CACHE PATH
    "Unpacked minizip sources (Debian source package minizip)")
set(TVL_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")

if(WIN32)
  # The oldest Windows each build starts on (XP; the x64 edition of XP is Windows 5.2), so that the headers
  # themselves refuse newer calls. tests/imports checks what the programs import in the end.
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(TVL_WINDOWS_FLOOR 0x0501)
  else()
    set(TVL_WINDOWS_FLOOR 0x0502)
  endif()
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                          _WIN32_WINNT=${TVL_WINDOWS_FLOOR} WINVER=${TVL_WINDOWS_FLOOR})
  # One self-contained executable: no libgcc, libstdc++ or winpthread DLLs beside it.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_options(-ffunction-sections -fdata-sections)
  # Our C++ is optimised for size: halves the code the release carries, and none of it is where an install
  # spends its time (that is zlib's inflate, the file system and Wine; bench/compare_with_nsis.py measures it).
  # zlib and minizip keep the release's speed setting.
  add_compile_options($<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:CXX>>:-Os>)
  add_link_options(-Wl,--gc-sections)
  # Release programs carry no symbol tables: they are most of what the installer would add to its payload.
  add_link_options($<$<CONFIG:Release>:-s>)
endif()

if(TVL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # The static library by name: no Windows installation has zlib1.dll, and FindZLIB would pick the import
  # library libz.dll.a, which Wine alone makes look harmless (it ships a zlib1.dll of its own).
  find_library(TVL_ZLIB_STATIC_LIBRARY NAMES libz.a REQUIRED)
  find_path(TVL_ZLIB_INCLUDE_DIR zlib.h REQUIRED)
  add_library(ZLIB::ZLIB STATIC IMPORTED)
  set_target_properties(ZLIB::ZLIB PROPERTIES
    IMPORTED_LOCATION ${TVL_ZLIB_STATIC_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${TVL_ZLIB_INCLUDE_DIR})
else()
  find_package(ZLIB REQUIRED)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

if(NOT EXISTS "${TVL_MINIZIP_SOURCE_DIR}/unzip.c")
  message(FATAL_ERROR "minizip sources not found in ${TVL_MINIZIP_SOURCE_DIR}; run ./scripts/build")
endif()
set(_minizip_sources ${TVL_MINIZIP_SOURCE_DIR}/ioapi.c ${TVL_MINIZIP_SOURCE_DIR}/unzip.c ${TVL_MINIZIP_SOURCE_DIR}/zip.c)
if(WIN32)
  list(APPEND _minizip_sources ${TVL_MINIZIP_SOURCE_DIR}/iowin32.c)
endif()
add_library(minizip STATIC ${_minizip_sources})
target_include_directories(minizip SYSTEM PUBLIC ${TVL_MINIZIP_SOURCE_DIR})
target_link_libraries(minizip PUBLIC ZLIB::ZLIB)
target_compile_options(minizip PRIVATE -w)
if(WIN32)
  # No C++ exception passes through minizip (its callbacks in our code cannot throw), so it needs no unwind tables;
  # without them the linker can also drop the functions the installer never calls (the stdio file functions), which
  # an object's unwind table would otherwise keep.
  target_compile_options(minizip PRIVATE -fno-asynchronous-unwind-tables)
endif()
if(NOT WIN32)
  # The 64-bit file calls of ioapi.c map to the plain ones on Linux.
  target_compile_definitions(minizip PRIVATE IOAPI_NO_64)
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${TVL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

if(NOT WIN32)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
endif()

# What every program we ship (the installer and the product's programs) links besides its own code: the
# GetTickCount64 slot that keeps the C++ runtime's thread library loadable on Windows XP, the quiet terminate
# handler that keeps the symbol demangler out, the throw helpers that keep the standard exception classes out,
# and the start-up step that narrows the DLL search to the system folder.
function(tvl_shipped_program target)
  target_link_libraries(${target} PRIVATE tvl_tick_count64_slot tvl_quiet_terminate tvl_library_throws
                        tvl_dll_search_start)
endfunction()

# Common warnings for our own code.
function(tvl_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()
