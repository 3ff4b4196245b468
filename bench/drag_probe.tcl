# Fed to the shell ahead of the engine's GUI script: once the interface is
# up, it makes the canvas 600 x 600, draws sin(x)*cos(y) at resolution 100
# (or DRAG_PROBE_FUNCTION, at DRAG_PROBE_RES), with DRAG_PROBE_SURFACES - 1
# further surfaces through it, switches on hidden lines with DRAG_PROBE_HIDDEN
# set and colours by height with DRAG_PROBE_COLOURS set, then drags the
# picture with button 1 as a hand would: a press, 60 motions 20 ms apart
# across the canvas, a release. The interface sends a redraw whenever the one
# before it has been drawn, so the redraws that a drag gets done in its time
# are the measure: from the press until the interface is idle after the
# release. Five drags, back and forth; for each, one line to the file named
# by DRAG_PROBE_OUT: its redraws, its time in ms, the CPU time in ms that
# it took the shell, the engine (the nearest vistrel3d above the shell) and
# the X server (its process id in DRAG_PROBE_X_PID; 0 without it), which
# the load of other work on the machine changes far less than the time, and
# the items on the canvas a moment after its end. Then it quits.

namespace eval drag_probe {
    variable steps 60
    variable step_ms 20
    variable drags 5
    variable redraws 0
    variable results {}
    # Clock ticks a second, for the CPU times in /proc.
    variable hz [exec getconf CLK_TCK]
}

# CPU time (user and system) in ms that process pid has used so far; 0 when
# it cannot be read.
proc drag_probe::cpu_ms {pid} {
    if {[catch {
        set in [open /proc/$pid/stat r]
        set stat [read $in]
        close $in
    }]} {
        return 0
    }
    # The fields after the command name, which may hold blanks: state first,
    # then utime and stime at 11 and 12, in clock ticks.
    set fields [string range $stat [string last ")" $stat]+2 end]
    set ticks [expr {[lindex $fields 11] + [lindex $fields 12]}]
    return [expr {$ticks * 1000.0 / $drag_probe::hz}]
}

proc drag_probe::cpu_now {} {
    set x 0
    if {[info exists ::env(DRAG_PROBE_X_PID)]} {
        set x $::env(DRAG_PROBE_X_PID)
    }
    list [cpu_ms [pid]] [cpu_ms $drag_probe::engine] [cpu_ms $x]
}

# The engine: the nearest process above the shell named vistrel3d (a
# wrapper script may stand between them); 0 when there is none.
proc drag_probe::engine_pid {} {
    set pid [pid]
    while {$pid > 1} {
        if {[catch {
            set pid [string trim [exec ps -o ppid= -p $pid]]
            set name [string trim [exec ps -o comm= -p $pid]]
        }]} {
            return 0
        }
        if {$name eq "vistrel3d"} {
            return $pid
        }
    }
    return 0
}

# Each angle line sent is one redraw.
proc drag_probe::count {args} {
    variable redraws
    incr redraws
}

# Runs then once the interface has nothing in flight and stays so for a
# moment (the full update is three groups in a row, and a resize re-centres
# a little later).
proc drag_probe::when_idle {then {calm 0}} {
    if {[info procs ::view::idle] ne "" && [view::idle]} {
        if {[incr calm] >= 40} {
            uplevel #0 $then
            return
        }
    } else {
        set calm 0
    }
    after 10 [list drag_probe::when_idle $then $calm]
}

proc drag_probe::begin {} {
    if {[info procs ::apply] eq "" || [llength [.canvas find all]] == 0} {
        after 50 drag_probe::begin
        return
    }
    .canvas configure -width 600 -height 600
    # The resize re-centres with a full update 300 ms later.
    after 400 [list drag_probe::when_idle drag_probe::set_up]
}

proc drag_probe::set_up {} {
    set ::RES 100
    set ::f {sin(x)*cos(y)}
    if {[info exists ::env(DRAG_PROBE_FUNCTION)]} {
        set ::f $::env(DRAG_PROBE_FUNCTION)
    }
    if {[info exists ::env(DRAG_PROBE_HIDDEN)]} {
        set ::HIDDEN 1
        view::want H
    }
    if {[info exists ::env(DRAG_PROBE_COLOURS)]} {
        set ::BY_HEIGHT 1
        view::want C
    }
    if {[info exists ::env(DRAG_PROBE_RES)]} {
        set ::RES $::env(DRAG_PROBE_RES)
    }
    ::apply
    # DRAG_PROBE_SURFACES=N: N surfaces in all, the further ones crossing
    # the first (a tilted plane, then a sphere).
    if {[info exists ::env(DRAG_PROBE_SURFACES)]} {
        set further {
            {function {0.3*x+0.2*y} {} {} 0 1 0 1 {} red 1}
            {parametric {2*cos(u)*cos(v)} {2*sin(u)*cos(v)} {0.7*sin(v)}
             0 6.283185307179586 -1.5707963267948966 1.5707963267948966
             {} yellow 1}
        }
        set n [expr {$::env(DRAG_PROBE_SURFACES) - 1}]
        foreach surface [lrange $further 0 [expr {$n - 1}]] {
            view::want [list S [incr slot] {*}$surface]
        }
    }
    variable engine [engine_pid]
    trace add execution ::send::x enter drag_probe::count
    trace add execution ::send::y enter drag_probe::count
    when_idle drag_probe::drag
}

proc drag_probe::drag {} {
    variable drags
    variable redraws
    variable start
    variable cpu_start
    set redraws 0
    set cpu_start [cpu_now]
    # Back and forth: every other drag goes the other way.
    set way [expr {$drags % 2 ? 1 : -1}]
    set start [clock microseconds]
    event generate .canvas <ButtonPress-1> -x 300 -y 300
    move 1 $way
}

proc drag_probe::move {step way} {
    variable steps
    variable step_ms
    set x [expr {300 + $way * 240 * $step / $steps}]
    set y [expr {300 + $way * 120 * $step / $steps}]
    # Button 1 held: the state's Button1Mask.
    event generate .canvas <Motion> -x $x -y $y -state 256
    if {$step < $steps} {
        after $step_ms [list drag_probe::move [expr {$step + 1}] $way]
        return
    }
    event generate .canvas <ButtonRelease-1> -x $x -y $y -state 256
    wait_done
}

proc drag_probe::wait_done {} {
    variable start
    variable redraws
    variable results
    variable cpu_start
    if {![view::idle]} {
        after 1 drag_probe::wait_done
        return
    }
    update idletasks
    set ms [expr {([clock microseconds] - $start) / 1000.0}]
    set cpu {}
    foreach now [cpu_now] before $cpu_start {
        lappend cpu [expr {$now - $before}]
    }
    lappend results [list $redraws $ms {*}$cpu]
    # The last redraw may still be arriving when the interface is idle: the
    # first piece of a pass ends the wait. Its items are counted later.
    after 300 drag_probe::next
}

proc drag_probe::next {} {
    variable results
    variable drags
    lset results end [linsert [lindex $results end] end \
        [llength [.canvas find all]]]
    if {[incr drags -1] > 0} {
        drag
        return
    }
    set out [open $::env(DRAG_PROBE_OUT) w]
    foreach result $results {
        puts $out $result
    }
    close $out
    send::q
    destroy .
}

after 100 drag_probe::begin
