#!/usr/bin/env bash
# Runs the test suite in a fresh root of each Debian release the game supports, but this
# machine's own (which `make check` covers): Debian 12 (bookworm), 13 (trixie) and unstable (sid).
# In each root it does what a new user does on a minimal system with make and git: the set-up
# (scripts/setup.sh), then `make check` less the fuzz runs and the sanitizer build, which this
# machine's `make check` runs. A release that cannot be reached, fails, or skips a test fails
# the whole command.
#
# The roots are made by mmdebstrap (installed here when missing) from the Debian archive that
# this machine's apt sources name. Each pristine root (minbase with make and git) is kept as a
# tarball in ROOTS_CACHE and rebuilt when older than a week; the packages downloaded for it and
# in it are kept there too. The roots run one after another, each in a mount and PID namespace of
# its own: a fresh copy of the pristine root is unpacked into a tmpfs mounted on ROOTS_WORK/RELEASE
# and the working tree's HEAD is cloned into it (so uncommitted changes are not part of the run,
# and this machine's build/ is not shared). A run that ends or is killed takes its root, its
# mounts and its processes with it; what it printed stays in ROOTS_WORK/RELEASE.log until the
# next run, which clears whatever is left there.
#
# Variables: RELEASES (a blank-separated choice of bookworm, trixie and sid; by default all but
# this machine's own), ROOTS_CACHE (default /var/cache/pictaria/roots), ROOTS_WORK (default
# /var/tmp/pictaria-roots). A root takes a few GB of memory in its tmpfs.
#
# CORPUS (a folder of JPEGs; by default none) adds the exactness check of real pictures in each
# root, on demand: after the suite has passed, the folder is bind-mounted read-only into the root
# and `build/bench/CorpusBench FOLDER 0` (built there with the tests) checks every file's pixels
# at both board sizes against libjpeg's full decode in that release, which the summary names.
# The root only reads the folder; fetch it on this machine first:
#   CORPUS="$(bench/corpus.sh)" scripts/check-releases.sh   (or make check-releases CORPUS=...)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
supported=(bookworm trixie sid)
cache=${ROOTS_CACHE:-/var/cache/pictaria/roots}
work=${ROOTS_WORK:-/var/tmp/pictaria-roots}
max_age_minutes=$((7 * 24 * 60))

say() { printf '== %s\n' "$*"; }
die() { printf 'check-releases: %s\n' "$*" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || die "needs root, or sudo"
  exec sudo RELEASES="${RELEASES:-}" ROOTS_CACHE="$cache" ROOTS_WORK="$work" CI="${CI:-}" CORPUS="${CORPUS:-}" "$0" "$@"
fi

corpus=
if [ -n "${CORPUS:-}" ]; then
  corpus=$(cd "$CORPUS" 2>/dev/null && pwd) || die "CORPUS: no folder $CORPUS"
fi

# This machine's release: Debian's testing and unstable carry no VERSION_ID, and their
# VERSION_CODENAME names the next release, so they count as sid.
host=$(. /etc/os-release && if [ "${ID:-}" = debian ] && [ -z "${VERSION_ID:-}" ]; then echo sid; else echo "${VERSION_CODENAME:-}"; fi)

releases=()
if [ -n "${RELEASES:-}" ]; then
  for r in $RELEASES; do
    [[ " ${supported[*]} " == *" $r "* ]] || die "unknown release $r (supported: ${supported[*]})"
    releases+=("$r")
  done
else
  for r in "${supported[@]}"; do
    [ "$r" = "$host" ] || releases+=("$r")
  done
fi

# The archive: the first Debian entry of this machine's apt sources (one-line or deb822, as apt
# itself reads them) for this machine's release.
archive=$(apt-get indextargets --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)' 2>/dev/null |
  awk -v host="$host" '$1 == "deb" && ($2 == host || ($2 == "unstable" && host == "sid")) { print $3; exit }')
[ -n "$archive" ] || die "no Debian archive for $host in this machine's apt sources"

missing=()
command -v mmdebstrap >/dev/null || missing+=(mmdebstrap)
command -v unshare >/dev/null || missing+=(util-linux)
command -v git >/dev/null || missing+=(git)
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]} on this machine"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$cache" "$work"
exec 9>"$cache/lock"
flock -n 9 || { say "waiting for another check-releases to finish"; flock 9; }

