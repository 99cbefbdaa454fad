#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang-14, libFuzzer, ASan, UBSan) in build-fuzz and runs each for
# the given seconds (default 60). The seeds are the setup files of tests/data, the same files in each
# of the four encodings, and what fuzz/corpus/<target>/ keeps (hand-made seeds and every past
# finding). What a run learns stays in build-fuzz/corpus/, so later runs go on from it. A finding
# makes the script fail; its input is in build-fuzz/findings/<target>/. KFM_FUZZ_JOBS targets run at
# a time (default 1: each fuzzer takes one core).
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_setup_reader fuzz_link_encoders fuzz_slot_marks)

scripts/install-deps.sh fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKFM_FUZZ=ON -DKFM_PCH=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target kfm_fuzzers

# Seeds of the setup file targets: each fixture as it is, and each mark-less (Windows-1252) one once
# more behind each byte-order mark, converted.
setup_seeds=build-fuzz/seeds/setup
rm -rf "$setup_seeds" && mkdir -p "$setup_seeds"
for file in tests/data/*.kvpf; do
  name=$(basename "$file" .kvpf)
  cp "$file" "$setup_seeds/$name.kvpf"
  case "$(head -c 2 "$file" | od -An -tx1 | tr -d ' ')" in efbb | fffe | feff) continue ;; esac
  { printf '\357\273\277'; iconv -f WINDOWS-1252 -t UTF-8 "$file"; } >"$setup_seeds/$name.utf8.kvpf"
  { printf '\377\376'; iconv -f WINDOWS-1252 -t UTF-16LE "$file"; } >"$setup_seeds/$name.utf16le.kvpf"
  { printf '\376\377'; iconv -f WINDOWS-1252 -t UTF-16BE "$file"; } >"$setup_seeds/$name.utf16be.kvpf"
done

# Runs one target; its log ends with libFuzzer's totals, its status file says whether it found anything.
fuzz() {
  local target=$1 corpus=build-fuzz/corpus/$1 findings=build-fuzz/findings/$1 log=build-fuzz/logs/$1.log
  local seeds=() dict=fuzz/slot_marks.dict
  mkdir -p "$corpus" "$findings" build-fuzz/logs
  [ -d "fuzz/corpus/$target" ] && seeds+=("fuzz/corpus/$target")
  if [ "$target" != fuzz_slot_marks ]; then
    seeds+=("$setup_seeds")
    dict=fuzz/setup_file.dict
  fi
  if build-fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -dict="$dict" \
    -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo ok >"build-fuzz/logs/$target.status"
  else
    echo failed >"build-fuzz/logs/$target.status"
  fi
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "${KFM_FUZZ_JOBS:-1}" ]; do wait -n || true; done
  echo "== $target: ${seconds} s"
  rm -f "build-fuzz/logs/$target.status"
  fuzz "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  echo "== $target"
  if [ "$(cat "build-fuzz/logs/$target.status")" != ok ]; then
    failed+=("$target")
    tail -n 40 "build-fuzz/logs/$target.log"
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)|^Done' "build-fuzz/logs/$target.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs under build-fuzz/findings/)" >&2
  exit 1
fi
