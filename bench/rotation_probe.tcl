# Fed to the shell ahead of the engine's GUI script: once the interface is up,
# it sets the resolution to 100, then presses "x+" several times, timing each
# from the rotation line to the last item of its redraw on the canvas. The
# times, in ms, go to the file named by ROTATION_PROBE_OUT; then it quits.

namespace eval rotation_probe {
    variable items 19815 ;# 19,800 mesh segments, 8 axis markers, 7 axis lines
    variable left 7
    variable times {}
    variable start 0
}

# Polls until the canvas holds a whole redraw begun after the mark was set.
proc rotation_probe::wait_drawn {then} {
    variable items
    if {[llength [.canvas find withtag probe_mark]] == 0
            && [llength [.canvas find all]] == $items} {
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
    ::apply
    wait_drawn rotation_probe::press
}

proc rotation_probe::press {} {
    variable start
    mark
    set start [clock microseconds]
    set ::xrot [expr {$::xrot + $::IR}]
    puts x$::xrot
    flush stdout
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
    set out [open $::env(ROTATION_PROBE_OUT) w]
    puts $out [join $times \n]
    close $out
    puts q
    flush stdout
    destroy .
}

after 100 rotation_probe::begin
