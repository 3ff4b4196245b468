# A windowing shell for the GUI tests. Like wish, it evaluates every complete
# command from its standard input at global level, in order, and prints the
# error of a failed command on its standard error. Besides that it:
#  - logs every line in both directions to the file named by GUI_SHELL_LOG:
#    "> " for a line read from the engine, "< " for a line printed to it,
#    "! " for an error or the end of input;
#  - answers queries on a localhost socket whose port (and this process's id)
#    it writes as "PORT PID" into the file named by GUI_SHELL_PORT_FILE. A
#    query is one line of Tcl, evaluated at global level; the answer is
#    "ok LENGTH" or "error LENGTH", a newline, then LENGTH bytes of UTF-8;
#  - ends at the end of its standard input, which the stock wish does not do
#    when it reads a pipe.

rename puts ::gui_shell_real_puts

set gui_shell_log [open $env(GUI_SHELL_LOG) a]
fconfigure $gui_shell_log -buffering line

proc gui_shell_log {direction text} {
    global gui_shell_log
    foreach line [split $text \n] {
        ::gui_shell_real_puts $gui_shell_log "$direction $line"
    }
}

# Every line the interface prints for the engine goes through here.
proc puts {args} {
    set words $args
    if {[lindex $words 0] eq "-nonewline"} {
        set words [lrange $words 1 end]
    }
    if {[llength $words] == 1 || [lindex $words 0] eq "stdout"} {
        gui_shell_log < [lindex $words end]
    }
    uplevel 1 [list ::gui_shell_real_puts {*}$args]
}

# An error in a button's command would otherwise open Tk's dialog.
proc bgerror {message} {
    gui_shell_log ! "background error: $message"
    ::gui_shell_real_puts stderr $message
}

set gui_shell_pending ""

proc gui_shell_read_stdin {} {
    global gui_shell_pending
    while {[gets stdin line] >= 0} {
        gui_shell_log > $line
        append gui_shell_pending $line \n
        if {[info complete $gui_shell_pending]} {
            set command $gui_shell_pending
            set gui_shell_pending ""
            if {[catch {uplevel #0 $command} message]} {
                gui_shell_log ! $message
                ::gui_shell_real_puts stderr $message
            }
        }
    }
    if {[eof stdin]} {
        gui_shell_log ! "end of input"
        exit 0
    }
}

proc gui_shell_accept {channel address port} {
    fconfigure $channel -translation binary -blocking 1 -buffering none
    fileevent $channel readable [list gui_shell_answer $channel]
}

proc gui_shell_answer {channel} {
    if {[gets $channel line] < 0} {
        close $channel
        return
    }
    set command [encoding convertfrom utf-8 $line]
    set status ok
    if {[catch {uplevel #0 $command} result]} {
        set status error
    }
    set bytes [encoding convertto utf-8 $result]
    if {[catch {
        ::gui_shell_real_puts -nonewline $channel "$status [string length $bytes]\n$bytes"
        flush $channel
    }]} {
        catch {close $channel}
    }
}

# For the tests: "TYPE/FILL COUNT" pairs of the canvas items, sorted.
proc gui_shell_items {} {
    set counts {}
    foreach item [.canvas find all] {
        dict incr counts [.canvas type $item]/[.canvas itemcget $item -fill]
    }
    return [lsort -stride 2 $counts]
}

# For the tests: the types of the canvas items wholly inside a rectangle.
proc gui_shell_enclosed {x1 y1 x2 y2} {
    set types {}
    foreach item [.canvas find enclosed $x1 $y1 $x2 $y2] {
        lappend types [.canvas type $item]
    }
    return [lsort $types]
}

set gui_shell_server [socket -server gui_shell_accept -myaddr 127.0.0.1 0]
set gui_shell_port [lindex [fconfigure $gui_shell_server -sockname] 2]
set port_file [open $env(GUI_SHELL_PORT_FILE).tmp w]
::gui_shell_real_puts $port_file "$gui_shell_port [pid]"
close $port_file
file rename -force $env(GUI_SHELL_PORT_FILE).tmp $env(GUI_SHELL_PORT_FILE)
unset port_file

fconfigure stdin -blocking 0
fileevent stdin readable gui_shell_read_stdin
