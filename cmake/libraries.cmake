# The backend's libraries, under one name on every system: Debian's packages through
# pkg-config on Linux, the static builds of scripts/build-windows.sh on Windows (the toolchain
# file points find_library and find_path at them).
if(WIN32)
  function(ondalume_static_library name header library)
    find_path(${name}_include ${header} REQUIRED)
    find_library(${name}_library ${library} REQUIRED)
    add_library(ondalume::${name} INTERFACE IMPORTED)
    target_include_directories(ondalume::${name} INTERFACE ${${name}_include})
    target_link_libraries(ondalume::${name} INTERFACE ${${name}_library} ${ARGN})
  endfunction()
  # Schannel (Windows' own TLS) and the system libraries it and the sockets need.
  ondalume_static_library(curl curl/curl.h curl ZLIB::ZLIB bcrypt advapi32 crypt32 ws2_32
                          secur32 shell32 ole32 uuid)
  target_compile_definitions(ondalume::curl INTERFACE CURL_STATICLIB)
  ondalume_static_library(sodium sodium.h sodium)
  target_compile_definitions(ondalume::sodium INTERFACE SODIUM_STATIC)
  ondalume_static_library(utf8proc utf8proc.h utf8proc)
  target_compile_definitions(ondalume::utf8proc INTERFACE UTF8PROC_STATIC)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
  add_library(ondalume::curl ALIAS PkgConfig::CURL)
  add_library(ondalume::sodium ALIAS PkgConfig::SODIUM)
  add_library(ondalume::utf8proc ALIAS PkgConfig::UTF8PROC)
endif()
