#!/usr/bin/env bash
# Runs of the seed bench one after another on one coverage directory, on
# Icarus, when the coverage files are not what a run expects:
#   - the newest pool cut short, or overwritten with garbage: the next run
#     fails and names it, goes on from the pool before it, and the runs after
#     it pass and keep every count but those of the damaged pool's own run;
#   - the coverage folder read-only (a read-only bind mount when this user may
#     mount, else no write permission when not root): the run goes to its
#     end, fails, and says so in one line with the system's reason;
#   - the coverage folder that cannot be made (a regular file as its parent or
#     in its place; when not root, a parent without write permission): the
#     same one line with the system's reason, and the run goes to its end and
#     fails, where each file of the database used to add an error of its own
#     and the cover's refused record stopped the run at time 0.
#   cover_damage_check.sh <krv-run> <bench module> <hdl dir> <work dir> [preload lib]
set -uo pipefail
run=$(realpath -m "$1") bench=$(realpath -m "$2") hdl=$(realpath -m "$3") work=$(realpath -m "$4") preload=${5:-}
[ -n "$preload" ] && export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
design="$hdl/counter.v $hdl/counter_tb.v $hdl/krv.v"
db=$work/run/cover/krv_Cover_Work
shown=../cover/krv_Cover_Work  # as the runs name it, from their own directories

fail() {
  echo "FAIL: $*"
  for f in "$work"/run/*/console.txt; do echo "--- $f"; cat "$f"; done
  ls -l "$db"
  exit 1
}

# One run of seed $2 in run/$1; its exit status. Extra arguments go to vvp.
seed_run() {
  local dir=$work/run/$1 seed=$2
  shift 2
  mkdir -p "$dir"
  printf 'seed_Type = user_Seed\nseed_Value = %s\n' "$seed" >"$dir/Quorbel_Conf.txt"
  local args=(--bench "$bench" --workdir "$dir")
  [ -n "$preload" ] && args+=(--preload "$preload")
  "$run" "${args[@]}" -- $design ${1:+-- "$@"} >"$dir/console.txt" 2>&1
}
newest() { grep -v '^[[:space:]]*$' "$db/snapshot" | tail -n 1; }
# The console's lines that tell of a problem, krv-run's verdict left out.
problems() { grep -v '^krv-run: ' "$work/run/$1/console.txt" | grep -i 'error\|warning'; }

# One run where the coverage folder cannot be made, for the reason $2.
unmade_run() {
  local name=$1 reason=$2 status
  seed_run "$name" 6
  status=$?
  [ $status -eq 1 ] || fail "$name: the run exited with $status, not 1"
  [ "$(problems "$name")" == "KRV: Error ***: can't write in the coverage folder $shown: $reason; the coverage of this run is not saved" ] ||
    fail "$name: the run did not say so in one line"
  grep -qx 'Stop simulation at simulation time 1000' "$work/run/$name/console.txt" ||
    fail "$name: the run did not run to its end"
  [ ! -d "$db" ] || fail "$name: the folder was made"
}
rm -rf "$work" && mkdir -p "$work/run"
echo 'not a folder' >"$work/run/cover"
unmade_run parent_file "Not a directory"
rm "$work/run/cover" && mkdir "$work/run/cover" && echo 'not a folder' >"$db"
unmade_run folder_file "Not a directory"
if [ "$(id -u)" -ne 0 ]; then
  rm -rf "$work/run/cover" && mkdir "$work/run/cover" && chmod a-w "$work/run/cover"
  unmade_run parent_read_only "Permission denied"
  chmod u+w "$work/run/cover"
fi

for damage in cut garbage; do
  rm -rf "$work" && mkdir -p "$work"
  seed_run one 1 || fail "$damage: the first run exited with $?"
  seed_run two 2 || fail "$damage: the second run exited with $?"
  pool=$(newest)
  size=$(stat -c %s "$db/$pool")
  if [ $damage == cut ]; then
    truncate -s 40 "$db/$pool"
  else
    head -c "$size" /dev/zero | tr '\0' '\245' >"$db/$pool"
  fi
  bytes=$(md5sum <"$db/$pool")

  seed_run three 3
  status=$?
  [ $status -eq 1 ] || fail "$damage: the run after the damage exited with $status, not 1"
  grep -q "Error \*\*\*: the coverage snapshot $shown/$pool is damaged (.*); it is passed over: this run goes on from the snapshot $(head -n 1 "$db/snapshot")" \
    "$work/run/three/console.txt" || fail "$damage: the damaged pool was not named"
  [ "$(problems three | wc -l)" -eq 1 ] || fail "$damage: more than the one error"
  grep -qx 'Stop simulation at simulation time 1000' "$work/run/three/console.txt" ||
    fail "$damage: the run after the damage did not run to its end"
  [ "$(md5sum <"$db/$pool")" == "$bytes" ] || fail "$damage: the damaged pool was changed"

  seed_run four 4 || fail "$damage: the run after that exited with $?"
  [ -z "$(problems four)" ] || fail "$damage: the run after that reported a problem"

  # Seed s counts the values 1 to s once each: here the seeds 1, 3 and 4.
  seed_run report 9 +cover_report || fail "$damage: the report run exited with $?"
  expected=$(
    for v in $(seq 0 15); do
      n=0
      for s in 1 3 4; do [ "$v" -ge 1 ] && [ "$v" -le $s ] && n=$((n + 1)); done
      echo "KRV: count $v: $n"
    done
    echo "KRV: count covered 4, hits 8"
  )
  actual=$(grep '^KRV: count ' "$work/run/report/console.txt")
  [ "$actual" == "$expected" ] || fail "$damage: the database holds other counts:
$(diff <(echo "$expected") <(echo "$actual"))"
done

# The folder read-only, after the runs above.
listed=$(cat "$db/snapshot")
if mount --bind "$db" "$db" 2>/dev/null && mount -o remount,bind,ro "$db" 2>/dev/null; then
  reason="Read-only file system"
  undo() { umount "$db"; }
elif [ "$(id -u)" -ne 0 ]; then
  [ "$(mount | grep -c " $db ")" -eq 0 ] || umount "$db"
  chmod a-w "$db"
  reason="Permission denied"
  undo() { chmod u+w "$db"; }
else
  mount | grep -q " $db " && umount "$db"
  echo "cover damage check: ok (no read-only folder here: root may not mount)"
  exit 0
fi
seed_run readonly 5
status=$?
undo
[ $status -eq 1 ] || fail "the run in a read-only folder exited with $status, not 1"
[ "$(problems readonly)" == "KRV: Error ***: can't write in the coverage folder $shown: $reason; the coverage of this run is not saved" ] ||
  fail "the run in a read-only folder did not say so in one line"
grep -qx 'Stop simulation at simulation time 1000' "$work/run/readonly/console.txt" ||
  fail "the run in a read-only folder did not run to its end"
[ "$(cat "$db/snapshot")" == "$listed" ] || fail "the run in a read-only folder was listed"
echo "cover damage check: ok"
