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
  ondalume_static_library(brotlidec brotli/decode.h brotlidec)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
  add_library(ondalume::curl ALIAS PkgConfig::CURL)
  add_library(ondalume::sodium ALIAS PkgConfig::SODIUM)
  add_library(ondalume::utf8proc ALIAS PkgConfig::UTF8PROC)
  pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
  add_library(ondalume::brotlidec ALIAS PkgConfig::BROTLIDEC)
endif()

# cpp-httplib's single header from Debian's source package (scripts/fetch-httplib.sh puts it
# in the cache), on both systems: headers only and plain HTTP, without the OpenSSL, zlib and
# Brotli that Debian's shared build carries. A listening queue long enough for a few dozen
# pages connecting at once.
if(DEFINED ENV{ONDALUME_CACHE})
  set(ondalume_httplib_cache $ENV{ONDALUME_CACHE})
else()
  set(ondalume_httplib_cache $ENV{HOME}/.cache/ondalume)
endif()
set(ONDALUME_HTTPLIB_INCLUDE ${ondalume_httplib_cache}/httplib/include
    CACHE PATH "The folder holding cpp-httplib's httplib.h")
if(NOT EXISTS ${ONDALUME_HTTPLIB_INCLUDE}/httplib.h)
  message(FATAL_ERROR "${ONDALUME_HTTPLIB_INCLUDE}/httplib.h is missing: "
                      "run scripts/fetch-httplib.sh (scripts/install-deps.sh does)")
endif()
add_library(ondalume::httplib INTERFACE IMPORTED)
target_include_directories(ondalume::httplib SYSTEM INTERFACE ${ONDALUME_HTTPLIB_INCLUDE})
target_compile_definitions(ondalume::httplib INTERFACE CPPHTTPLIB_LISTEN_BACKLOG=128)
target_link_libraries(ondalume::httplib INTERFACE Threads::Threads)
if(WIN32)
  target_link_libraries(ondalume::httplib INTERFACE ws2_32 crypt32)
endif()
