#!/usr/bin/env bash
# The Windows program under Wine and a virtual X server, driven by keyboard the way an
# administrator uses it, with the database file checked from Linux with sqlite3 after each step.
#
#   whole-program.sh session <wine> <kestrel-sim.exe> <kestrel-sampledb.exe> <work folder>
#                    [<ODBC trace file>]
#     On a fresh sample database: change of login, login with the new credentials, the switch
#     off and on, add a user, delete it, add two, delete all, Esc ends the program. With a
#     trace file (the program on the ODBC path, the driver manager tracing there), the trace
#     must show that the program connected to the database file through ODBC and changed it.
#   whole-program.sh locked-file <wine> <kestrel-sim.exe> <kestrel-sampledb.exe>
#                    <kestrel-lock-holder.exe> <work folder>
#     On a fresh sample database: 添加 while another Windows process holds an exclusive lock
#     on the file, then its write lock, says so after the busy time-out and stores nothing;
#     once the lock is released, the next 添加 stores the user.
#   whole-program.sh delivery <wine> <installer.exe> <work folder> <kestrel-open-shortcut.exe>
#     The installer run silently: the program as 指纹仪管理软件.exe in Program Files, the
#     uninstaller, the Start-menu shortcut 指纹管理, which leads to the program in Unicode and,
#     opened as Windows' shell opens it, starts it; the installed program, without a database,
#     shows "数据库连接失败!" in a framework box captioned 指纹仪管理软件; the uninstaller
#     removes program and shortcut.
#
# Environment: WINEPREFIX names the tests' prefix (its server may already run); DISPLAY, when
# set, is used, else the virtual X server the wine-server fixture started for the prefix, else
# one of our own on a free display. With KESTREL_SCREENSHOTS naming a folder, the session also
# opens the About box and saves each of the four dialogs there as windows-<name>.png.
# Every wait is bounded; whatever the script started is ended on every exit.
set -euo pipefail

mode=${1:?usage: whole-program.sh session|locked-file|delivery ...}
shift
: "${WINEPREFIX:?WINEPREFIX must name the prefix of the tests}"
readonly deadline_seconds=20
# The first window of a program in a fresh prefix waits for Wine to build its font cache.
readonly start_deadline_seconds=60

