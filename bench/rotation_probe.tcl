# Fed to the shell ahead of the engine's GUI script: once the interface is
# up, it sets the resolution to 100, then presses "x+" several times, timing
# each from the rotation line to the picture drawn (the last item made and
# "update idletasks" done). Then, in the same shell, it times a `source` of
# the commands of the last redraw as the engine wrote them, taken from the
# copy of the engine's output in the file named by ROTATION_PROBE_LOG. The
# two lists of times, in ms, go to the file named by ROTATION_PROBE_OUT, one
# line each; then it quits. With ROTATION_PROBE_HIDDEN set, hidden lines are
# switched on first; with ROTATION_PROBE_COLOURS set, colours by height.

namespace eval rotation_probe {
    # The axes, which the engine draws last: marker, line, marker, ... marker.
    variable axes [lrepeat 7 rectangle line]
    lappend axes rectangle
    variable left 7
    variable times {}
    variable start 0
}

# Polls until the canvas holds a whole redraw begun after the mark was set:
# the mark is gone and the last items made are the whole axes. Items are made
# in the order written, whether one by one or joined, so nothing is missing
# then.
proc rotation_probe::wait_drawn {then} {
    variable axes
    set all [.canvas find all]
    # With hidden lines some of the axes may be hidden; the default shell,
    # the only one timed so, has the whole redraw once the mark is gone.
    set hidden [info exists ::env(ROTATION_PROBE_HIDDEN)]
    if {[llength [.canvas find withtag probe_mark]] == 0
            && ($hidden
                || [lmap item [lrange $all end-14 end] {.canvas type $item}]
                   eq $axes)} {
        update idletasks
        uplevel #0 $then
    } else {
        after 1 [list rotation_probe::wait_drawn $then]
    }
}

proc rotation_probe::mark {} {
    .canvas create line 0 0 0 0 -tags probe_mark
}

proc rotation_probe::begin {} {
    if {[info procs ::apply] eq "" || [llength [.canvas find all]] == 0} {
        after 50 rotation_probe::begin
        return
    }
    mark
    set ::RES 100
    if {[info exists ::env(ROTATION_PROBE_HIDDEN)]} {
        set ::HIDDEN 1
        send::H 1
    }
    if {[info exists ::env(ROTATION_PROBE_COLOURS)]} {
        send::C 1
    }
    ::apply
    wait_drawn rotation_probe::press
}

proc rotation_probe::press {} {
    variable start
    mark
    set start [clock microseconds]
    set ::xrot [expr {$::xrot + $::IR}]
    send::x $::xrot
    wait_drawn rotation_probe::done
}

proc rotation_probe::done {} {
    variable start
    variable times
    variable left
    lappend times [expr {([clock microseconds] - $start) / 1000.0}]
    if {[incr left -1] > 0} {
        after 20 rotation_probe::press
        return
    }
    after 20 rotation_probe::time_source
}

# The last redraw's commands, from its canvas clear to the end of the log.
proc rotation_probe::last_pass {} {
    set in [open $::env(ROTATION_PROBE_LOG) r]
    set text [read $in]
    close $in
    set clear [string last "\n.canvas delete all\n" $text]
    return [string range $text [expr {$clear + 1}] end]
}

proc rotation_probe::time_source {} {
    variable times
    set file $::env(ROTATION_PROBE_LOG).pass
    set out [open $file w]
    puts -nonewline $out [last_pass]
    close $out
    set sourced {}
    for {set i 0} {$i < 7} {incr i} {
        update
        set begin [clock microseconds]
        uplevel #0 [list source $file]
        update idletasks
        lappend sourced [expr {([clock microseconds] - $begin) / 1000.0}]
    }
    set out [open $::env(ROTATION_PROBE_OUT) w]
    puts $out $times
    puts $out $sourced
    close $out
    send::q
    destroy .
}

after 100 rotation_probe::begin
