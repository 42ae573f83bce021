#!/usr/bin/env bash
# bench/corpus.sh: fetches the real photographs and artwork that CorpusBench times, the JPEGs of
# three Debian wallpaper packages, into a cache outside the clone, once.
#
# The packages are downloaded with apt-get download (this machine's apt sources and lists; run
# apt-get update first if it cannot find them) and unpacked with dpkg-deb; each package's JPEGs,
# its copyright file and nothing else go into a folder named after it. The cache is CORPUS_CACHE
# (default /var/cache/pictaria/corpus as root, ~/.cache/pictaria/corpus otherwise); the corpus
# counts only once its stamp file .complete is written, so a run that is cut short is started
# again by the next one. packages.txt beside the folders names each package's version.
#
# Prints the corpus folder on its last line, for `CorpusBench "$(bench/corpus.sh)"`; the rest goes
# to stderr.
set -euo pipefail

packages=(mate-backgrounds ukui-wallpapers lomiri-wallpapers-20.04)

if [ -n "${CORPUS_CACHE:-}" ]; then cache=$CORPUS_CACHE
elif [ "$(id -u)" -eq 0 ]; then cache=/var/cache/pictaria/corpus
else cache=${XDG_CACHE_HOME:-$HOME/.cache}/pictaria/corpus; fi
corpus=$cache/jpeg

say() { printf '== %s\n' "$*" >&2; }
die() { printf 'corpus: %s\n' "$*" >&2; exit 1; }

for tool in apt-get dpkg-deb; do
  command -v "$tool" >/dev/null || die "$tool is needed (a Debian system)"
done

mkdir -p "$cache"
exec 9>"$cache/lock"
flock -n 9 || { say "waiting for another fetch of the corpus to finish"; flock 9; }

if [ ! -f "$corpus/.complete" ]; then
  work=$(mktemp -d "$cache/fetch.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  say "downloading ${packages[*]}"
  # As root, apt hands the download to its own unprivileged user, who may not write here.
  apt_options=()
  [ "$(id -u)" -eq 0 ] && apt_options=(-o APT::Sandbox::User=root)
  (cd "$work" && apt-get -q "${apt_options[@]}" download "${packages[@]}" >&2) ||
    die "cannot download ${packages[*]} (apt-get update first?)"
  mkdir "$work/jpeg"
  for package in "${packages[@]}"; do
    deb=$(find "$work" -maxdepth 1 -name "${package}_*.deb" | head -n 1)
    [ -n "$deb" ] || die "apt-get download left no package file for $package"
    dpkg-deb -x "$deb" "$work/unpacked-$package"
    mkdir "$work/jpeg/$package"
    # Flat in the package's folder, as their names are unique within each package.
    while IFS= read -r -d '' jpeg; do
      [ ! -e "$work/jpeg/$package/${jpeg##*/}" ] || die "$package holds two JPEGs named ${jpeg##*/}"
      cp "$jpeg" "$work/jpeg/$package/"
    done < <(find "$work/unpacked-$package" -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) -print0)
    cp "$work/unpacked-$package/usr/share/doc/$package/copyright" "$work/jpeg/$package/copyright"
    printf '%s %s\n' "$package" "$(dpkg-deb -f "$deb" Version)" >>"$work/jpeg/packages.txt"
  done
  count=$(find "$work/jpeg" -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) | wc -l)
  [ "$count" -gt 0 ] || die "the packages hold no JPEG"
  touch "$work/jpeg/.complete"
  rm -rf "$corpus"
  mv "$work/jpeg" "$corpus"
  say "$count JPEGs in $corpus"
fi
printf '%s\n' "$corpus"
