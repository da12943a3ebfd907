# Shared by scripts/run and scripts/test: configure and build one tree.
# The compiler cache lives outside the source tree and is shared by every clone.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/lumvex-ccache}"
# The test, ThreadSanitizer and release trees together outgrow ccache's default of 5 GB.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

build_tree() {  # build_tree <dir> <cmake args...>
  local dir="$1"; shift
  cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$root/$dir" -j "$(nproc)"
}

minutes() {  # minutes <seconds>: "m:ss"
  printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

# The whole list is read to its end: a reader that stopped early (head) would end the sort with
# SIGPIPE, which pipefail turns into the end of the run.
slowest_entries() {  # slowest_entries <ctest log> <count>: the entries that took longest, longest first
  echo "The $2 slowest test entries (seconds):"
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) [ .*]+[^0-9]*([0-9]+\.[0-9]+) sec$/\2 \1/p' "$1" |
    sort -rn | awk -v count="$2" 'NR <= count { printf "  %8.2f  %s\n", $1, $2 }'
}

failed_entries() {  # failed_entries <ctest log>: the names of the entries that did not pass
  comm -23 <(attempt_entries "$1" '\*\*\*') <(attempt_entries "$1" 'Passed')
}

retried_entries() {  # retried_entries <ctest log>: the entries that failed once, then passed
  comm -12 <(attempt_entries "$1" '\*\*\*') <(attempt_entries "$1" 'Passed')
}

attempt_entries() {  # attempt_entries <ctest log> <result pattern>: entries with such an attempt
  sed -nE "s/^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: ([^ ]+) [ .]*$2.*\$/\2/p" "$1" | LC_ALL=C sort -u
}

folder_names() {  # folder_names <dir>: the names directly inside dir, one a line, sorted
  [[ -d "$1" ]] && find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort || true
}

# left_behind <before> <dir> <label>: the names that appeared in dir since the listing <before>
# was taken, less the X server's own sockets and locks (a private X server for the on-screen
# cases may put them in the shared temporary folder); prints them and fails when there are any.
left_behind() {
  local added
  added=$(LC_ALL=C comm -13 "$1" <(folder_names "$2") | grep -vE '^\.(X[0-9]+-lock|X11-unix|ICE-unix|XIM-unix|font-unix)$' || true)
  [[ -z "$added" ]] && return 0
  echo "The tests left these in $3 ($2):"
  printf '  %s\n' $added
  return 1
}
