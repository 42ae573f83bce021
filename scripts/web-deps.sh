#!/usr/bin/env bash
# What the browser build of the game needs, made once and kept in WEB_CACHE (default
# /var/cache/pictaria/web; it holds a root, so it is made as root, or through sudo):
# - a root of the Debian release whose emscripten the browser build needs (Debian 13, trixie:
#   emscripten 3.1.69 with Qt 6.8.2), made by mmdebstrap from the archive this machine's apt
#   sources name, as scripts/check-releases.sh makes its roots, with emscripten, the release's
#   own Qt (whose tools, moc, rcc and uic, the browser build uses), the faces the game draws,
#   and the build tools in it, those of the game for Linux too;
# - in that root, Qt for WebAssembly (qtbase: Core, Gui, Widgets and Test, static, single
#   threaded) from the release's own qt6-base source package, and libjpeg-turbo from its own
#   libjpeg-turbo source package, both built by the root's emscripten.
#
# The root is a folder named by a hash of what it holds, made as ROOT.new and renamed when
# complete; each library is a folder named by its source version, emscripten's version and a hash
# of how it is built, which counts only once its stamp file .complete is written after the
# install. So a build that is killed halfway leaves nothing that a later run takes for done: it
# is started again. Older roots and libraries are removed once the new ones are complete.
#
# Commands run in the root (scripts/web-root.sh) see WEB_CACHE as /cache and the source tree as
# /src. Prints, on its last three lines, ROOT=..., QT_PREFIX=... and JPEG_PREFIX=... (the last
# two as the root sees them); the rest goes to stderr. Needs root, or sudo.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
release=trixie
jobs=${JOBS:-$(nproc)}

