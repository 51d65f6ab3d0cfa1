#!/usr/bin/env bash
# Ends or stops the processes that carry a mark in their environment: every
# process a stage of scripts/test.sh or a test case starts inherits its mark,
# in whichever session or process group it moves to and whoever its parent
# becomes, so this finds what a process tree or a process group would lose.
#   scripts/marked.sh end NAME=VALUE [FOLDER]
#                                       SIGTERM (and SIGCONT, so that a stopped
#                                       one takes it) to each, once; SIGKILL to
#                                       each the grace after that; answers
#                                       once none is left, having removed
#                                       FOLDER (their temporary folder) with
#                                       everything in it
#   scripts/marked.sh stop NAME=VALUE   SIGSTOP to each, also to one started
#                                       meanwhile; prints the numbers of those
#                                       it stopped, one a line, for "cont"
#   scripts/marked.sh cont NAME=VALUE N...
#                                       SIGCONT to each of the numbers N that
#                                       still carries the mark
# ND_MARKED_GRACE: seconds from each SIGTERM of "end" to SIGKILL (default 5).
# Only the processes whose environment this user may read are seen.
# Each signal goes to a number whose process still carries the mark, looked
# at just before: a marked process that ends frees its number, which the
# system gives again once the numbers have come round (after 32768 processes
# by default, which a test suite starts within minutes).
# For tests, ND_MARKED_PAUSE_AFTER_LOOK=FILE has the first look write the
# numbers it found (or, for "cont", was given) into FILE and wait until FILE
# is removed before it signals them.
set -u
what=${1:-}
mark=${2:-}
name=${mark%%=*}
if [[ ! "$what" =~ ^(end|stop|cont)$ || -z "$name" || "$name" = "$mark" ]]; then
    echo "usage: scripts/marked.sh end NAME=VALUE [FOLDER] | stop NAME=VALUE | cont NAME=VALUE N..." >&2
    exit 2
fi

# The numbers of the marked processes. One that has ended has no
# environment left to read, and is not among them; nor, for a moment, has
# one that starts a program: its stat shows the new one's start and end as
# 0 until the system sets it up, then as the same until it is filled in, and
# a read in parts that began before ends short. One whose mark was not found
# is read again, each time after its stat (10 ms later where it read
# empty), until it read as many bytes as its stat names or its stat says
# there is none to read (it has gone, is a zombie or a kernel thread, or
# it read empty and is not running: a program is started while running).
marked() {
    LC_ALL=C awk -v mark="$mark" '
    function look(file,   entry, got) { # bytes read, -1 if none may be
        for (n = found = 0; (got = getline entry < file) > 0; n += length(entry) + 1)
            found = found || entry == mark
        close(file)
        return got < 0 ? -1 : n
    }
    function fields(stat,   line) { # those after the name, in f
        RS = "\n"
        getline line < stat
        close(stat)
        RS = "\0"
        return split(substr(line, match(line, /\) [^)]*$/) + 2), f, " ")
    }
    BEGIN {
        RS = "\0"
        for (i = 1; i < ARGC; i++) {
            stat = ARGV[i]
            sub(/environ$/, "stat", stat)
            # (f: the state, its flags 7th, a kernel thread 0x200000; the
            # start and end of the environment 48th and 49th)
            for (try = 0; look(ARGV[i]) >= 0 && !found && try++ < 100 && fields(stat) > 48 &&
                 (n ? f[1] !~ /[ZX]/ : f[1] ~ /[RD]/) && int(f[7] / 2097152) % 2 == 0 &&
                 !(n && n == f[49] - f[48]);)
                if (!n)
                    system("sleep 0.01")
            if (found)
                print substr(ARGV[i], 7, length(ARGV[i]) - 14)
        }
    }' /proc/[0-9]*/environ 2>/dev/null
}

# Once, the seam of ND_MARKED_PAUSE_AFTER_LOOK (see the top): the numbers
# of the look in $1.
pause_after_look() {
    local pause=${ND_MARKED_PAUSE_AFTER_LOOK:-}
    [ -n "$pause" ] || return 0
    ND_MARKED_PAUSE_AFTER_LOOK=
    echo "$1" > "$pause"
    while [ -e "$pause" ]; do sleep 0.05; done
}

# Sends the signals $2... to process $1 if it still carries the mark, read
# by bash itself so that the signal follows the look within microseconds.
send() {
    local pid=$1 sig entries entry found=
    shift
    mapfile -d '' entries 2>/dev/null < "/proc/$pid/environ" || return 1
    for entry in "${entries[@]}"; do
        [ "$entry" != "$mark" ] || found=1
    done
    [ -n "$found" ] || return 1
    for sig; do
        kill "-$sig" "$pid" 2>/dev/null || return 1
    done
}

if [ "$what" = cont ]; then
    shift 2
    pause_after_look "$*"
    for pid; do
        [[ ! "$pid" =~ ^[0-9]+$ ]] || send "$pid" CONT
    done
    exit 0
fi

if [ "$what" = stop ]; then
    declare -A sent=()
    # Until a look finds none unstopped: one started before its parent stopped
    # is stopped on the next look, one sent SIGSTOP once it has taken it.
    for _ in $(seq 100); do
        more=0
        seen=$(marked)
        pause_after_look "$seen"
        for pid in $seen; do
            # Its state, read by bash itself: a look may find thousands.
            state=
            read -r -d '' state 2>/dev/null < "/proc/$pid/stat"
            state=${state##*) }
            case ${state%% *} in
            T | t | "") continue ;; # stopped (also by someone else), or gone
            esac
            more=1
            [ -z "${sent[$pid]:-}" ] || continue
            send "$pid" STOP && sent[$pid]=1 && echo "$pid"
        done
        [ "$more" = 1 ] || break
        sleep 0.05
    done
    exit 0
fi

folder=${3:-}
# When each process had its SIGTERM and its first SIGKILL, in hundredths of a
# second since the system started: its grace and the time it has to end after
# that SIGKILL count from there, however long a look takes.
declare -A sent=() killed=()
# Once none is left (or none can be ended): what they wrote in their
# temporary folder goes with them, what is mounted there stays, unsaid.
finish() {
    [ -z "$folder" ] || rm -rf --one-file-system -- "$folder" 2> /dev/null
    exit "$1"
}

grace=${ND_MARKED_GRACE:-5}
[[ "$grace" =~ ^[0-9]+$ ]] || grace=5
while :; do
    left=$(marked)
    [ -n "$left" ] || finish 0
    pause_after_look "$left"
    read -r now _ < /proc/uptime
    now=$((10#${now/./}))
    held=
    for pid in $left; do
        if [ -z "${sent[$pid]:-}" ]; then
            send "$pid" TERM CONT && sent[$pid]=$now
        elif ((now - sent[$pid] >= 100 * grace)); then
            send "$pid" KILL && killed[$pid]=${killed[$pid]:-$now}
        fi
        # One that SIGKILL does not end within as long again (held in the
        # kernel) is left: this answers all the same.
        ((now - ${killed[$pid]:-$now} > 100 * grace + 100)) || held=1
    done
    [ -n "$held" ] || finish 1
    sleep 0.1
done
