# Sourced by the scripts that start long-lived helpers (Xvfb, a wineserver and its services).
# Such a helper must hold no descriptor of ours but /dev/null: otherwise it keeps open the pipe that
# ctest, ninja or a caller's $(...) reads our output from, and they wait until it exits. The
# subshell execs the command itself, so no shell stays behind holding our descriptors either.

exec_isolated() {
    for fd in /proc/$BASHPID/fd/*; do
        fd=${fd##*/}
        [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-"
    done
    exec setsid "$@" </dev/null >/dev/null 2>&1
}
# Runs a command isolated and waits for it.
isolated() { (exec_isolated "$@"); }
# Starts a command isolated in the background.
detached() { (exec_isolated "$@") & }

# Makes sure an Xvfb serves display :N, starting one when none runs, and exports DISPLAY=:N. A
# server that was killed leaves its lock file and socket behind; those are removed first, or the
# socket would pass for a live server.
ensure_xvfb() {
    local n=$1 lock=/tmp/.X$1-lock socket=/tmp/.X11-unix/X$1
    (
        flock 9
        # The redirection's own error would come before 2>/dev/null took effect; a missing lock is
        # the usual case, not a failure.
        pid=""
        [ -r "$lock" ] && pid=$(tr -dc 0-9 <"$lock" || true)
        if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null || [ ! -S "$socket" ]; then
            rm -f "$lock" "$socket"
            detached Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp
            for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.05; done
        fi
    ) 9>"/tmp/tessarine-xvfb-$n.lock"
    export DISPLAY=":$n"
}
