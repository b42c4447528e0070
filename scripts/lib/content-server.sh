# Sourced by scripts that run the game against the local content server (scripts/content-server).
# start_content_server PORT starts it in the background unless something already listens there, and says
# which; stop_content_server stops what start_content_server started. Callers set their own traps.

listening() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

content_server_pid=
start_content_server() {
  local port=$1 who=${2:-play}
  if listening "$port"; then
    echo "$who: something already listens on 127.0.0.1:$port; the game uses it as its content server"
  elif ! command -v nginx >/dev/null 2>&1 && [[ ! -x /usr/sbin/nginx ]]; then
    echo "$who: nginx is not installed, so there is no content server: only the built-in song can be played"
  else
    local log
    log=$(mktemp "${TMPDIR:-/tmp}/tt-content-server-XXXXXX.log")
    scripts/content-server "$port" >"$log" 2>&1 &
    content_server_pid=$!
    for _ in $(seq 50); do
      listening "$port" && break
      kill -0 "$content_server_pid" 2>/dev/null || break
      sleep 0.1
    done
    if listening "$port"; then
      echo "$who: content server on 127.0.0.1:$port (stopped when the game exits)"
    else
      echo "$who: the content server did not start, so only the built-in song can be played:" >&2
      sed "s/^/$who:   /" "$log" >&2
      stop_content_server
    fi
    rm -f "$log"
  fi
}

stop_content_server() {
  if [[ -n "$content_server_pid" ]]; then
    kill "$content_server_pid" 2>/dev/null || true
    wait "$content_server_pid" 2>/dev/null || true
    content_server_pid=
  fi
}
