#!/usr/bin/env bash
# Checks the direction of #include between the layers of the source tree: a file may
# include headers of its own layer and of the layers its row below names, nothing else. A new
# upward or sideways include fails with the file and line. tests/, bench/, fuzz/ and
# examples/ may include anything and are not checked.
#
# A layer is a folder (with its subfolders, except those that are layers of their own) or a
# single header; a path belongs to the longest layer that contains it. "..." includes are
# resolved against the including file's folder, then against src/, <...> includes against
# src/ only; those that resolve to no file of the tree (system and generated headers) are not
# checked.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The layers, bottom to top, and what each may include besides itself. Written out in full
# (not inherited from the rows below), so that each row says all a layer may reach. A header
# singled out of its folder (common/install_state.h, the installation's shared state) is a
# layer of its own so that the layers that must not reach it cannot; it and its folder may
# include each other.
layers=$(
  cat <<'EOF'
src/platform                 -
src/common                   src/common/install_state.h
src/common/install_state.h   src/common
src/platform/cp              src/platform src/common
src/platform/wps             src/platform src/platform/cp
src/platform/pm              src/platform
src/platform/pm/image        -
src/platform/pm/core         src/platform src/platform/pm src/platform/pm/image
src/platform/pm/gpi          src/platform src/platform/pm src/platform/pm/image src/platform/pm/core
src/platform/pm/controls     src/platform src/platform/pm src/platform/pm/image src/platform/pm/core src/platform/pm/gpi
src/platform/pm/dialogs      src/platform src/platform/pm src/platform/pm/image src/platform/pm/core src/platform/pm/gpi
src/platform/pm/display      src/platform src/platform/pm src/platform/pm/image src/platform/pm/core src/platform/pm/gpi
src/platform/pm/agent        src/platform src/platform/pm src/platform/pm/image src/platform/pm/core src/platform/pm/gpi src/platform/pm/controls src/platform/pm/dialogs
src/payload                  src/platform src/common src/platform/cp
src/archive                  src/platform src/common src/platform/cp src/payload
src/resources                src/platform src/platform/pm src/platform/pm/image src/platform/pm/core src/platform/pm/dialogs
src/install                  src/platform src/common src/common/install_state.h src/platform/cp src/platform/wps src/platform/pm src/payload src/archive src/resources
src/uninstall                src/platform src/common src/common/install_state.h src/platform/cp src/platform/wps src/platform/pm src/payload src/archive src/resources src/install
src/toolkit                  src/platform src/common src/platform/cp src/platform/pm src/platform/pm/image src/resources
src/dialogs                  src/platform src/common src/common/install_state.h src/platform/cp src/platform/wps src/platform/pm src/payload src/archive src/resources src/install
src/script                   src/platform src/common src/common/install_state.h src/platform/cp src/platform/wps src/platform/pm src/payload src/archive src/resources src/install src/uninstall src/toolkit src/dialogs
src/startup                  src/platform src/common src/common/install_state.h src/platform/cp src/platform/wps src/platform/pm src/platform/pm/gpi src/platform/pm/display src/platform/pm/agent src/payload src/archive src/resources src/install src/uninstall src/toolkit src/dialogs src/script
tools/build                  src/platform src/common src/platform/cp src/payload src/archive src/script
EOF
)

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard -- src tools/build)
else
  files=$(find src tools/build -type f)
fi
sources=$(grep -E '\.(c|cc|cpp|h|hpp)$' <<<"$files" || true)
[ -n "$sources" ] || exit 0

# grep prints FILE:LINE:TEXT for every include; awk judges each against the table.
# shellcheck disable=SC2086
{ grep -snH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' $sources || true; } |
  awk -v layers="$layers" -v files="$files" '
    function normalise(path,    n, parts, out, k, i) {
      n = split(path, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        out[++k] = parts[i]
      }
      path = ""
      for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
      return path
    }
    function layer_of(path,    p) {
      p = path
      while (p != "") {
        if (p in allowed) return p
        if (p !~ /\//) return ""
        sub(/\/[^\/]*$/, "", p)
      }
      return ""
    }
    function reaches(from, to,    i, n, next_layers) {
      if (from == to) return 1
      if (seen[from]++) return 0
      n = split(allowed[from], next_layers, " ")
      for (i = 1; i <= n; i++) if (reaches(next_layers[i], to)) return 1
      return 0
    }
    BEGIN {
      n = split(layers, rows, "\n")
      for (i = 1; i <= n; i++) {
        m = split(rows[i], f, " ")
        if (m == 0) continue
        allowed[f[1]] = ""
        for (j = 2; j <= m; j++) {
          if (f[j] == "-") continue
          may[f[1], f[j]] = 1
          # The direction check leaves out a header and its own folder (see the table).
          if (index(f[1], f[j] "/") != 1 && index(f[j], f[1] "/") != 1) allowed[f[1]] = allowed[f[1]] " " f[j]
        }
      }
      for (key in may) {
        split(key, pair, SUBSEP)
        if (!(pair[2] in allowed)) { print "check-layers: the table names an unknown layer " pair[2] > "/dev/stderr"; bad = 1 }
        if (index(pair[1], pair[2] "/") == 1 || index(pair[2], pair[1] "/") == 1) continue
        delete seen
        if (reaches(pair[2], pair[1])) { print "check-layers: the table has a cycle through " pair[1] " and " pair[2] > "/dev/stderr"; bad = 1 }
      }
      n = split(files, list, "\n")
      for (i = 1; i <= n; i++) exists[list[i]] = 1
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      inc = rest; sub(/^[^#]*#[[:space:]]*include[[:space:]]*/, "", inc)
      angle = substr(inc, 1, 1) == "<"
      inc = substr(inc, 2); sub(/[">].*/, "", inc)
      from = layer_of(file)
      if (from == "") next
      dir = file; sub(/\/[^\/]*$/, "", dir)
      target = angle ? "" : normalise(dir "/" inc)
      if (!(target in exists)) {
        target = normalise("src/" inc)
        if (!(target in exists)) next
      }
      to = layer_of(target)
      if (to == from || (from, to) in may) next
      where = to == "" ? "outside the layers" : "layer " to
      printf "%s:%s: includes %s (%s), which layer %s may not include\n", file, line, (angle ? "<" inc ">" : "\"" inc "\""), where, from
      bad = 1
    }
    END { exit bad }
  ' || {
  echo "check-layers: includes against the direction of the layers (table in scripts/check-layers.sh)" >&2
  exit 1
}
