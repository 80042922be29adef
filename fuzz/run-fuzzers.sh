#!/usr/bin/env bash
# Runs libFuzzer targets side by side, each on its own corpus fuzz/corpus-<Target>/ (git ignores
# them), seeded from fuzz/seeds/<Target>/ and, for the document loader, the shipped documents;
# the font target also from the system's DejaVu Sans, whole and cut short.
# Usage: fuzz/run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]   (default: every built target)
# Logs go to BUILD_DIR/fuzz/<Target>.log, findings to BUILD_DIR/fuzz/findings-<Target>/.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/*Fuzz; do [ -x "$exe" ] && targets+=("$(basename "$exe")"); done
fi

seed() {
  local target=$1 corpus=$2
  mkdir -p "$corpus"
  if [ -d "$here/seeds/$target" ]; then cp -n "$here/seeds/$target"/* "$corpus"/; fi
  if [ "$target" = DocumentLoaderFuzz ]; then
    local resources="$here/../resources" file
    while IFS= read -r -d '' file; do
      cp -n "$file" "$corpus/$(echo "${file#"$resources"/}" | tr / -)"
    done < <(find "$resources/Scenes" "$resources/Prefab" "$resources/Animators" -name '*.json' -print0)
  fi
  if [ "$target" = FontFuzz ]; then
    local font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    [ -f "$corpus/DejaVuSans.ttf" ] || cp "$font" "$corpus/DejaVuSans.ttf"
    [ -f "$corpus/DejaVuSans-cut.ttf" ] || head -c 400000 "$font" > "$corpus/DejaVuSans-cut.ttf"
  fi
}

# A sanitizer report of undefined behaviour ends the run like a crash, and leaves its input.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

pids=()
for target in "${targets[@]}"; do
  corpus="$here/corpus-$target"
  findings="$build/fuzz/findings-$target"
  seed "$target" "$corpus"
  mkdir -p "$findings"
  args=(-max_total_time="$seconds" -rss_limit_mb=4096 -timeout=10 -print_final_stats=1
        -artifact_prefix="$findings/")
  if [ -f "$here/$target.dict" ]; then args+=(-dict="$here/$target.dict"); fi
  # A whole font is far beyond the default input length; let mutations keep it whole.
  if [ "$target" = FontFuzz ]; then args+=(-max_len=1000000); fi
  "$build/fuzz/$target" "${args[@]}" "$corpus" > "$build/fuzz/$target.log" 2>&1 &
  pids+=($!)
  echo "$target: pid $!, log $build/fuzz/$target.log"
done

status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${targets[$i]}: clean"
  else
    echo "${targets[$i]}: FOUND SOMETHING, see $build/fuzz/${targets[$i]}.log"
    status=1
  fi
done
exit $status
