#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows into build-windows/ (or the folder given as $1,
# with extra CMake arguments after it): ondalume.exe (the command-line modes, the web shell with
# the embedded UI and the desktop host), ffmpeg.exe and WebView2Loader.dll beside it, the test
# programs, which run under Wine, and the installer Ondalume-<version>-setup.exe (NSIS,
# packaging/windows/ondalume.nsi).
#
# The dependencies come from Debian: mingw-w64, zlib and nlohmann-json as packages, the rest
# (curl with Schannel, lame, FFmpeg, libsodium, utf8proc, googletest, Brotli's decoder) built
# from Debian's source packages once into a cache outside the repository,
# ${ONDALUME_CACHE:-~/.cache/ondalume}/windows, so that later runs and fresh clones on the same
# machine only build the project. The WebView2 SDK comes from NuGet through the dotnet CLI.
# Each build is kept under a name made of the source package's version and a digest of its
# recipe below: changing a configure line builds that dependency again.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
shift || true
repo=$PWD

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
host=x86_64-w64-mingw32
cache=${ONDALUME_CACHE:-$HOME/.cache/ondalume}/windows
jobs=${ONDALUME_JOBS:-2}
mkdir -p "$cache"

# --- Debian packages, and the source lines `apt-get source` reads -------------------------
packages=(
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
  nlohmann-json3-dev cmake ninja-build pkg-config autoconf automake libtool quilt nasm make
  dpkg-dev unicode-data wine wine64 nsis icoutils g++ libbrotli-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
source scripts/deb-src.sh
if [ ${#missing[@]} -gt 0 ] || [ $refresh = 1 ]; then
  [ ${#missing[@]} -gt 0 ] && echo "Installing: ${missing[*]}"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  [ ${#missing[@]} -gt 0 ] && DEBIAN_FRONTEND=noninteractive $SUDO apt-get \
    -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- Dependencies built from Debian's source packages --------------------------------------
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
# The versions of a source package apt knows, newest first.
source_versions() {
  apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -Vru
}

# build_dependency NAME SOURCE_PACKAGE [PREFIX...]: runs the function build_NAME in the
# unpacked source with the install folder as its argument, unless that folder is already in the
# cache; the folder's path goes into the variable prefix_NAME. The PREFIXes (dependencies it
# builds on) are part of its key.
build_dependency() {
  local name=$1 package=$2 version recipe_digest prefix work started fetched=""
  shift 2
  recipe_digest=$( (declare -f "build_$name" && echo "$@") | sha256sum | cut -c1-12)
  work=$cache/work/$name
  # The newest version whose source the archive still serves (a security update's files can
  # be gone from the mirror while its index still lists them).
  for version in $(source_versions "$package"); do
    prefix=$cache/$name-${version//[:+~]/_}-$recipe_digest
    printf -v "prefix_$name" '%s' "$prefix"
    [ -f "$prefix/.complete" ] && return
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    # By version apt may look for the files in the newest archive that lists them; by the
    # release's own name it takes them from that release.
    if (cd "$work" && { apt-get source -qq "$package=$version" >/dev/null 2>&1 ||
      { apt-get source -qq "$package/$release" >/dev/null 2>&1 &&
        [ -f "${package}_${version#*:}.dsc" ]; }; }); then
      fetched=$version
      break
    fi
  done
  [ -n "$fetched" ] || { echo "no source package $package could be fetched" >&2; exit 1; }
  echo "== Building $name $version for Windows (once; kept in $prefix)"
  started=$(date +%s)
  # The recipe stops at its first failing command (set -e holds only outside a condition).
  set +e
  (set -e && cd "$work"/"$package"-*/ && "build_$name" "$prefix") >"$cache/$name.log" 2>&1
  local status=$?
  set -e
  if [ $status != 0 ]; then
    tail -n 40 "$cache/$name.log" >&2
    echo "building $name failed; the whole log: $cache/$name.log" >&2
    exit 1
  fi
  rm -rf "$work"
  echo "$name $version: $(($(date +%s) - started)) s, $(du -sh "$prefix" | cut -f1)" |
    tee "$prefix/.complete"
}

# libcurl over Windows' own TLS (Schannel), so certificates come from the system's store.
# Debian's patches choose its TLS libraries; only its bug fix is kept.
build_curl() {
  export QUILT_PATCHES=debian/patches
  quilt pop -a -q >/dev/null || true
  local fix=debian/patches/0001-http_chunks-reset-the-trailer-to-avoid-memory-leak.patch
  [ -f "$fix" ] && patch -p1 -s <"$fix"
  autoreconf -fi
  ./configure --host=x86_64-w64-mingw32 --prefix="$1" --disable-shared --enable-static \
    --with-schannel --with-zlib=/usr/x86_64-w64-mingw32 --without-libpsl --without-brotli \
    --without-zstd --without-libidn2 --without-nghttp2 --without-librtmp --without-libssh2 \
    --disable-ldap --disable-ldaps --disable-manual --disable-docs --disable-ftp \
    --disable-rtsp --disable-dict --disable-telnet --disable-tftp --disable-pop3 \
    --disable-imap --disable-smtp --disable-gopher --disable-mqtt --disable-smb
  make -j"$jobs" -C lib
  make -C lib install
  make -C include install
  make install-pkgconfigDATA
}

build_lame() {
  ./configure --host=x86_64-w64-mingw32 --prefix="$1" --disable-shared --enable-static \
    --disable-frontend --disable-decoder --disable-gtktest
  make -j"$jobs"
  make install
}

# What the recorder (HTTP/HTTPS streams in MP3, AAC or HLS to MP3 through lame) and the cutter
# (MP3 to MP3 with a start and a length) use, and what the recorder's tests feed them (a sine
# tone from lavfi, chapters from an ffmetadata file).
build_ffmpeg() {
  ./configure --prefix="$1" --target-os=mingw32 --arch=x86_64 \
    --cross-prefix=x86_64-w64-mingw32- --enable-cross-compile --pkg-config=false \
    --disable-everything --disable-autodetect --disable-doc --disable-ffplay --disable-ffprobe \
    --enable-static --disable-shared --enable-schannel --enable-libmp3lame \
    --enable-protocol=file,pipe,http,https,tcp,tls,crypto,hls \
    --enable-demuxer=mp3,aac,hls,mpegts,ffmetadata,wav,lavfi \
    --enable-muxer=mp3,adts,ffmetadata,wav,null \
    --enable-parser=mpegaudio,aac --enable-decoder=mp3float,mp3,aac,aac_latm,pcm_s16le \
    --enable-encoder=libmp3lame,pcm_s16le --enable-indev=lavfi \
    --enable-filter=aresample,aformat,anull,atrim,abuffer,abuffersink,sine,anullsrc \
    --extra-cflags="-I${prefix_lame}/include" --extra-ldflags="-L${prefix_lame}/lib -static"
  make -j"$jobs" ffmpeg.exe
  mkdir -p "$1/bin"
  cp ffmpeg.exe "$1/bin/"
}

build_sodium() {
  autoreconf -fi  # Debian's source has no configure script
  ./configure --host=x86_64-w64-mingw32 --prefix="$1" --disable-shared --enable-static
  make -j"$jobs"
  make install
}

build_utf8proc() {
  x86_64-w64-mingw32-gcc -O2 -DUTF8PROC_STATIC -c utf8proc.c -o utf8proc.o
  mkdir -p "$1/lib" "$1/include"
  x86_64-w64-mingw32-ar rcs "$1/lib/libutf8proc.a" utf8proc.o
  cp utf8proc.h "$1/include/"
}

# The decoder alone: the program only reads the UI it carries (the embedder, which compresses
# it, runs on the build machine).
build_brotli() {
  mkdir -p "$1/lib" "$1/include"
  for source in c/common/*.c c/dec/*.c; do
    x86_64-w64-mingw32-gcc -O2 -Ic/include -c "$source" -o "${source//\//_}.o"
  done
  x86_64-w64-mingw32-ar rcs "$1/lib/libbrotlidec.a" ./*.o
  cp -r c/include/brotli "$1/include/"
}

build_googletest() {
  cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$1" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build build -j "$jobs"
  cmake --install build
}

build_dependency curl curl
build_dependency lame lame
build_dependency ffmpeg ffmpeg "$prefix_lame"
build_dependency sodium libsodium
build_dependency utf8proc utf8proc
build_dependency googletest googletest
build_dependency brotli brotli
rm -rf "$cache/work"

# nlohmann-json is headers only, but its CMake files sit under /usr, where a cross-build must
# not look (it would find Linux's headers too): a copy of both in a folder of its own.
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
prefix_json=$cache/nlohmann-json-${json_version//[:+~]/_}
if [ ! -f "$prefix_json/.complete" ]; then
  rm -rf "$prefix_json"
  mkdir -p "$prefix_json/include" "$prefix_json/share/cmake"
  cp -r /usr/include/nlohmann "$prefix_json/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix_json/share/cmake/"
  touch "$prefix_json/.complete"
fi

# --- The WebView2 SDK: NuGet's Microsoft.Web.WebView2, restored by the dotnet CLI ------------
# Headers for the desktop host, and WebView2Loader.dll, which goes beside ondalume.exe (the
# SDK's static loader is built for MSVC and does not link with mingw). Nothing of it enters the
# repository. Microsoft's header includes <EventToken.h>, which mingw spells in lower case: a
# folder of its own holds the one-line bridge.
webview2_version=1.0.2903.40
prefix_webview2=$cache/webview2-$webview2_version
if [ ! -f "$prefix_webview2/.complete" ]; then
  command -v dotnet >/dev/null || { echo "the dotnet CLI is needed to restore the WebView2 SDK" >&2; exit 1; }
  echo "== Restoring the WebView2 SDK $webview2_version (once; kept in $prefix_webview2)"
  rm -rf "$prefix_webview2"
  mkdir -p "$prefix_webview2/restore" "$prefix_webview2/shim"
  cat >"$prefix_webview2/restore/restore.csproj" <<CSPROJ
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>netstandard2.0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageReference Include="Microsoft.Web.WebView2" Version="$webview2_version" /></ItemGroup>
</Project>
CSPROJ
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 dotnet restore --packages "$prefix_webview2/packages" \
    "$prefix_webview2/restore/restore.csproj" >"$cache/webview2.log" 2>&1 ||
    { cat "$cache/webview2.log" >&2; exit 1; }
  echo '#include <eventtoken.h>' >"$prefix_webview2/shim/EventToken.h"
  touch "$prefix_webview2/.complete"
fi
webview2_native=$prefix_webview2/packages/microsoft.web.webview2/$webview2_version/build/native

# --- The project: as scripts/build.sh builds it, with the toolchain file and the UI the ----
# --- Linux build made (ui/dist) embedded -------------------------------------------------
[ -f ui/dist/index.html ] || (cd ui && { [ -d node_modules ] || npm ci --silent; } && npm run --silent build)
prefixes="$prefix_json;$prefix_curl;$prefix_lame;$prefix_ffmpeg;$prefix_sodium;$prefix_utf8proc;$prefix_googletest;$prefix_brotli"
scripts/fetch-httplib.sh  # the web shell's HTTP server, headers only
echo "$prefixes" >"$cache/prefixes.txt"  # for the `windows` CMake preset
ONDALUME_SKIP_UI=1 scripts/build.sh "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
  -DONDALUME_WINDOWS_PREFIXES="$prefixes" -DONDALUME_FFMPEG_EXE="$prefix_ffmpeg/bin/ffmpeg.exe" \
  -DONDALUME_WEBVIEW2_INCLUDE="$webview2_native/include;$prefix_webview2/shim" \
  -DONDALUME_WEBVIEW2_LOADER="$webview2_native/x64/WebView2Loader.dll" "$@"

# --- The installer: the programs of the build folder ----------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DBUILD_DIR="$(cd "$build_dir" && pwd)" \
  -DOUTFILE="$(cd "$build_dir" && pwd)/Ondalume-$version-setup.exe" packaging/windows/ondalume.nsi
