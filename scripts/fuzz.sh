#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang-14, libFuzzer, ASan, UBSan) in build-fuzz and runs each for
# the given seconds (default 60). The seeds are the setup files of tests/data, the same files in each
# of the four encodings, and what fuzz/corpus/<target>/ keeps (hand-made seeds and every past
# finding). What a run learns stays in build-fuzz/corpus/, so later runs go on from it. A finding
# makes the script fail; its input is in build-fuzz/findings/<target>/. KFM_FUZZ_JOBS targets run at
# a time (default 1: each fuzzer takes one core). KFM_FUZZ_BUILD names a build tree configured with
# -DKFM_FUZZ=ON whose targets are built already (the test build is one): then nothing is built, and
# the targets, their corpora and findings are that tree's.
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] ||
  targets=(fuzz_setup_reader fuzz_link_encoders fuzz_slot_marks fuzz_cloud_index fuzz_cloud_listing
    fuzz_update_description fuzz_update_package fuzz_mail_composer fuzz_stick_parameter_file)

build=${KFM_FUZZ_BUILD:-}
if [ -z "$build" ]; then
  build=build-fuzz
  scripts/install-deps.sh fuzz
  CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja} CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKFM_FUZZ=ON -DKFM_PCH=ON -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target kfm_fuzzers
fi

# Seeds of the setup file targets: each fixture as it is, and each mark-less (Windows-1252) one once
# more behind each byte-order mark, converted.
setup_seeds=$build/seeds/setup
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
  local target=$1 corpus=$build/corpus/$1 findings=$build/findings/$1 log=$build/logs/$1.log
  local seeds=() options=()
  mkdir -p "$corpus" "$findings" "$build/logs"
  [ -d "fuzz/corpus/$target" ] && seeds+=("fuzz/corpus/$target")
  case $target in
  fuzz_setup_reader | fuzz_link_encoders)
    seeds+=("$setup_seeds")
    options+=(-dict=fuzz/setup_file.dict)
    ;;
  fuzz_slot_marks) options+=(-dict=fuzz/slot_marks.dict) ;;
  fuzz_update_description) options+=(-dict=fuzz/update_description.dict) ;;
  fuzz_cloud_listing) options+=(-dict=fuzz/cloud_listing.dict) ;;
  fuzz_update_package) options+=(-dict=fuzz/update_package.dict) ;;
  esac
  # libFuzzer's time-out counts wall time: a fuzzer at low priority on a busy machine needs room.
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout="${KFM_FUZZ_TIMEOUT:-10}" -print_final_stats=1 "${options[@]}" \
    -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo ok >"$build/logs/$target.status"
  else
    echo failed >"$build/logs/$target.status"
  fi
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "${KFM_FUZZ_JOBS:-1}" ]; do wait -n || true; done
  echo "== $target: ${seconds} s"
  rm -f "$build/logs/$target.status"
  fuzz "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  echo "== $target"
  if [ "$(cat "$build/logs/$target.status")" != ok ]; then
    failed+=("$target")
    tail -n 40 "$build/logs/$target.log"
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)|^Done' "$build/logs/$target.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs under $build/findings/)" >&2
  exit 1
fi
