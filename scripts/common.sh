# Shared by scripts/run and scripts/test: configure and build one tree.
# The compiler cache lives outside the source tree and is shared by every clone.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/lumvex-ccache}"

build_tree() {  # build_tree <dir> <cmake args...>
  local dir="$1"; shift
  cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$root/$dir" -j "$(nproc)"
}

minutes() {  # minutes <seconds>: "m:ss"
  printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}
