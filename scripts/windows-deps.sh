#!/usr/bin/env bash
# Builds what the Windows build of the game links, for Windows x64 with Debian's mingw-w64:
# - Qt 6 (Core, Gui, Widgets and Test, the Windows platform plugin and the styles; shared
#   libraries, release mode), from Debian's own qt6-base source package of the version of this
#   machine's Qt, whose tools (moc, rcc, uic) the cross build uses;
# - libjpeg-turbo, from Debian's own libjpeg-turbo source package of the version this machine's
#   build uses.
#
# The sources come through a private apt state (a deb-src entry for each Debian archive this
# machine's apt sources name), so the machine's own sources are left as they are. Each library
# is built once and kept in WINDOWS_CACHE (default /var/cache/pictaria/windows as root,
# ~/.cache/pictaria/windows otherwise), in a folder named by its source version, the compiler's
# version and a hash of how it is built; a folder counts only once its stamp file .complete is
# written, after the install, so a build that is killed halfway is started again by the next
# run. The set-up of these tools (scripts/setup.sh --windows) comes first.
#
# Prints, on its last two lines, QT_PREFIX=... and JPEG_PREFIX=...; the rest goes to stderr.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
if [ -n "${WINDOWS_CACHE:-}" ]; then cache=$WINDOWS_CACHE
elif [ "$(id -u)" -eq 0 ]; then cache=/var/cache/pictaria/windows
else cache=${XDG_CACHE_HOME:-$HOME/.cache}/pictaria/windows; fi
jobs=${JOBS:-$(nproc)}

say() { printf '== %s\n' "$*" >&2; }
die() { printf 'windows-deps: %s\n' "$*" >&2; exit 1; }

source_version() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || die "$1 is not installed (scripts/setup.sh)"; }
qt_version=$(source_version qt6-base-dev)
jpeg_version=$(source_version libjpeg62-turbo-dev)
compiler="mingw-gcc-$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"

# How each is built; a change here is a new cache folder.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  # This machine's Qt tools, of the same version.
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake"
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DFEATURE_separate_debug_info=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_openssl=OFF -DFEATURE_icu=OFF
  # The source package leaves out the Windows tablet header (wintab.h).
  -DFEATURE_tabletevent=OFF
  # Qt's own image plugins for JPEG and GIF: the game reads its pictures itself.
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
  # Qt's bundled copies of the libraries it needs, as there is no system to take them from.
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_textmarkdownreader=OFF -DFEATURE_zstd=OFF
)
jpeg_options=(
  -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF
  -DWITH_JPEG8=OFF -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm
)
hash_of() { printf '%s\n' "$@" | sha256sum | cut -c1-10; }

mkdir -p "$cache"
exec 9>"$cache/lock"
flock -n 9 || { say "waiting for another build of the Windows libraries to finish"; flock 9; }

# The private apt state, with a deb-src line for each archive and suite of this machine's apt
# sources (one-line or deb822, as apt itself reads them).
apt_state=$cache/apt
apt_options=(-o "Dir::Etc::SourceList=$apt_state/sources.list" -o "Dir::Etc::SourceParts=$apt_state/sources.list.d"
  -o "Dir::State::Lists=$apt_state/lists" -o "Dir::Cache=$apt_state/cache" -o APT::Sandbox::User=root
  -o 'Acquire::Retries=5')
fetch_source() {   # PACKAGE VERSION DESTINATION: the unpacked source with Debian's patches
  local package=$1 version=$2 destination=$3 downloads=$apt_state/sources
  mkdir -p "$apt_state/lists/partial" "$apt_state/cache/archives/partial" "$apt_state/sources.list.d" "$downloads"
  apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE)' 2>/dev/null |
    awk '$1 == "deb" && !seen[$2 " " $3]++ { print "deb-src " $2 " " $3 " main" }' >"$apt_state/sources.list"
  [ -s "$apt_state/sources.list" ] || die "no Debian archive in this machine's apt sources"
  local dsc="$downloads/${package}_${version#*:}.dsc"
  if [ ! -f "$dsc" ]; then
    say "downloading the source of $package $version"
    apt-get -qq "${apt_options[@]}" update >&2
    (cd "$downloads" && apt-get -qq "${apt_options[@]}" source --download-only "$package=$version" >&2) ||
      die "cannot download the source of $package $version"
  fi
  rm -rf "$destination"
  mkdir -p "$(dirname "$destination")"
  dpkg-source --no-check -x "$dsc" "$destination" >/dev/null
}

# Builds PACKAGE into PREFIX unless it is there already; the rest of the arguments are the
# CMake options. A folder without its stamp is what a killed build left, and goes.
build_library() {
  local package=$1 version=$2 prefix=$3 subdir=$4; shift 4
  [ -f "$prefix/.complete" ] && return 0
  local work=$cache/work-$package
  rm -rf "$prefix" "$work"
  fetch_source "$package" "$version" "$work/src"
  say "building $package $version for Windows x64 into $prefix (this is done once)"
  local start=$SECONDS
  cmake -S "$work/src/$subdir" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/configure.log" 2>&1 ||
    { tail -n 40 "$work/configure.log" >&2; die "configuring $package failed (log: $work/configure.log)"; }
  cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; die "building $package failed (log: $work/build.log)"; }
  cmake --install "$work/build" >"$work/install.log" 2>&1 ||
    { tail -n 40 "$work/install.log" >&2; die "installing $package failed (log: $work/install.log)"; }
  mkdir -p "$prefix/share/licenses"
  post_install_"${package//-/_}" "$work/src" "$prefix"
  cp "$work/src/debian/copyright" "$prefix/share/licenses/$package.copyright"
  rm -rf "$work"
  touch "$prefix/.complete"
  say "$package built in $(((SECONDS - start) / 60)) min"
}
post_install_qt6_base() { cp "$1/LICENSES/LGPL-3.0-only.txt" "$2/share/licenses/qt6-base.LGPL-3.0-only.txt"; }
post_install_libjpeg_turbo() {
  cp "$1/LICENSE.md" "$2/share/licenses/libjpeg-turbo.LICENSE.md"
  cp "$1/README.ijg" "$2/share/licenses/libjpeg-turbo.README.ijg"
}

jpeg_prefix=$cache/libjpeg-turbo-${jpeg_version#*:}-$compiler-$(hash_of "${jpeg_options[@]}")
qt_prefix=$cache/qt6-base-$qt_version-$compiler-$(hash_of "${qt_options[@]}")
build_library libjpeg-turbo "$jpeg_version" "$jpeg_prefix" . "${jpeg_options[@]}"
build_library qt6-base "$qt_version" "$qt_prefix" . "${qt_options[@]}"

# Older versions of either are not used again.
for old in "$cache"/libjpeg-turbo-* "$cache"/qt6-base-*; do
  if [ -d "$old" ] && [ "$old" != "$jpeg_prefix" ] && [ "$old" != "$qt_prefix" ]; then rm -rf "$old"; fi
done
echo "QT_PREFIX=$qt_prefix"
echo "JPEG_PREFIX=$jpeg_prefix"
