#!/usr/bin/env bash
# Runs a shell command in the browser build's root (scripts/web-deps.sh makes it), as root, in a
# mount and PID namespace of its own, so that its mounts and every process it starts end with it:
#   web-root.sh ROOT CACHE SOURCE_DIR COMMAND [OUTPUT_DIR]
# In the root, CACHE is /cache, SOURCE_DIR is /src (read-only) and OUTPUT_DIR, when given, /out.
# EMSDK names a small folder that stands in for an emsdk, which Qt's build for WebAssembly looks
# for and Debian's emscripten is not: the compiler's folder where emsdk keeps it, and the settings
# file that names it.
set -euo pipefail
root=$1 cache=$2 source_dir=$3 command=$4 out=${5:-}

inside='
set -euo pipefail
root=$1 cache=$2 source_dir=$3 out=$4
mount -t proc proc "$root/proc"
mount -t tmpfs -o mode=755 tmpfs "$root/dev"
for node in null zero full random urandom tty; do
  touch "$root/dev/$node"
  mount --bind "/dev/$node" "$root/dev/$node"
done
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mkdir "$root/dev/shm"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mount --bind "$cache" "$root/cache"
mount --bind -o ro "$source_dir" "$root/src"
if [ -n "$out" ]; then
  mkdir -p "$root/out"
  mount --bind "$out" "$root/out"
fi
emsdk=/opt/emsdk
mkdir -p "$root$emsdk/upstream"
ln -sfn /usr/share/emscripten "$root$emsdk/upstream/emscripten"
# Qt reads the folder of the compiler from this line, below the emsdk; the compiler reads its
# own settings beside itself.
printf "EMSCRIPTEN_ROOT = emsdk_path + \047/upstream/emscripten\047\n" >"$root$emsdk/.emscripten"
exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb EMSDK=$emsdk \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash -c "$5"
'
exec unshare --mount --pid --fork --kill-child --propagation private \
  bash -c "$inside" - "$root" "$cache" "$source_dir" "$out" "$command"