# Whatever an earlier run left in the work folder: its logs, and the empty folders its roots
# were mounted on. The roots themselves lived in tmpfs mounts in namespaces that ended with
# them; any mount found here all the same (a run of an older script, say) is taken down first.
clear_leftovers() {
  local mount
  { grep -F " $work/" /proc/self/mountinfo || true; } | awk '{ print $5 }' | sort -r | while read -r mount; do
    umount -l "$mount" || true
  done
  rm -rf --one-file-system "${work:?}"/*
}

# Runs a command until it succeeds, at most four times, waiting 30, 60, then 120 seconds.
retry() {
  local delay=30 attempt
  for attempt in 1 2 3 4; do
    "$@" && return 0
    [ "$attempt" -eq 4 ] && break
    say "attempt $attempt failed; again in $delay s"
    sleep "$delay"
    delay=$((delay * 2))
  done
  return 1
}

# The pristine root of a release as a tarball: minbase with make and git, apt retrying
# interrupted downloads, and for sid an index whose Valid-Until has passed accepted (its archive
# may serve a dated snapshot). The packages it downloads are kept for the next build.
make_root() {
  local release=$1 tarball=$2 debs=$3
  local options=(--variant=minbase --include=make,git --aptopt='Acquire::Retries "5"')
  [ "$release" = sid ] && options+=(--aptopt='Acquire::Check-Valid-Until "false"')
  local new=${tarball%.tar}.new.tar   # mmdebstrap tells the format by the name's ending
  rm -f "$new"
  # mmdebstrap has apt run "cat >&N" through /bin/sh for a pipe of its own, and Debian's sh
  # (dash) takes no descriptor above 9: the log's and the lock's descriptors (3, 4 and 9 here)
  # are closed for it, so that the pipe's number stays below 10. The lock stays held here.
  mmdebstrap "${options[@]}" --skip=essential/unlink \
    --setup-hook='mkdir -p "$1"/var/cache/apt/archives' \
    --setup-hook="sync-in $debs /var/cache/apt/archives/" \
    --customize-hook="sync-out /var/cache/apt/archives $debs" \
    "$release" "$new" "$archive" 3>&- 4>&- 9>&- &&
    mv "$new" "$tarball"
}

# What runs inside the namespace, as its first process: a fresh copy of the pristine root in a
# tmpfs, which goes away with the namespace, with its file systems; then the steps in the root,
# each timed. Arguments: ROOT TARBALL DEBS SOURCE_DIR CORPUS (empty for none).
inside='
set -euo pipefail
root=$1 tarball=$2 debs=$3 source_dir=$4 corpus=$5
start=$SECONDS
mount -t tmpfs -o mode=755 tmpfs "$root"
tar -xf "$tarball" -C "$root"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# A root thrown away after the run: dpkg need not sync every file, and the manual page index
# need not be rebuilt after each install (the pages themselves are still installed).
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
echo "man-db man-db/auto-update boolean false" | chroot "$root" debconf-set-selections
git clone --quiet "$source_dir" "$root/src/pictaria"
echo "@@ root-copied $((SECONDS - start)) s"
echo "== at $(git -C "$root/src/pictaria" log -1 --format="%h %s")"

mount -t proc proc "$root/proc"
mount -t sysfs -o ro sysfs "$root/sys"
mount -t tmpfs -o mode=755 tmpfs "$root/dev"
for node in null zero full random urandom tty; do
  touch "$root/dev/$node"
  mount --bind "/dev/$node" "$root/dev/$node"
done
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mount --bind "$debs" "$root/var/cache/apt/archives"

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /src/pictaria && $1"
}
step() {   # step NAME COMMAND: runs it in the root and prints how long it took
  local start=$SECONDS status=0
  in_root "$2" || status=$?
  echo "@@ $1 $((SECONDS - start)) s, status $status"
  return "$status"
}
retry_setup() {   # an archive that cannot be reached is tried again, 30, 60 then 120 s later
  local delay=30 attempt
  for attempt in 1 2 3 4; do
    step set-up scripts/setup.sh && return 0
    [ "$attempt" -eq 4 ] && return 1
    echo "== the set-up failed; again in $delay s"
    sleep "$delay"
    delay=$((delay * 2))
  done
}
retry_setup
echo "== tools in the root: $(chroot "$root" dpkg-query -W -f "\${Package} \${Version}, " \
  qt6-base-dev g++ clang libjpeg62-turbo-dev cmake lintian)"
step build "make configure EXTRAS= && cmake --build build"
# Why the sampled JPEG reader fails its configure check is written only to a log in the root.
in_root "! grep -q ^_PICTARIA_SAMPLED_JPEG_PASSED:INTERNAL=OFF build/CMakeCache.txt ||
  { echo == the end of build/SampledJpegCheck.log:; tail -n 30 build/SampledJpegCheck.log; }" || true
step tests "make check EXTRAS="
if [ -n "$corpus" ]; then
  mkdir -p "$root/mnt/corpus"
  mount --bind -o ro "$corpus" "$root/mnt/corpus"
  step corpus "build/bench/CorpusBench /mnt/corpus 0"
fi
'

# Tests one release. (Called as a condition, where `set -e` does not hold, so each step says
# when it fails.)
check_release() {
  local release=$1
  local tarball=$cache/$release.tar debs=$cache/debs/$release root=$work/$release start=$SECONDS
  mkdir -p "$debs" "$root"
  if [ ! -s "$tarball" ] || [ -n "$(find "$tarball" -mmin +"$max_age_minutes")" ]; then
    say "$release: making the pristine root from $archive"
    retry make_root "$release" "$tarball" "$debs" || { echo "FAIL: cannot make the root of $release"; return 1; }
    echo "@@ root-made $((SECONDS - start)) s"
  fi
  say "$release: the suite in a fresh root"
  # unshare passes a TERM by; the trap below ends it, and with it the namespace, by KILL.
  unshare --mount --pid --fork --kill-child --propagation private \
    bash -c "$inside" - "$root" "$tarball" "$debs" "$source_dir" "$corpus" &
  namespace=$!
  local status=0
  wait "$namespace" || status=$?
  namespace=
  return "$status"
}
namespace=
trap '[ -z "$namespace" ] || kill -KILL "$namespace" 2>/dev/null; exit 143' TERM INT HUP

# Whether the run whose output is in LOG passed: CTest ran tests, all passed, none was skipped.
suite_passed() {   # suite_passed LOG
  if grep -Eq 'Not Run|\*\*\*Skipped|did not run' "$1"; then
    echo "FAIL: a test that did not run has not passed:"
    grep -E 'Not Run|\*\*\*Skipped' "$1"
    return 1
  fi
  grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$1" || { echo "FAIL: no test ran"; return 1; }
}

[ -z "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ] ||
  say "note: uncommitted changes are not part of this run; the roots get HEAD"
say "releases: ${releases[*]} (this machine runs $host), from $archive"
[ -z "$corpus" ] || say "and the corpus check of $corpus after the suite"
passed=0
failed=0
results=()
clear_leftovers
for release in "${releases[@]}"; do
  start=$SECONDS
  log=$work/$release.log
  # The output to the terminal and the log, with check_release in this shell for the trap.
  exec 3>&1 4>&2 > >(tee "$log") 2>&1
  tee_pid=$!
  status=0
  check_release "$release" || status=$?
  exec >&3 2>&4 3>&- 4>&-
  wait "$tee_pid"
  if [ "$status" -eq 0 ] && suite_passed "$log"; then
    passed=$((passed + 1))
    results+=("$release: passed in $((SECONDS - start)) s")
  else
    failed=$((failed + 1))
    results+=("$release: FAILED after $((SECONDS - start)) s (log: $log)")
  fi
done

say "summary"
for release in "${releases[@]}"; do
  { grep '^@@ ' "$work/$release.log" || true; } | sed "s/^@@ /$release: /"
  { grep -m 1 '^JPEG reader: ' "$work/$release.log" || true; } | sed "s/^/$release: /"
  { grep -m 1 '^Corpus check: ' "$work/$release.log" || true; } | sed "s/^/$release: /"
done
printf '%s\n' "${results[@]}"
echo "releases: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
