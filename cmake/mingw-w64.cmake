# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads, so std::thread and
# std::mutex work as on Linux). ONDALUME_WINDOWS_PREFIXES lists the folders the dependencies
# were installed into (scripts/build-windows.sh passes them); they and the compiler's own root
# are the only places libraries and headers are looked for.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_AR ${mingw_triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw_triplet}-gcc-ranlib-posix CACHE FILEPATH "")

# Without them (the `windows` preset), the list the script's last run wrote is read.
set(ONDALUME_WINDOWS_PREFIXES "" CACHE STRING "Folders holding the cross-built dependencies")
if(NOT ONDALUME_WINDOWS_PREFIXES)
  if(DEFINED ENV{ONDALUME_CACHE})
    set(ondalume_cache $ENV{ONDALUME_CACHE})
  else()
    set(ondalume_cache $ENV{HOME}/.cache/ondalume)
  endif()
  if(EXISTS ${ondalume_cache}/windows/prefixes.txt)
    file(READ ${ondalume_cache}/windows/prefixes.txt ONDALUME_WINDOWS_PREFIXES)
    string(STRIP "${ONDALUME_WINDOWS_PREFIXES}" ONDALUME_WINDOWS_PREFIXES)
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} ${ONDALUME_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: the programs then need no DLL besides the system's own.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# -s: the debugging information is DWARF, of no use to Windows' debuggers, and twelve times
# the program's size.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")
# FindZLIB would take the import library libz.dll.a (its name ends in .a too).
set(ZLIB_LIBRARY /usr/${mingw_triplet}/lib/libz.a CACHE FILEPATH "")
set(ZLIB_LIBRARY_RELEASE /usr/${mingw_triplet}/lib/libz.a CACHE FILEPATH "")

# The test programs run under Wine on Linux: ctest starts each through tests/windows/wine.sh.
get_filename_component(ondalume_source_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ondalume_source_dir}/tests/windows/wine.sh)
