# Sourced by the end-to-end checks that signal vvp and wait for it; each
# defines fail() itself.

# ended_within <pid> <seconds>: waits for the process to end; sets status.
ended_within() {
  for ((i = 0; i < $2 * 10; i++)); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then
    kill -KILL "$1"; wait "$1"
    fail "still running $2 s after the signal"
  fi
  wait "$1"; status=$?
}
# The vvp processes that run in a directory (builtins only: a fork per process is slow).
vvp_in() {
  local p comm
  for p in /proc/[0-9]*; do
    [ "$p/cwd" -ef "$1" ] 2>/dev/null && read -r comm <"$p/comm" 2>/dev/null && [ "$comm" = vvp ] && echo "${p#/proc/}"
  done
}