say() { printf '== %s\n' "$*" >&2; }
die() { printf 'web-deps: %s\n' "$*" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || die "needs root, or sudo"
  exec sudo WEB_CACHE="${WEB_CACHE:-}" JOBS="$jobs" "$0" "$@"
fi
cache=${WEB_CACHE:-/var/cache/pictaria/web}

# The root's packages; a change here is a new root.
root_packages=(
  emscripten nodejs          # the compiler, and node, which runs what it builds for the tests
  qt6-base-dev qt6-base-dev-tools  # the host Qt whose tools the browser build of Qt and the game use
  cmake ninja-build make python3
  dpkg-dev                   # dpkg-source unpacks the source packages
  brotli                     # the download sizes in bench/README.md
  fonts-wine fonts-liberation      # the faces the page ships, those the Linux build draws
  g++ libjpeg62-turbo-dev    # the Linux build whose windows the page's must equal (check-web)
)
# How each library is built; a change here is a new library folder.
qt_options=(
  -platform wasm-emscripten -static -release -qt-host-path /usr
  -nomake examples -nomake tests -nomake benchmarks -no-feature-thread
  -no-feature-network -no-feature-sql -no-feature-dbus -no-feature-printsupport
  -no-feature-concurrent -no-feature-xml
  # Qt's own image plugins for JPEG and GIF: the game reads its pictures itself, through the
  # libjpeg-turbo below, and Qt's JPEG plugin would bring another libjpeg.
  -no-feature-jpeg -no-feature-gif
  -qt-zlib -qt-pcre -qt-libpng -qt-harfbuzz -qt-freetype -qt-doubleconversion -no-zstd
)
jpeg_options=(
  -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF
  -DWITH_JPEG8=OFF -DWITH_SIMD=OFF
)
hash_of() { printf '%s\n' "$@" | sha256sum | cut -c1-10; }

command -v mmdebstrap >/dev/null || {
  say "installing mmdebstrap on this machine"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
}

mkdir -p "$cache"
exec 9>"$cache/lock"
flock -n 9 || { say "waiting for another build of the browser build's libraries to finish"; flock 9; }

# The archive: the first Debian entry of this machine's apt sources, as check-releases finds it.
archive=$(apt-get indextargets --format '$(TARGET_OF) $(REPO_URI)' 2>/dev/null | awk '$1 == "deb" { print $2; exit }')
[ -n "$archive" ] || die "no Debian archive in this machine's apt sources"

root=$cache/root-$release-$(hash_of "${root_packages[@]}")
if [ ! -f "$root/.complete" ]; then
  say "making the $release root for the browser build from $archive (this is done once)"
  mkdir -p "$cache/debs"
  rm -rf --one-file-system "$root.new" "$root"
  # mmdebstrap has apt run "cat >&N" through /bin/sh, and dash takes no descriptor above 9: the
  # lock's is closed for it (it stays held here).
  mmdebstrap --variant=minbase --include="$(IFS=,; echo "${root_packages[*]}")" \
    --aptopt='Acquire::Retries "5"' --skip=essential/unlink \
    --setup-hook='mkdir -p "$1"/var/cache/apt/archives' \
    --setup-hook="sync-in $cache/debs /var/cache/apt/archives/" \
    --customize-hook="sync-out /var/cache/apt/archives $cache/debs" \
    --customize-hook='rm -f "$1"/var/cache/apt/archives/*.deb' \
    "$release" "$root.new" "deb $archive $release main" "deb-src $archive $release main" 9>&- >&2 ||
    die "cannot make the $release root"
  mkdir -p "$root.new/cache" "$root.new/src"
  touch "$root.new/.complete"
  mv "$root.new" "$root"
fi

in_root() { "$source_dir/scripts/web-root.sh" "$root" "$cache" "$source_dir" "$@"; }
# The root's apt reads its index once, for the source packages.
[ -n "$(ls "$root/var/lib/apt/lists/" 2>/dev/null | grep _Sources || true)" ] || in_root "apt-get -qq update" >&2
package_version() { in_root "dpkg-query -W -f='\${source:Version}' $1"; }
qt_version=$(package_version qt6-base-dev)
jpeg_version=$(in_root "apt-cache showsrc --only-source libjpeg-turbo | sed -n 's/^Version: //p' | sort -V | tail -n 1")
[ -n "$qt_version" ] && [ -n "$jpeg_version" ] || die "cannot tell the versions of qt6-base and libjpeg-turbo in the root"
compiler="emscripten-$(in_root "dpkg-query -W -f='\${Version}' emscripten")"

# Builds PACKAGE into PREFIX (a folder of the cache) unless it is there already; BUILD is the
# shell command that configures, builds and installs it from the unpacked source in the current
# folder into $prefix. A folder without its stamp is what a killed build left, and goes.
build_library() {
  local package=$1 version=$2 prefix=$3 build=$4
  [ -f "$cache/$prefix/.complete" ] && return 0
  say "building $package $version for WebAssembly into $cache/$prefix (this is done once)"
  local start=$SECONDS
  rm -rf "${cache:?}/$prefix" "$cache/work-$package"
  mkdir -p "$cache/work-$package"
  in_root "set -euo pipefail
    cd /cache/work-$package
    apt-get -qq source --download-only $package=$version >/dev/null
    dpkg-source --no-check -x ${package}_${version#*:}.dsc src >/dev/null
    cd src
    prefix=/cache/$prefix jobs=$jobs
    $build" >"$cache/work-$package.log" 2>&1 ||
    { tail -n 40 "$cache/work-$package.log" >&2; die "building $package failed (log: $cache/work-$package.log)"; }
  mkdir -p "$cache/$prefix/share/licenses"
  rm -rf "$cache/work-$package"
  touch "$cache/$prefix/.complete"
  say "$package built in $(((SECONDS - start) / 60)) min"
}


# Qt's configure looks for an emsdk; Debian's emscripten is not one, so a small folder stands in
# (web-root.sh sets EMSDK to it): the compiler's folder where emsdk keeps it, and its settings
# file, which names the compiler's own.
jpeg_prefix=libjpeg-turbo-${jpeg_version#*:}-$compiler-$(hash_of "${jpeg_options[@]}")
qt_prefix=qt6-base-$qt_version-$compiler-$(hash_of "${qt_options[@]}")
build_library libjpeg-turbo "$jpeg_version" "$jpeg_prefix" "
  emcmake cmake -S . -B build -G Ninja -DCMAKE_INSTALL_PREFIX=\$prefix ${jpeg_options[*]}
  cmake --build build --parallel \$jobs
  cmake --install build
  mkdir -p \$prefix/share/licenses
  cp LICENSE.md \$prefix/share/licenses/libjpeg-turbo.LICENSE.md
  cp README.ijg \$prefix/share/licenses/libjpeg-turbo.README.ijg
  cp debian/copyright \$prefix/share/licenses/libjpeg-turbo.copyright"
build_library qt6-base "$qt_version" "$qt_prefix" "
  mkdir build && cd build
  ../configure -prefix \$prefix ${qt_options[*]} -- -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/\$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
  cmake --build . --parallel \$jobs
  cmake --install .
  cd ..
  mkdir -p \$prefix/share/licenses
  cp LICENSES/LGPL-3.0-only.txt \$prefix/share/licenses/qt6-base.LGPL-3.0-only.txt
  cp debian/copyright \$prefix/share/licenses/qt6-base.copyright"

# Older roots and versions are not used again.
for old in "$cache"/root-* "$cache"/libjpeg-turbo-* "$cache"/qt6-base-*; do
  case $old in "$root" | "$cache/$jpeg_prefix" | "$cache/$qt_prefix") continue ;; esac
  if [ -d "$old" ]; then rm -rf --one-file-system "$old"; fi
done
echo "ROOT=$root"
echo "QT_PREFIX=/cache/$qt_prefix"
echo "JPEG_PREFIX=/cache/$jpeg_prefix"
