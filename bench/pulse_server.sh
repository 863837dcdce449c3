# A private PulseAudio server with a 48 kHz mono null sink named "test",
# for the audio end-to-end test and the audio benchmarks. Source it, then:
#   pulse_start DIR      # starts the server; exports PULSE_SERVER
#   pulse_record FILE    # records test.monitor to FILE (raw s16le) in the background
#   pulse_stop_record    # ends the recording, keeping what was played
#   pulse_stop           # ends the server
#   busy_start           # two busy loops keep both cores loaded
#   busy_stop            # ends them (by their process ids)
# The caller removes DIR.

PULSE_PID=""
PULSE_RECORD_PID=""
BUSY_PIDS=()

pulse_start() {
  local dir=$1
  mkdir -p "$dir/runtime/pulse" "$dir/home"
  # --high-priority/--realtime: the server's own threads get the priority a
  # desktop server has, where the system permits it (PULSE_PRIORITY_ARGS
  # replaces them).
  local args=(-n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no
    --log-target=stderr ${PULSE_VERBOSE:-} ${PULSE_PRIORITY_ARGS:---high-priority=yes --realtime=yes}
    -L "module-null-sink sink_name=test rate=48000 channels=1 format=s16le norewinds=1"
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
