#!/usr/bin/env bash
# Records the start-up tune as it is heard: KESTREL plays through ALSA's
# "default" device into a private sound server's null sink, whose monitor is
# recorded while the title screen is up; analyse_tune.py then checks the
# seven tones. The server is of the kind the machine has: PipeWire where
# pipewire-pulse is installed, else PulseAudio. usage: record_tune.sh PATH-TO-KESTREL
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: record_tune.sh PATH-TO-KESTREL" >&2
  exit 2
fi
kestrel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
rate=48000
sink=kestrel_tune

work=$(mktemp -d)
server_pids="" keepalive_pid="" recorder_pid=""
stop() {
  for pid in $recorder_pid $keepalive_pid $server_pids; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop EXIT

failed() {
  echo "recorded tune: FAIL: $1" >&2
  if [ -f "$work/server.log" ]; then
    echo "--- sound server log" >&2
    tail -n 20 "$work/server.log" >&2
  fi
  exit 1
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
if installed pipewire-pulse; then
  server=pipewire
  session_manager=wireplumber
  command -v wireplumber > /dev/null || session_manager=pipewire-media-session
  servers=(pipewire pipewire-pulse "$session_manager" dbus-daemon)
else
  server=pulseaudio
  servers=(pulseaudio)
fi
for tool in "${servers[@]}" pactl pacat parec; do
  command -v "$tool" > /dev/null ||
    failed "$tool is missing (Debian packages ${servers[*]}, pulseaudio-utils)"
done
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import numpy" 2> /dev/null ||
  failed "/usr/bin/python3 with numpy is missing (Debian package python3-numpy)"
ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so > /dev/null 2>&1 ||
  failed "ALSA's pulse plugin is missing (Debian package libasound2-plugins)"

# A private server: its own home, runtime directory and socket, so that no
# desktop server or configuration takes part. ALSA's "default" reaches it
# through the pulse plugin, which both servers speak to.
mkdir -p "$work/home" "$work/run" "$work/net"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS PULSE_SINK PULSE_SOURCE ALSA_CONFIG_PATH \
  PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR || true
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$HOME/.asoundrc"
stream_format=(--rate=$rate --channels=1 --format=s16le)

# Waits for a daemon's socket, or for the server to answer.
until_ready() {
  local what=$1 pid=$2
  shift 2
  for _ in $(seq 100); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || failed "$what did not start"
    sleep 0.1
  done
  failed "$what does not answer"
}
answers() { timeout 5 pactl info > /dev/null 2>&1; }

if [ "$server" = pipewire ]; then
  # The session manager wants a session bus: a private one.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus"
  dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" > "$work/server.log" 2>&1 &
  server_pids=$!
  until_ready dbus-daemon "$server_pids" test -S "$work/run/bus"
  export PULSE_SERVER="unix:$work/run/pulse/native"
  pipewire >> "$work/server.log" 2>&1 &
  server_pids="$! $server_pids"
  until_ready pipewire "${server_pids%% *}" test -S "$work/run/pipewire-0"
  # The session manager links each stream to its sink.
  "$session_manager" >> "$work/server.log" 2>&1 &
  server_pids="$! $server_pids"
  pipewire-pulse >> "$work/server.log" 2>&1 &
  server_pids="$! $server_pids"
  until_ready pipewire-pulse "${server_pids%% *}" answers
  timeout 5 pactl load-module module-null-sink sink_name=$sink rate=$rate channels=1 format=s16le \
    > /dev/null || failed "the null sink could not be made"
else
  export PULSE_SERVER="unix:$work/run/native"
  pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 \
    --realtime=no --high-priority=no --log-target=stderr \
    -L "module-native-protocol-unix socket=$work/run/native auth-anonymous=1" \
    -L "module-null-sink sink_name=$sink rate=$rate channels=1 format=s16le norewinds=1" \
    > "$work/server.log" 2>&1 &
  server_pids=$!
  until_ready pulseaudio "$server_pids" answers
fi
timeout 5 pactl set-default-sink "$sink"

# A null sink starts with its clock ahead; a suspend and resume sets it right.
timeout 5 pactl suspend-sink "$sink" 1
timeout 5 pactl suspend-sink "$sink" 0
# A silent stream keeps the sink running, so the program's first write does
# not wait for it to wake.
timeout 300 pacat --playback -d "$sink" "${stream_format[@]}" --raw < /dev/zero &
keepalive_pid=$!
sleep 0.5

# Records the sink while KESTREL runs in an empty network directory with the
# given standard input, then hands the recording to the analysis.
record() {
  local name=$1 keys=$2
  local raw="$work/$name.raw"
  rm -rf "$work/net" && mkdir "$work/net"
  timeout 60 parec -d "$sink.monitor" "${stream_format[@]}" --raw --latency-msec=20 > "$raw" &
  recorder_pid=$!
  local began ended status
  began=$(date +%s.%N)
  sleep 0.5
  set +e
  (
    cd "$work/net"
    "$keys" 2> /dev/null | timeout 30 "$kestrel" > /dev/null 2> "$work/kestrel.err"
    exit "${PIPESTATUS[1]}"
  )
  status=$?
  set -e
  ended=$(date +%s.%N)
  [ "$status" -eq 0 ] || failed "$name: KESTREL ended with status $status"
  if [ -s "$work/kestrel.err" ]; then
    failed "$name: KESTREL wrote to standard error: $(head -c 300 "$work/kestrel.err")"
  fi
  sleep 0.7
  kill "$recorder_pid" 2>/dev/null || true
  wait "$recorder_pid" 2>/dev/null || true
  recorder_pid=""
  timeout 120 /usr/bin/python3 "$here/analyse_tune.py" "$name" "$raw" "$rate" \
    "$(awk -v a="$began" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')"
}

# The title waits for a key: the first byte is thrown away by its key wait,
# the second ends it, and the empty subject ends the program.
keys_after_the_tune() { sleep 3; printf 'x\r\r'; }
record whole keys_after_the_tune
# Input that has ended ends the program as the title begins its key wait,
# while the last two tones sound: they stop with it.
no_keys() { :; }
record cut no_keys
