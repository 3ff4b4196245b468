# Read by the shell under test before anything the engine writes, this gives
# the GUI tests their view into it and changes nothing the interface relies
# on. In the folder named by GUI_HOOK_DIR it:
#  - appends every line that the interface prints for the engine to
#    upstream.log, once the shell has taken it;
#  - writes "PORT PID" into the file port: a localhost port on which the
#    shell answers queries, and its own process id. A query is one line of
#    Tcl, evaluated at global level; the answer is "ok LENGTH" or
#    "error LENGTH", a newline, then LENGTH bytes of UTF-8. The query
#    "gui_hook_sync" is answered (empty) once the shell has run every input
#    event and every line of its input that came before it;
# and a background error is printed on standard error, where the shells
# print the error of a failed command, instead of opening Tk's dialog.

namespace eval ::gui_hook {
    variable dir $::env(GUI_HOOK_DIR)
    variable upstream [open [file join $dir upstream.log] a]
    fconfigure $upstream -buffering none -translation lf -encoding utf-8
}
# The interface sees the environment that the engine passed on.
unset ::env(GUI_HOOK_DIR)

rename ::puts ::gui_hook::real_puts

proc ::puts {args} {
    uplevel 1 [list ::gui_hook::real_puts {*}$args]
    set words $args
    set end \n
    if {[lindex $words 0] eq "-nonewline"} {
        set words [lrange $words 1 end]
        set end ""
    }
    if {[llength $words] == 1 || [lindex $words 0] eq "stdout"} {
        ::gui_hook::real_puts -nonewline $::gui_hook::upstream \
            [lindex $words end]$end
    }
}

proc ::gui_hook::background_error {message options} {
    ::gui_hook::real_puts stderr "background error: $message"
}
interp bgerror {} ::gui_hook::background_error

proc ::gui_hook::accept {channel address port} {
    fconfigure $channel -translation binary -blocking 1 -buffering none
    fileevent $channel readable [list ::gui_hook::answer $channel]
}

proc ::gui_hook::answer {channel} {
    if {[gets $channel line] < 0} {
        close $channel
        return
    }
    if {$line eq "gui_hook_sync"} {
        # A round trip to the X server brings in every input event made
        # before it; the answer goes once those and all that waits on
        # standard input have run, when the shell is next idle. Deferred so,
        # it also goes when one of them opens a dialog that waits.
        winfo pointerxy .
        after idle [list ::gui_hook::synced $channel]
        return
    }
    set status ok
    if {[catch {uplevel #0 [encoding convertfrom utf-8 $line]} result]} {
        set status error
    }
    ::gui_hook::reply $channel $status $result
}

proc ::gui_hook::synced {channel} {
    # The geometry and drawing that the events asked for come first.
    update idletasks
    ::gui_hook::reply $channel ok ""
}

proc ::gui_hook::reply {channel status result} {
    set bytes [encoding convertto utf-8 $result]
    if {[catch {
        ::gui_hook::real_puts -nonewline $channel \
            "$status [string length $bytes]\n$bytes"
        flush $channel
    }]} {
        catch {close $channel}
    }
}

# For the tests: "TYPE/FILL COUNT" pairs of what the canvas shows, sorted.
# A line counts once per segment, so the count is the same whether a shell
# makes one item per segment, joins segments into longer lines, or puts
# separate segments of one colour into one "segments" item (the default
# shell's own type, counted as the lines it stands for).
proc gui_hook_items {} {
    set counts {}
    foreach item [.canvas find all] {
        set type [.canvas type $item]
        set pieces 1
        if {$type eq "line"} {
            set pieces [expr {[llength [.canvas coords $item]] / 2 - 1}]
        } elseif {$type eq "segments"} {
            # Each run of segments in its colour, the rest in -fill.
            set pieces [expr {[llength [.canvas coords $item]] / 4}]
            foreach {colour count} [.canvas itemcget $item -colours] {
                set count [expr {min($count, $pieces)}]
                if {$count > 0} {dict incr counts line/$colour $count}
                incr pieces -$count
            }
            if {$pieces > 0} {
                dict incr counts line/[.canvas itemcget $item -fill] $pieces
            }
            continue
        }
        dict incr counts $type/[.canvas itemcget $item -fill] $pieces
    }
    return [lsort -stride 2 $counts]
}

# For the tests: every line segment ("x1 y1 x2 y2") and rectangle of the
# canvas, one to a line, sorted, so that pictures compare alike whether a
# shell made one item per segment or joined segments into longer lines.
proc gui_hook_segments {} {
    set shapes {}
    foreach item [.canvas find all] {
        if {[.canvas itemcget $item -state] eq "hidden"} continue
        set coords [.canvas coords $item]
        if {[.canvas type $item] eq "segments"} {
            foreach {x1 y1 x2 y2} $coords {
                lappend shapes [list $x1 $y1 $x2 $y2]
            }
            continue
        }
        if {[.canvas type $item] ne "line"} {
            lappend shapes $coords
            continue
        }
        for {set i 0} {$i + 3 < [llength $coords]} {incr i 2} {
            lappend shapes [lrange $coords $i [expr {$i + 3}]]
        }
    }
    return [join [lsort $shapes] \n]
}

# For the tests: the types of the canvas items wholly inside a rectangle.
proc gui_hook_enclosed {x1 y1 x2 y2} {
    set types {}
    foreach item [.canvas find enclosed $x1 $y1 $x2 $y2] {
        set type [.canvas type $item]
        if {$type eq "segments"} {set type line}
        lappend types $type
    }
    return [lsort $types]
}

# For the tests: 1 once the interface has nothing to send of its own accord:
# no line waits to go, no redraw is awaited, and no re-centre after a resize
# is due (none is timed, and the canvas has the size that the last one saw).
proc gui_hook_idle {} {
    expr {[view::idle] && $::view::resize_timer ni [after info]
          && $::view::size eq "[winfo width .canvas]x[winfo height .canvas]"}
}

# The port goes into place whole, so a reader never sees half of it.
proc ::gui_hook::listen {} {
    variable dir
    variable server [socket -server ::gui_hook::accept -myaddr 127.0.0.1 0]
    set port_file [file join $dir port]
    set out [open $port_file.tmp w]
    ::gui_hook::real_puts $out "[lindex [fconfigure $server -sockname] 2] [pid]"
    close $out
    file rename -force $port_file.tmp $port_file
}
::gui_hook::listen
