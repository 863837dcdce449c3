# A private sound server with a 48 kHz mono null sink named "test", for the
# audio end-to-end test and the audio benchmarks. Source it, then:
#   pulse_start DIR      # starts the server; exports PULSE_SERVER
#   pulse_record FILE    # records test.monitor to FILE (raw s16le) in the background
#   pulse_stop_record    # ends the recording, keeping what was played
#   pulse_stop           # ends the server
#   busy_start           # two busy loops keep both cores loaded
#   busy_stop            # ends them (by their process ids)
# The caller removes DIR.
#
# SOUND_STACK chooses the server, as users run them:
#   pulse          PulseAudio, the null sink with rewinds off (the default)
#   pulse-rewinds  PulseAudio, the null sink as it comes: it rewinds, as
#                  PulseAudio's timer-scheduled sinks do to reach low latency
#   pipewire       PipeWire with its session manager and its PulseAudio
#                  server (Debian's desktop default), on a private D-Bus
PULSE_PID=""
PIPEWIRE_PIDS=()
PULSE_RECORD_PID=""
BUSY_PIDS=()

pulse_start() {
  local dir=$1
  mkdir -p "$dir/runtime/pulse" "$dir/home"
  chmod 700 "$dir/runtime"
  case ${SOUND_STACK:-pulse} in
    pulse) pulseaudio_start "$dir" "norewinds=1" ;;
    pulse-rewinds) pulseaudio_start "$dir" "" ;;
    pipewire) pipewire_start "$dir" ;;
    *)
      echo "unknown SOUND_STACK ${SOUND_STACK}" >&2
      return 1
      ;;
  esac
}

