# Fed to the shell ahead of the engine's GUI script: once the interface is
# up, it sets the resolution to 100, then presses "x+" several times, timing
# each from the rotation line to the picture drawn (the last item made and
# "update idletasks" done). Then, in the same shell, it times a `source` of
# the commands of the last redraw as the engine wrote them, taken from the
# copy of the engine's output in the file named by ROTATION_PROBE_LOG. The
# two lists of times, in ms, go to the file named by ROTATION_PROBE_OUT, one
# line each; then it quits. With ROTATION_PROBE_HIDDEN set, hidden lines are
# switched on first; with ROTATION_PROBE_COLOURS set, colours by height; and
# ROTATION_PROBE_FUNCTION, if set, is drawn in place of the start-up function.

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
# then. Each poll looks items up by id, which costs the same however many
# items the canvas holds, so that the probe takes no more time from a redraw
# of many items than from one of few.
proc rotation_probe::wait_drawn {then} {
    variable axes
    variable mark_id
    # With hidden lines some of the axes may be hidden; the default shell,
    # the only one timed so, has the whole redraw once the mark is gone.
    set hidden [info exists ::env(ROTATION_PROBE_HIDDEN)]
    if {[.canvas type $mark_id] eq ""} {
        set last [last_id]
        set types {}
        if {$last == $mark_id} {
            # Something else took the ids next to the mark: look at all.
            set ids [lrange [.canvas find all] end-14 end]
        } else {
            set ids {}
            for {set id [expr {$last - 14}]} {$id <= $last} {incr id} {
                lappend ids $id
            }
        }
        foreach id $ids {
            lappend types [.canvas type $id]
        }
        if {$hidden || $types eq $axes} {
            update idletasks
            uplevel #0 $then
            return
        }
    }
    after 1 [list rotation_probe::wait_drawn $then]
}

# The highest id on the canvas. The canvas numbers its items in the order
# made, and the redraw after the mark made all of its items after it, so
# from the mark's id on every id is taken up to the highest: found by
# doubling the step, then halving.
proc rotation_probe::last_id {} {
    variable mark_id
    set low $mark_id
    set step 1
    while {[.canvas type [expr {$low + $step}]] ne ""} {
        incr low $step
        set step [expr {2 * $step}]
    }
    set high [expr {$low + $step}]
    while {$high - $low > 1} {
        set middle [expr {($low + $high) / 2}]
        if {[.canvas type $middle] ne ""} {
            set low $middle
        } else {
            set high $middle
        }
    }
    return $low
}

proc rotation_probe::mark {} {
    variable mark_id
    set mark_id [.canvas create line 0 0 0 0 -tags probe_mark]
}

proc rotation_probe::begin {} {
    if {[info procs ::apply] eq "" || [llength [.canvas find all]] == 0} {
        after 50 rotation_probe::begin
        return
    }
    # Each switch is answered with a pass of its own: one at a time, each
    # waited for, so that no pass from before is taken for a press's.
    set switches {}
    if {[info exists ::env(ROTATION_PROBE_HIDDEN)]} {
        set ::HIDDEN 1
        lappend switches {send::H 1}
    }
    if {[info exists ::env(ROTATION_PROBE_COLOURS)]} {
        lappend switches {send::C 1}
    }
    switch_on $switches
}

# Sends the first switch and waits for its pass, then the rest; then the
# full update.
proc rotation_probe::switch_on {switches} {
    if {[llength $switches] == 0} {
        full_update
        return
    }
    mark
    uplevel #0 [lindex $switches 0]
    wait_drawn [list rotation_probe::switch_on [lrange $switches 1 end]]
}

proc rotation_probe::full_update {} {
    mark
    set ::RES 100
    if {[info exists ::env(ROTATION_PROBE_FUNCTION)]} {
        set ::f $::env(ROTATION_PROBE_FUNCTION)
    }
    ::apply
    # The full update is three groups, each answered with a pass: give the
    # last time to be drawn before the first press.
    wait_drawn {after 300 rotation_probe::press}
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