started_pids=()
bound_keycodes=()
cleanup() {
    local pid code
    for code in "${bound_keycodes[@]}"; do
        xmodmap -e "keycode $code =" 2>/dev/null || true
    done
    for pid in "${started_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${started_pids[@]}"; do
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.2
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step() { echo "--- $*"; }

# Ends the script with a message, the visible windows and a picture of the screen.
fail() {
    echo "FAILED: $*" >&2
    echo "visible windows: $(visible_windows | tr '\n' ';')" >&2
    if [ -n "${work:-}" ] && xwd -silent -root 2>/dev/null | convert-im6.q16 xwd:- \
        "$work/failure.png" 2>/dev/null; then
        echo "screen: $work/failure.png" >&2
    fi
    if [ -n "${work:-}" ] && [ -s "$work/program.log" ]; then
        echo "program output:" >&2
        cat "$work/program.log" >&2
    fi
    exit 1
}

# Polls "$@" until it succeeds, for at most the deadline (AWAIT_SECONDS when set); fails naming
# what was awaited.
await() {
    local what=$1 limit=${AWAIT_SECONDS:-$deadline_seconds}
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || fail "waited $limit s for $what"
        sleep 0.2
    done
}

# --- the X server ----------------------------------------------------------------------------

start_x_server() {
    if [ -n "${DISPLAY:-}" ]; then
        return
    fi
    # The prefix's desktop process shows every window on the display it started with: the
    # virtual X server of the wine-server fixture, when it provided one.
    local fixture_display
    fixture_display=$(head -n1 "$WINEPREFIX.display" 2>/dev/null || true)
    if [ -n "$fixture_display" ] && DISPLAY=":$fixture_display" xdotool getdisplaygeometry \
        >/dev/null 2>&1; then
        export DISPLAY=":$fixture_display"
        return
    fi
    # -displayfd: the server takes a free display number itself and writes it once it accepts
    # connections, so two runs never race for one number.
    local number_file="$work/display"
    : >"$number_file"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" \
        </dev/null >"$work/xvfb.log" 2>&1 &
    started_pids+=("$!")
    await "the virtual X server to accept connections" test -s "$number_file"
    export DISPLAY=":$(head -n1 "$number_file")"
}

# --- windows ----------------------------------------------------------------------------------

# One line per visible top-level window with a title: "<id> <title>".
visible_windows() {
    local id name
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        [ -n "$name" ] && echo "$id $name"
    done
}

# The list is taken whole before it is searched: a reader that stops early would end the
# listing with SIGPIPE, which pipefail turns into a failure.
window_id() {
    local list
    list=$(visible_windows)
    awk -v t="$1" '{ id = $1; sub(/^[^ ]+ /, "") } $0 == t && !found { print id; found = 1 }' \
        <<<"$list"
}
window_shown() { [ -n "$(window_id "$1")" ]; }
window_gone() {
    local list
    list=$(visible_windows)
    ! grep -q "^$1 " <<<"$list"
}

# Waits for the window titled $1 and prints its id.
await_window() {
    await "the window \"$1\"" window_shown "$1"
    window_id "$1"
}

await_closed() { await "the window \"$2\" to close" window_gone "$1"; }

# The visible titled windows must be exactly the titles given (in any order): no box left
# over, none unexpected (an error box, for instance, has the program's name as its caption).
expect_windows() {
    local want have
    want=$(printf '%s\n' "$@" | sort)
    have=$(visible_windows | cut -d' ' -f2- | sort)
    [ "$have" = "$want" ] || fail "windows shown: [$(echo "$have" | paste -sd,)]," \
        "expected: [$(echo "$want" | paste -sd,)]"
}

# The centre of window $1, "x y", in screen pixels.
window_centre() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}
screen_centre() {
    local width height
    read -r width height <<<"$(xdotool getdisplaygeometry)"
    echo "$((width / 2)) $((height / 2))"
}
# Window $1 (named $2 in the failure) must be centred on the point $3, "x y", within 2 pixels
# (the halves of odd sizes round). The X window is the client area: with $4 set, its centre may
# lie up to $4 pixels lower, half the caption that the centred window has above it.
expect_centred() {
    local cx cy px py below=${4:-0}
    read -r cx cy <<<"$(window_centre "$1")"
    read -r px py <<<"$3"
    ((cx - px <= 2 && px - cx <= 2 && cy - py <= below + 2 && py - cy <= 2)) ||
        fail "$2 is centred on ($cx, $cy), not on ($px, $py)"
}

# Keys go to the window with the keyboard focus; without a window manager the window must be
# given it first.
keys() {
    local id=$1
    shift
    xdotool windowfocus --sync "$id"
    xdotool key --delay 60 "$@"
}