pulseaudio_start() {
  local dir=$1 sink_args=$2
  # --high-priority/--realtime: the server's own threads get the priority a
  # desktop server has, where the system permits it (PULSE_PRIORITY_ARGS
  # replaces them).
  local args=(-n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no
    --log-target=stderr ${PULSE_VERBOSE:-} ${PULSE_PRIORITY_ARGS:---high-priority=yes --realtime=yes}
    -L "module-null-sink sink_name=test rate=48000 channels=1 format=s16le $sink_args"
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/runtime/pulse.sock")
  # A root user (a CI container) must say that this is no system-wide server.
  if ((EUID == 0)); then args+=(--system=false); fi
  XDG_RUNTIME_DIR=$dir/runtime PULSE_RUNTIME_PATH=$dir/runtime/pulse HOME=$dir/home \
    pulseaudio "${args[@]}" >"$dir/pulse.log" 2>&1 &
  PULSE_PID=$!
  export PULSE_SERVER=unix:$dir/runtime/pulse.sock
  export PULSE_COOKIE=$dir/home/cookie
  local i
  for ((i = 0; i < 100; i++)); do
    if pactl info >/dev/null 2>&1; then return 0; fi
    if ! kill -0 "$PULSE_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "pulseaudio did not start:" >&2
  cat "$dir/pulse.log" >&2
  return 1
}

# PipeWire as a desktop session runs it: the server, WirePlumber (which links
# streams to sinks and needs a session bus) and the PulseAudio server, all
# private to DIR. The null sink comes in through the PulseAudio protocol, as
# a user would load it.
pipewire_start() {
  local dir=$1 tool
  for tool in pipewire wireplumber pipewire-pulse dbus-daemon; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is not installed" >&2
      return 1
    fi
  done
  local env=(XDG_RUNTIME_DIR="$dir/runtime" PIPEWIRE_RUNTIME_DIR="$dir/runtime" HOME="$dir/home"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/runtime/bus" XDG_CONFIG_HOME="$dir/home/.config"
    XDG_STATE_HOME="$dir/home/.state" PULSE_RUNTIME_PATH="$dir/runtime/pulse")
  env "${env[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/runtime/bus" \
    >"$dir/dbus.log" 2>&1 &
  PIPEWIRE_PIDS+=($!)
  local i
  for ((i = 0; i < 50; i++)); do
    [[ -S $dir/runtime/bus ]] && break
    sleep 0.1
  done
  # The graph's driver logs every cycle that ended before all its nodes had
  # run ("graph not finished") and which node was late: pipewire_late_cycles
  # counts them.
  env "${env[@]}" PIPEWIRE_DEBUG="${PIPEWIRE_DEBUG:-2,pw.node:4}" pipewire >"$dir/pipewire.log" 2>&1 &
  PIPEWIRE_PIDS+=($!)
  for ((i = 0; i < 50; i++)); do
    [[ -S $dir/runtime/pipewire-0 ]] && break
    sleep 0.1
  done
  env "${env[@]}" wireplumber >"$dir/wireplumber.log" 2>&1 &
  PIPEWIRE_PIDS+=($!)
  env "${env[@]}" pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
  PIPEWIRE_PIDS+=($!)
  export PULSE_SERVER=unix:$dir/runtime/pulse/native
  unset PULSE_COOKIE
  for ((i = 0; i < 100; i++)); do
    if pactl info >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  if ! pactl load-module module-null-sink sink_name=test rate=48000 channels=1 format=s16le >/dev/null; then
    echo "pipewire did not start:" >&2
    tail -n 20 "$dir"/pipewire*.log "$dir/wireplumber.log" >&2
    return 1
  fi
  # WirePlumber links a stream only once it knows the sink.
  for ((i = 0; i < 100; i++)); do
    if pactl list short sinks 2>/dev/null | grep -q "\btest\b"; then
      pactl set-default-sink test
      return 0
    fi
    sleep 0.1
  done
  echo "pipewire has no test sink" >&2
  return 1
}

# PipeWire only: how many graph cycles so far ended with a node still running
# (that node's samples of the cycle are lost), then each late node's name and
# count, e.g. "3 test:2 parec:1". Cycles cut short while a link is made or
# undone, with no node late, are not counted. DIR as given to pulse_start.
pipewire_late_cycles() {
  local log=$1/pipewire.log
  [[ -f $log ]] || return 0
  awk '/graph not finished/ { open = 1; next }
       /client too slow/ {
         node = $0
         sub(/\) client too slow.*/, "", node)
         sub(/.*\(/, "", node)
         sub(/-[0-9]+$/, "", node)
         if (open) { cycles++; open = 0 }
         late[node]++
       }
       END {
         printf "%d", cycles
         for (node in late) printf " %s:%d", node, late[node]
         print ""
       }' "$log"
}

# A large recording buffer: a busy machine must not make the recorder itself
# drop samples, which would look like gaps in what was played.
pulse_record() {
  parec --device=test.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=250 \
    >"$1" 2>/dev/null &
  PULSE_RECORD_PID=$!
  # Let the recording stream connect before anything plays.
  sleep 0.5
}

pulse_stop_record() {
  if [[ -n $PULSE_RECORD_PID ]]; then
    sleep 0.3
    kill -INT "$PULSE_RECORD_PID" 2>/dev/null
    wait "$PULSE_RECORD_PID" 2>/dev/null
    PULSE_RECORD_PID=""
  fi
}

pulse_stop() {
  pulse_stop_record
  if [[ -n $PULSE_PID ]]; then
    kill "$PULSE_PID" 2>/dev/null
    wait "$PULSE_PID" 2>/dev/null
    PULSE_PID=""
  fi
  local pid
  for pid in "${PIPEWIRE_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PIPEWIRE_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  PIPEWIRE_PIDS=()
}

# Users' machines are often busy: the sound must hold with both cores loaded.
busy_start() {
  local core
  for core in 1 2; do
    bash -c 'while :; do :; done' &
    BUSY_PIDS+=($!)
  done
}

busy_stop() {
  local pid
  for pid in "${BUSY_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  BUSY_PIDS=()
}
