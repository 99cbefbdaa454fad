# Sourced by the bench scripts. With BUSY=1, busy_start starts a writer beside the measured work: dd
# rewriting 64 MiB in FOLDER on the same disk without end, each round flushed, as a copy or a build
# beside the program would. busy_stop ends it; the scripts call it from their EXIT trap.
busy_pid=
busy_start() {
  [ "${BUSY:-0}" = 1 ] || return 0
  local file=$1/busy.dd
  (
    trap 'exit 0' TERM
    while :; do
      dd if=/dev/zero of="$file" bs=1M count=64 conv=notrunc,fdatasync status=none || exit 1
    done
  ) &
  busy_pid=$!
  sleep 0.5 # the first round under way
}
busy_stop() {
  [ -n "$busy_pid" ] || return 0
  kill "$busy_pid" 2>/dev/null || true
  wait "$busy_pid" 2>/dev/null || true
  busy_pid=
}
busy_note() { [ "${BUSY:-0}" = 1 ] && echo "disk busy: dd rewriting 64 MiB beside both sides" || echo "disk quiet"; }