# xdotool types a character missing from the keyboard map by binding it to a spare key code
# for a moment; Wine then re-reads the map and, on a busy machine, misses characters. So every
# character outside ASCII that the session will type gets a spare key code of its own before
# the program starts, and keeps it while the session runs.
bind_characters() {
    local text=$1 i char code keymap
    keymap=$(xmodmap -pke)
    local -a spare
    mapfile -t spare < <(awk 'NF == 3 && $2 > 8 { print $2 }' <<<"$keymap")
    local -A seen=()
    for ((i = 0; i < ${#text}; i++)); do
        char=${text:i:1}
        code=$(printf '%X' "'$char")
        if [ $((16#$code)) -lt 128 ] || [ -n "${seen[$code]:-}" ]; then
            continue
        fi
        seen[$code]=1
        grep -qw "U$code" <<<"$keymap" && continue
        [ ${#spare[@]} -gt ${#bound_keycodes[@]} ] || fail "no spare key code left for $char"
        xmodmap -e "keycode ${spare[${#bound_keycodes[@]}]} = U$code"
        bound_keycodes+=("${spare[${#bound_keycodes[@]}]}")
    done
}

type_text() {
    xdotool windowfocus --sync "$1"
    xdotool type --delay 80 "$2"
}

screenshot() {
    [ -n "${KESTREL_SCREENSHOTS:-}" ] || return 0
    mkdir -p "$KESTREL_SCREENSHOTS"
    xdotool windowfocus --sync "$1" # an active title bar
    sleep 0.5                       # the last paint after the window appeared
    xwd -silent -id "$1" | convert-im6.q16 xwd:- "$KESTREL_SCREENSHOTS/windows-$2.png"
    echo "screenshot: $KESTREL_SCREENSHOTS/windows-$2.png"
}

# --- the program ------------------------------------------------------------------------------

# Wine's message-box trace writes the text of every box to the program's log: the boxes' texts
# cannot be read from outside, their captions can.
start_program() {
    local exe=$1
    (cd "$(dirname "$exe")" && WINEDEBUG=-all,trace+msgbox exec "$wine" "$exe") \
        </dev/null >"$work/program.log" 2>&1 &
    boxes_answered=0
    program_pid=$!
    started_pids+=("$program_pid")
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

# The text of the program's latest message box, from the trace line
# 'trace:msgbox:MSGBOX_OnInit L"<text>"', where a character outside ASCII reads \xxxx.
last_box_text() {
    local escaped
    escaped=$(sed -nE 's/.*:MSGBOX_OnInit L"(.*)"$/\1/p' "$work/program.log" | tail -n1)
    printf '%b' "$(sed -E 's/\\([0-9a-f]{4})/\\u\1/g' <<<"$escaped")"
}
last_box_text_is() { [ "$(last_box_text)" = "$1" ]; }
box_count() { grep -c ':MSGBOX_OnInit ' "$work/program.log" || true; }

await_program_end() {
    await "the program to end" program_ended
    local status=0
    wait "$program_pid" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# --- the database -----------------------------------------------------------------------------

database_folder() { echo "$WINEPREFIX/drive_c/ProgramData/Varn/Halden"; }
readonly database_windows_path='C:\ProgramData\Varn\Halden\Halden.MDB'

# The rows of a query, one per line, columns separated by "|"; the busy time-out lets a write
# of the program finish first.
sql() { sqlite3 -batch -cmd '.timeout 5000' "$(database_folder)/Halden.MDB" "$1"; }

sql_is() { [ "$(sql "$1")" = "$2" ]; }

# Waits until the query gives the rows expected; fails showing what it gave last.
await_rows() {
    local what=$1 query=$2 expected=$3
    local end=$((SECONDS + deadline_seconds))
    until sql_is "$query" "$expected"; do
        if [ "$SECONDS" -ge "$end" ]; then
            fail "waited ${deadline_seconds} s for $what; \"$query\" gives:" \
                "$(sql "$query" | cut -c1-120 | paste -sd';')"
        fi
        sleep 0.2
    done
    echo "checked: $what"
}

# The text the program stores for the n-th enrolment of the simulated reader (n from 0, seed
# 1): template byte i is (seed * 31 + i * 7) % 256, each byte b written as the characters
# 0x30 + b / 10 and 0x30 + b % 10.
expected_template() {
    awk -v seed=$((1 + $1)) 'BEGIN {
        for (i = 0; i < 512; i++) {
            b = (seed * 31 + i * 7) % 256
            printf "%c%c", 48 + int(b / 10), 48 + b % 10
        }
    }'
}

# --- the session ------------------------------------------------------------------------------

readonly main_title=指纹管理软件
readonly login_title=管理员登录
readonly change_title=修改登录信息
readonly new_name=管理员
readonly new_password=s3cret
readonly login_rows="select 用户名, 密码 from Login"
readonly user_rows="select 用户名, 指纹信息 from USER order by rowid"
readonly switch_rows="select 指纹开关 from Switch"

# Checks that the box titled $1 says $2, answers it with Return (its default button, OK) and
# waits until it is gone.
answer_box() {
    local box
    box=$(await_window "$1")
    boxes_answered=$((boxes_answered + 1))
    [ "$(box_count)" -eq "$boxes_answered" ] ||
        fail "$(box_count) message boxes shown so far, expected $boxes_answered"
    last_box_text_is "$2" || fail "the box \"$1\" says \"$(last_box_text)\", expected \"$2\""
    echo "checked: the box \"$1\" says \"$2\""
    keys "$box" Return
    await_closed "$box" "$1"
}

# Types name $2 and password $3 into the login dialog $1 and presses Return; with no user yet
# the main window's start-up says so. Sets the caller's main to the main window once the login
# dialog has closed and it is the only window.
log_in_to_empty_list() {
    type_text "$1" "$2"
    keys "$1" Tab
    type_text "$1" "$3"
    keys "$1" Return
    answer_box 提示 无注册用户！
    main=$(await_window "$main_title")
    await_closed "$1" "$login_title"
    expect_windows "$main_title"
}

# The driver manager's trace shows a connection to the database file and positioned changes
# or statements through it: the program took the ODBC path, not the SQLite engine.
check_odbc_trace() {
    local trace=$1
    [ -s "$trace" ] || fail "no ODBC trace in $trace: the program did not use the driver manager"
    grep -q 'SQLDriverConnectW' "$trace" || fail "the ODBC trace shows no SQLDriverConnectW"
    # The trace cuts a long connection string short: the database folder's start must show.
    grep -Eq 'Str In = .*(DBQ|Database)=[^;]*ProgramData/Varn' "$trace" ||
        fail "the ODBC trace shows no connection to the database under ProgramData/Varn"
    grep -Eq 'SQLSetPos|SQLBulkOperations|SQLExecute|SQLExecDirectW' "$trace" ||
        fail "the ODBC trace shows no change made through ODBC"
    echo "checked: the program reached the database through ODBC ($(grep -c 'Entry:' "$trace") calls)"
}

# A sample database made by kestrel-sampledb.exe ($1) in place of whatever was there.
fresh_sample_database() {
    step "a fresh sample database"
    rm -f "$(database_folder)/Halden.MDB" "$(database_folder)/Halden.MDB-journal"
    "$wine" "$1" "$database_windows_path" </dev/null >"$work/sampledb.log" 2>&1 ||
        fail "kestrel-sampledb: $(cat "$work/sampledb.log")"
    await_rows "the sample's administrator" "$login_rows" "admin|123456"
}

run_session() {
    wine=$1
    local sim=$2 sampledb=$3
    work=$4
    local odbc_trace=${5:-}
    mkdir -p "$work"
    [ -z "$odbc_trace" ] || rm -f "$odbc_trace"
    start_x_server

    fresh_sample_database "$sampledb"

    step "the login dialog"
    bind_characters "$new_name 张三 李四"
    start_program "$sim"
    local login
    login=$(AWAIT_SECONDS=$start_deadline_seconds await_window "$login_title")
    screenshot "$login" login
    # The first window opens centred on the screen (without a taskbar, the whole screen is the
    # work area), every other one over its owner while the owner shows.
    expect_centred "$login" "the login dialog" "$(screen_centre)" 20
    # Focus starts in the name box: password box, 登录, 修改登录信息.
    keys "$login" Tab Tab Tab space

    step "change of login"
    local change
    change=$(await_window "$change_title")
    screenshot "$change" login-modify
    expect_centred "$change" "the change dialog" "$(window_centre "$login")"
    type_text "$change" "$new_name"
    keys "$change" Tab
    type_text "$change" 123456
    keys "$change" Tab
    type_text "$change" "$new_password"
    keys "$change" Tab
    type_text "$change" "$new_password"
    keys "$change" Return
    await_rows "the new login in table Login" "$login_rows" "$new_name|$new_password"
    # After 登录信息修改成功！ the dialog closes by itself.
    await_closed "$change" "$change_title"
    expect_windows "$login_title"

    step "login with the new credentials"
    # The focus is back on 修改登录信息; the next tab stop is the name box (取消 is hidden).
    keys "$login" Tab
    local main
    log_in_to_empty_list "$login" "$new_name" "$new_password"
    # Its owner, the login dialog, is hidden: the main window opens on the screen.
    expect_centred "$main" "the main window" "$(screen_centre)" 20
    await_rows "the switch still on" "$switch_rows" open

    step "the switch off and on"
    # The focus starts on the switch check box.
    keys "$main" space
    await_rows "the switch off" "$switch_rows" close
    expect_windows "$main_title"
    keys "$main" space
    await_rows "the switch on" "$switch_rows" open
    answer_box 提示 无注册用户！ # the reloaded list is empty
    expect_windows "$main_title"

    step "add a user"
    # Check box -> name box; then list -> 添加.
    keys "$main" Tab
    type_text "$main" 张三
    keys "$main" Tab Tab space
    await_rows "张三 with the first template" "$user_rows" "张三|$(expected_template 0)"
    expect_windows "$main_title"
    await_rows "the switch untouched" "$switch_rows" open

    step "delete one user"
    # 添加 -> list; Home selects the first item, which fills the name box; then 删除单个用户.
    keys "$main" shift+Tab Home Tab Tab space
    answer_box 删除用户 您确定要删除该用户吗？
    await_rows "no user left" "$user_rows" ""
    expect_windows "$main_title"

    step "add two users"
    # 删除单个用户 -> 添加 -> list -> name box.
    keys "$main" shift+Tab shift+Tab shift+Tab
    type_text "$main" 李四
    keys "$main" Tab Tab space
    await_rows "李四 with the second template" "$user_rows" "李四|$(expected_template 1)"
    keys "$main" shift+Tab shift+Tab
    type_text "$main" Wang
    keys "$main" Tab Tab space
    await_rows "李四 and Wang with the second and third templates" "$user_rows" \
        "$(printf '%s\n' "李四|$(expected_template 1)" "Wang|$(expected_template 2)")"
    expect_windows "$main_title"
    screenshot "$main" main-window

    if [ -n "${KESTREL_SCREENSHOTS:-}" ]; then
        step "the About box"
        # The system menu's last item; Up from the first item wraps to it.
        keys "$main" alt+space
        sleep 1
        keys "$main" Up Return
        local about
        about=$(await_window "关于 Kestrel")
        screenshot "$about" about
        keys "$about" Escape
        await_closed "$about" "关于 Kestrel"
    fi

    step "delete all users"
    # 添加 -> 删除单个用户 -> 删除全部用户.
    keys "$main" Tab Tab space
    answer_box 删除用户 您确定要删除所有用户吗？
    await_rows "every user deleted" "$user_rows" ""
    answer_box 提示 无注册用户！ # the reloaded list is empty
    expect_windows "$main_title"

    step "Esc ends the program"
    keys "$main" Escape
    await_program_end
    await_rows "the login kept" "$login_rows" "$new_name|$new_password"
    await_rows "the switch kept on" "$switch_rows" open
    [ -z "$odbc_trace" ] || check_odbc_trace "$odbc_trace"
    step "passed"
}

# --- a locked file ----------------------------------------------------------------------------

# kestrel-lock-holder.exe ($1), a Windows process of the same Wine server, takes a lock of the
# kind $2 on the database: "write" (others may read) or "exclusive" (no one may read either).
# It keeps it until told to give it up (release_lock), for 120 s at most.
take_lock() {
    local holder=$1 kind=$2
    rm -f "$work/lock-ready" "$work/lock-release"
    local ready release
    ready=$("$wine" winepath -w "$work/lock-ready" 2>/dev/null | tr -d '\r')
    release=$("$wine" winepath -w "$work/lock-release" 2>/dev/null | tr -d '\r')
    "$wine" "$holder" "$database_windows_path" "$kind" "$ready" "$release" 120 </dev/null \
        >"$work/lock-holder.log" 2>&1 &
    lock_holder_pid=$!
    started_pids+=("$lock_holder_pid")
    AWAIT_SECONDS=$start_deadline_seconds await "the lock holder to take the $kind lock" \
        test -e "$work/lock-ready"
    echo "checked: another Windows process holds the $kind lock"
}

lock_holder_ended() { ! kill -0 "$lock_holder_pid" 2>/dev/null; }

release_lock() {
    : >"$work/lock-release"
    await "the lock holder to give the lock up" lock_holder_ended
    local status=0
    wait "$lock_holder_pid" || status=$?
    [ "$status" -eq 0 ] ||
        fail "the lock holder ended with status $status: $(cat "$work/lock-holder.log")"
    echo "checked: the lock released"
}

# On a fresh sample database: log in, then 添加 张三 three times. While another Windows process
# holds an exclusive lock, the file cannot even be read: after the busy time-out the open fails
# ("数据库连接失败!") before anything is enrolled. While it holds the write lock, the file is
# read and the user enrolled, but the write fails after the busy time-out with the text for a
# locked file. Neither stores a row; once the lock is released, the next 添加 (the name box
# kept the name) stores 张三 with the second enrolment's template.
run_locked_file() {
    wine=$1
    local sim=$2 sampledb=$3 holder=$4
    work=$5
    mkdir -p "$work"
    start_x_server
    fresh_sample_database "$sampledb"

    step "login"
    bind_characters 张三
    start_program "$sim"
    local login
    login=$(AWAIT_SECONDS=$start_deadline_seconds await_window "$login_title")
    local main
    log_in_to_empty_list "$login" admin 123456

    step "add a user while another program holds an exclusive lock"
    take_lock "$holder" exclusive
    # Check box -> name box; then list -> 添加.
    keys "$main" Tab
    type_text "$main" 张三
    keys "$main" Tab Tab space
    # Framework boxes: the program's file name is their caption.
    answer_box kestrel-sim 数据库连接失败!
    expect_windows "$main_title"
    release_lock
    await_rows "no user stored while the file was locked" "$user_rows" ""

    step "add a user while another program holds the write lock"
    take_lock "$holder" write
    # The focus went back to 添加.
    keys "$main" space
    answer_box kestrel-sim "数据库文件已被其他程序锁定，请稍后再试。(SQLITE_BUSY: database is locked)"
    expect_windows "$main_title"
    # Others may read meanwhile.
    await_rows "no user stored while the file was locked" "$user_rows" ""

    step "the lock released, add again"
    release_lock
    keys "$main" space
    await_rows "张三 with the second template" "$user_rows" "张三|$(expected_template 1)"
    expect_windows "$main_title"

    step "Esc ends the program"
    keys "$main" Escape
    await_program_end
    await_rows "张三 kept" "$user_rows" "张三|$(expected_template 1)"
    step "passed"
}

# --- the delivery -----------------------------------------------------------------------------

# A Windows path of the prefix as a Linux path.
linux_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# A Windows environment variable of the prefix, as Wine's programs see it.
windows_variable() { "$wine" cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r'; }

# Without a database: 登录 gives "数据库连接失败!" in a framework box, whose caption must be
# $2, the program's file name without its extension.
check_caption() {
    local program=$1 caption=$2
    rm -f "$(database_folder)/Halden.MDB" "$(database_folder)/Halden.MDB-journal"
    start_program "$program"
    local login
    login=$(AWAIT_SECONDS=$start_deadline_seconds await_window "$login_title")
    keys "$login" Return
    answer_box "$caption" 数据库连接失败!
    echo "checked: the framework box's caption is $caption"
    expect_windows "$login_title"
    keys "$login" Escape
    await_program_end
}

# True when the Start-menu link names the program's file (UTF-16 inside the link).
link_names() {
    local pattern
    pattern=$(printf '%s' "$2" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 | tr -d ' \n')
    od -An -tx1 "$1" | tr -d ' \n' | grep -q "$pattern"
}

# The shortcut $1 leads, in Unicode, to the file $3 in the Windows folder $2 and starts in $2.
# Wine itself cannot start it under a locale whose code page lacks the file name's characters:
# its shell runs the shortcut's ANSI local path (the code page's "?" in place of each Chinese
# character), never the item list that Windows' shell runs.
check_shortcut() {
    local output
    output=$(python3 "$(dirname "$0")/check-shortcut.py" "$1" "$2\\$3" "$2" 2>&1) ||
        fail "the shortcut $(basename "$1") does not lead to $2\\$3: $output"
    echo "$output"
    echo "checked: the shortcut $(basename "$1") leads to $2\\$3 (Unicode item list)"
}

# The process of the installed program, started otherwise than by start_program: its pid.
installed_program_pid() { pgrep -f '\\Kestrel\\指纹仪管理软件\.exe' | head -n1; }
installed_program_running() { [ -n "$(installed_program_pid)" ]; }

# The Start-menu shortcut $1 opened as Windows' shell opens it, by kestrel-open-shortcut.exe
# ($2): under this locale (C.UTF-8) the installed program must start and show its login dialog;
# Esc ends it.
start_from_shortcut() {
    local shortcut=$1 opener=$2
    "$wine" "$opener" "$("$wine" winepath -w "$shortcut" 2>/dev/null | tr -d '\r')" \
        </dev/null >"$work/open-shortcut.log" 2>&1 ||
        fail "the shortcut cannot be opened: $(cat "$work/open-shortcut.log")"
    local login
    login=$(AWAIT_SECONDS=$start_deadline_seconds await_window "$login_title")
    installed_program_running || fail "the login dialog is not the installed program's"
    expect_windows "$login_title"
    echo "checked: the shortcut started the installed program under LANG=${LANG:-}"
    keys "$login" Escape
    await_closed "$login" "$login_title"
    await "the program started from the shortcut to end" eval '! installed_program_running'
}

run_delivery() {
    wine=$1
    local installer=$2
    work=$3
    local opener=$4
    mkdir -p "$work"
    start_x_server

    local folder menu
    folder="$(linux_path "$(windows_variable ProgramFiles)")/Kestrel"
    menu="$(linux_path "$(windows_variable ProgramData)")"
    menu="$menu/Microsoft/Windows/Start Menu/Programs/Kestrel"
    if [ -e "$folder/Uninstall.exe" ]; then
        step "an earlier installation removed"
        local windows_folder
        windows_folder=$("$wine" winepath -w "$folder" | tr -d '\r')
        timeout 120 "$wine" "$folder/Uninstall.exe" /S "_?=$windows_folder" \
            </dev/null >"$work/uninstall-earlier.log" 2>&1 || true
        rm -rf "$folder" "$menu"
    fi

    # A key that an installer of an earlier build left in this prefix would hide one left now.
    "$wine" reg delete 'HKLM\Software\Kestrel developers' /f </dev/null >/dev/null 2>&1 || true

    step "a silent installation"
    timeout 120 "$wine" "$installer" /S </dev/null >"$work/install.log" 2>&1 ||
        fail "the installer failed: $(cat "$work/install.log")"
    [ -f "$folder/指纹仪管理软件.exe" ] || fail "no $folder/指纹仪管理软件.exe"
    [ -f "$folder/Uninstall.exe" ] || fail "no uninstaller in $folder"
    [ ! -e "$folder/demo" ] || fail "the demo was installed, though its component is off"
    [ -f "$menu/指纹管理.lnk" ] || fail "no Start-menu shortcut $menu/指纹管理.lnk"
    link_names "$menu/指纹管理.lnk" 指纹仪管理软件.exe ||
        fail "the shortcut 指纹管理 does not lead to 指纹仪管理软件.exe"
    check_shortcut "$menu/指纹管理.lnk" "$(windows_variable ProgramFiles)\Kestrel" 指纹仪管理软件.exe
    [ -f "$menu/卸载指纹管理.lnk" ] || fail "no Start-menu shortcut $menu/卸载指纹管理.lnk"
    echo "checked: 指纹仪管理软件.exe, the uninstaller and the shortcuts 指纹管理 and 卸载指纹管理 installed"


    step "the program started from its Start-menu shortcut"
    start_from_shortcut "$menu/指纹管理.lnk" "$opener"

    step "the installed program's message-box caption"
    check_caption "$folder/指纹仪管理软件.exe" 指纹仪管理软件

    step "the uninstaller"
    # It copies itself elsewhere and returns at once: its work is awaited.
    timeout 120 "$wine" "$folder/Uninstall.exe" /S </dev/null >"$work/uninstall.log" 2>&1 ||
        fail "the uninstaller failed: $(cat "$work/uninstall.log")"
    await "the uninstaller to remove the program" test ! -e "$folder/指纹仪管理软件.exe"
    await "the uninstaller to remove the shortcut" test ! -e "$menu/指纹管理.lnk"
    await "the uninstaller to remove the Start-menu folder" test ! -e "$menu"
    await "the uninstaller to remove the installation folder" test ! -e "$folder"
    local key
    for key in 'HKLM\Software\Kestrel developers' \
               'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrel'; do
        ! "$wine" reg query "$key" </dev/null >/dev/null 2>&1 || fail "the registry key $key is left"
    done
    echo "checked: the program, its folder, its shortcuts and its registry keys removed"
    step "passed"
}

case "$mode" in
session) run_session "$@" ;;
locked-file) run_locked_file "$@" ;;
delivery) run_delivery "$@" ;;
*)
    echo "usage: whole-program.sh session|locked-file|delivery ..." >&2
    exit 2
    ;;
esac
