# Helpers the whole-process benchmarks in scripts/bench.d share; sourced, not
# run. Not named *.sh so that scripts/bench.sh does not run it as one.

# Microseconds of one run of a command, its output thrown away.
wall_us() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1
  end=${EPOCHREALTIME/./}
  echo $((end - start))
}

# The median of numbers on stdin, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Starts a loopback server program (its arguments follow) that prints its
# port on its first line, and waits for that line. Sets server_pid and
# server_port; the caller kills server_pid. out_dir must exist.
start_port_server() {
  "$@" >"$out_dir/server" &
  server_pid=$!
  for _ in $(seq 50); do [ -s "$out_dir/server" ] && break; sleep 0.1; done
  server_port=$(head -n 1 "$out_dir/server")
  [ -n "$server_port" ] || { echo "bench: $1 printed no port" >&2; exit 1; }
}

# Times two commands in turn, runs times each after one unmeasured run of
# each, and prints "RATIO name ours/ref" with their medians. The commands are
# given as the names of two arrays (not of this function's own locals).
ratio_of_medians() {
  local name=$1 runs=$2
  local -n _ratio_ours_cmd=$3 _ratio_ref_cmd=$4
  local o r _ratio_ours_us=() _ratio_ref_us=()
  wall_us "${_ratio_ours_cmd[@]}" >/dev/null
  wall_us "${_ratio_ref_cmd[@]}" >/dev/null
  for _ in $(seq "$runs"); do
    _ratio_ours_us+=("$(wall_us "${_ratio_ours_cmd[@]}")")
    _ratio_ref_us+=("$(wall_us "${_ratio_ref_cmd[@]}")")
  done
  o=$(printf '%s\n' "${_ratio_ours_us[@]}" | median)
  r=$(printf '%s\n' "${_ratio_ref_us[@]}" | median)
  echo "$name: ours ${o} us, reference ${r} us (median of $runs)" >&2
  awk -v n="$name" -v o="$o" -v r="$r" \
    'BEGIN { printf "RATIO %s %.3f\n", n, o / r }'
}
