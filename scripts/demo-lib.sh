# Helpers of the demo's scripts (sourced by run-demo and demo-agency).

# port_answers PORT: something accepts connections on 127.0.0.1:PORT.
port_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# runs PID PROGRAM ARGS...: process PID is alive and runs PROGRAM with exactly
# these arguments (so it is the service a demo script started for this demo).
runs() {
  local pid="$1" program="$2"
  shift 2
  [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] || return 1
  local -a cmdline
  mapfile -d '' -t cmdline <"/proc/$pid/cmdline" 2>/dev/null || return 1
  [ "${#cmdline[@]}" -gt 0 ] && [ "$(basename -- "${cmdline[0]}")" = "$program" ] || return 1
  [ "${cmdline[*]:1}" = "$*" ]
}

# wait_listening PID LOG [FROM]: waits until the service PID wrote
# "LISTENING <port>" into LOG (past its first FROM bytes, what earlier runs
# wrote there) and prints the port; fails when it ended first or took over 10 s.
wait_listening() {
  local pid="$1" log="$2" from="${3:-0}" line
  for _ in $(seq 100); do
    line="$(tail -c +"$((from + 1))" "$log" 2>/dev/null | grep -m1 '^LISTENING ' || true)"
    if [ -n "$line" ]; then
      echo "${line#LISTENING }"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# stop_service PID: ends a service this script started and waits for it.
stop_service() {
  if [ -n "$1" ]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}

# stop_orphan PID: ends a service a killed run left behind (not a child of
# this shell) and waits until it is gone.
stop_orphan() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
}

# service_store PORT: the record store of a qvsysinfo-service of this user
# that listens on PORT, if one runs (to say which demo holds the port).
service_store() {
  local cmdline args
  for cmdline in /proc/[0-9]*/cmdline; do
    [ -O "$cmdline" ] || continue
    mapfile -d '' -t args <"$cmdline" 2>/dev/null || continue
    [ "${#args[@]}" -eq 5 ] && [ "$(basename -- "${args[0]}")" = qvsysinfo-service ] || continue
    if [ "${args[1]}" = --store ] && [ "${args[3]}" = --port ] && [ "${args[4]}" = "$1" ]; then
      echo "${args[2]}"
      return 0
    fi
  done
  return 1
}
