# Sourced by the stops check and benchmarks/krv_run_stops: a signal sent at
# a set moment after a mark of krv-run's progress, and word of whether it
# went out then. A loaded machine holds the sender back as well as krv-run;
# a signal that went out late says nothing of the moment it was meant for.
# Builtins only from the mark to the signal: a fork there costs milliseconds.

# A pipe that never has data: read -t on it waits without a fork.
exec {on_time_tick}<> <(:)

# True when process $1 has at least $2 children, one of them still a copy of
# it (forked, not yet the program it runs): krv-run as it starts its watchers
# (one or more children) or vvp (three).
forking() {
  local kids=() kid comm own
  read -r own <"/proc/$1/comm" || return 1
  read -r -a kids <"/proc/$1/task/$1/children" # a line with no newline: read says 1
  [ ${#kids[@]} -ge "$2" ] || return 1
  for kid in "${kids[@]}"; do
    read -r comm <"/proc/$kid/comm" && [ "$comm" = "$own" ] && return 0
  done
  return 1
} 2>/dev/null

# send_on_time <pid> <signal> <mark> <dir> <delay in µs> <slack in µs>: the
# signal to pid the delay after the mark:
#   sim     sim.vvp in dir holds the compiled design;
#   folder  pid entered dir (krv-run does once its compile is done);
#   fork    sim.vvp is written and pid has a child not yet exec'd (krv-run
#           starts a watcher);
#   vvp     the same with three children (krv-run starts vvp).
# Status 0 when it went out within the slack after that moment, counted from
# the last look that did not see the mark; 1 when late; 2 when no mark came
# (pid ended, or 60 s went by).
send_on_time() {
  local pid=$1 sig=$2 mark=$3 dir=$4 delay=$5 slack=$6 pause missed=0 now
  local until=$((SECONDS + 60))
  printf -v pause '%d.%06d' $((delay / 1000000)) $((delay % 1000000))
  while :; do
    case $mark in
      sim) [ -s "$dir/sim.vvp" ] && break ;;
      folder) [ "/proc/$pid/cwd" -ef "$dir" ] && break ;;
      fork) [ -s "$dir/sim.vvp" ] && forking "$pid" 1 && break ;;
      vvp) [ -s "$dir/sim.vvp" ] && forking "$pid" 3 && break ;;
    esac
    # The mark came after this look.
    missed=${EPOCHREALTIME//[.,]/}
    kill -0 "$pid" 2>/dev/null && ((SECONDS < until)) || return 2
    read -r -t 0.0002 -u "$on_time_tick"
  done
  ((delay == 0)) || read -r -t "$pause" -u "$on_time_tick"
  kill -s "$sig" "$pid" 2>/dev/null
  now=${EPOCHREALTIME//[.,]/}
  ((now - missed <= delay + slack))
}
