# The live view: the picture turns and moves under the mouse, the wheel
# zooms, keys act as the control panel's buttons, the picture is re-centred
# after a resize, and it can be saved. Every line for the engine is one that
# a button sends too.
namespace eval view {
    # The kinds of line (below, in send) still to go out, oldest first; each
    # carries its setting's value as it is when the line goes.
    variable pending {}
    # 1 from sending a line until its redraw has arrived.
    variable waiting 0
    # 1 once the mouse button is up: what is pending goes out together, as
    # soon as the redraw before it has begun.
    variable hurry 0
    variable sent_at 0
    # After this many milliseconds without a sign of its redraw, a line is
    # taken as lost, so the queue never stalls.
    variable patience 3000
    # The drag in progress: its mode and start point, and the settings that
    # it started from; empty while no button is down.
    variable drag {}
    # The canvas size that the last full update carried, and the timer that
    # waits for a resize to settle.
    variable size ""
    variable resize_timer ""
}

# The line of one kind, with the value that its setting holds now ("apply":
# the full update; {open PATH} and {save PATH}: a view file for the engine
# to open or to save, with the background, which only the GUI changes);
# the senders are made from the engine's protocol table.
proc view::send {kind} {
    global xrot yrot zrot ZOOM RES EXAG HIDDEN NUMBERS BY_HEIGHT
    global minx maxx miny maxy BACKGROUND
    switch -- [lindex $kind 0] {
        x {send::x $xrot}
        y {send::y $yrot}
        z {send::z $zrot}
        t {send::t}
        Z {send::Z $ZOOM}
        R {send::R $RES}
        E {send::E $EXAG}
        D {send::D $minx $maxx $miny $maxy}
        H {send::H $HIDDEN}
        N {send::N $NUMBERS}
        C {send::C $BY_HEIGHT}
        apply {full_update}
        open {send::O [lindex $kind 1]}
        save {
            send::B [string trim $BACKGROUND]
            send::W [lindex $kind 1]
        }
    }
}

# Asks for the line of a kind to go out. It goes at once unless a redraw is
# awaited; then it waits, merged with an earlier wish of its kind, so that a
# hand or a held key never puts more than one redraw in flight. "t" zeroes
# the angles, so it takes the place of their pending lines.
proc view::want {kind} {
    variable pending
    if {$kind eq "t"} {
        set pending [lsearch -all -inline -not -regexp $pending {^[xyz]$}]
    }
    if {$kind ni $pending} {
        lappend pending $kind
    }
    pump
}

# 1 when no line waits to go and no redraw is awaited.
proc view::idle {} {
    variable pending
    variable waiting
    expr {![llength $pending] && !$waiting}
}

proc view::pump {} {
    variable pending
    variable waiting
    variable hurry
    variable sent_at
    if {![llength $pending]} {
        set hurry 0
        return
    }
    if {$waiting} {
        return
    }
    # One line a redraw while the hand moves, so the angles take turns.
    if {$hurry} {
        set kinds $pending
        set pending {}
        set hurry 0
    } else {
        set pending [lassign $pending first]
        set kinds [list $first]
    }
    foreach kind $kinds {
        send $kind
    }
    # Every pass of the engine begins with ".canvas delete all", which takes
    # this hidden item away: while it is there, the redraw has not begun.
    .canvas create line 0 0 0 0 -state hidden -tags view_pending
    set waiting 1
    set sent_at [clock milliseconds]
    after 15 view::watch
}

proc view::watch {} {
    variable waiting
    variable sent_at
    variable patience
    variable hurry
    if {![winfo exists .canvas]} {
        return
    }
    if {[llength [.canvas find withtag view_pending]]
            && [clock milliseconds] - $sent_at < $patience} {
        after 15 view::watch
        return
    }
    .canvas delete view_pending
    if {$hurry} {
        set waiting 0
        pump
    } else {
        # The shell is idle once the rest of the redraw has arrived and has
        # been painted; only then does the next line go.
        after idle view::ready
    }
}

proc view::ready {} {
    variable waiting
    set waiting 0
    pump
}

# Every control of the control panel and every key, one row each: the
# widget and its label (none for a key of a menu entry), its width ("check":
# a check button on the setting that the update flips), the keys that act
# as it, the kind of line that it sends ("-": none; see send) and the change
# of the settings that comes first, run at global level.
set view::actions {
    .controls.frame1.framex.x1 "x+" 8 {<Up>} x {set xrot [expr $xrot + $IR]}
    .controls.frame1.framex.x2 "x-" 8 {<Down>} x {set xrot [expr $xrot - $IR]}
    .controls.frame1.framey.y1 "y+" 8 {<Right>} y {set yrot [expr $yrot + $IR]}
    .controls.frame1.framey.y2 "y-" 8 {<Left>} y {set yrot [expr $yrot - $IR]}
    .controls.frame1.framez.z1 "z+" 8 {<Prior>} z {set zrot [expr $zrot + $IR]}
    .controls.frame1.framez.z2 "z-" 8 {<Next>} z {set zrot [expr $zrot - $IR]}
    .controls.frame1.framet.topo "topographical" {} {<Home> <Key-t>} t
        {set xrot [expr 0.0];set yrot $xrot;set zrot $xrot}
    .controls.frame2.framezoom.zoom1 "zoom +" 8 {<plus> <equal> <KP_Add>} Z
        {set ZOOM [expr $ZOOM +$IZ]}
    .controls.frame2.framezoom.zoom2 "zoom -" 8 {<minus> <KP_Subtract>} Z
        {set ZOOM [expr $ZOOM -$IZ]}
    .controls.frame2.frameres.res1 "res. +" 8 {<bracketright>} R
        {incr RES $IRES}
    .controls.frame2.frameres.res2 "res. -" 8 {<bracketleft>} R
        {if {[expr $RES - $IRES] >= 2} {incr RES -$IRES}}
    .controls.frame2.frameexag.exag1 "exag. +" 8 {<Shift-Up>} E
        {set EXAG [expr $EXAG +$IE]}
    .controls.frame2.frameexag.exag2 "exag. -" 8 {<Shift-Down>} E
        {set EXAG [expr $EXAG -$IE]}
    .controls.shift.shift1.7 "x+" 4 {<Control-Right>} D
        {set minx [expr $minx + $I];set maxx [expr $maxx + $I]}
    .controls.shift.shift1.8 "x-" 4 {<Control-Left>} D
        {set minx [expr $minx - $I];set maxx [expr $maxx - $I]}
    .controls.shift.shift1.9 "y+" 4 {<Control-Up>} D
        {set miny [expr $miny + $I];set maxy [expr $maxy + $I]}
    .controls.shift.shift1.0 "y-" 4 {<Control-Down>} D
        {set miny [expr $miny - $I];set maxy [expr $maxy - $I]}
    .controls.shift.shift2.a "x+y+" 4 {} D
        {set minx [expr $minx + $I];set maxx [expr $maxx + $I];set miny [expr $miny + $I];set maxy [expr $maxy + $I]}
    .controls.shift.shift2.d "x+y-" 4 {} D
        {set minx [expr $minx + $I];set maxx [expr $maxx + $I];set miny [expr $miny - $I];set maxy [expr $maxy - $I]}
    .controls.shift.shift2.e "x-y+" 4 {} D
        {set minx [expr $minx - $I];set maxx [expr $maxx - $I];set miny [expr $miny + $I];set maxy [expr $maxy + $I]}
    .controls.shift.shift2.b "x-y-" 4 {} D
        {set minx [expr $minx - $I];set maxx [expr $maxx - $I];set miny [expr $miny - $I];set maxy [expr $maxy - $I]}
    .controls.action.update "refresh" 15 {<Key-r> <F5>} apply {}
    .controls.hidden "hidden lines" check {<Key-h>} H
        {set HIDDEN [expr {!$HIDDEN}]}
    .controls.switches.numbers "numbers on axes" check {<Key-n>} N
        {set NUMBERS [expr {!$NUMBERS}]}
    .controls.switches.by_height "colour by height" check {<Key-c>} C
        {set BY_HEIGHT [expr {!$BY_HEIGHT}]}
    {} {} {} {<Control-s>} - view::save_dialog
    {} {} {} {<Control-q>} - quit
    {} {} {} {<F1>} - view::open_help
}

# The row of a control's widget: {kind update}.
proc view::action_of {widget} {
    variable actions
    foreach {w label width keys kind update} $actions {
        if {$w eq $widget} {
            return [list $kind $update]
        }
    }
    error "no control $widget"
}

# A control's action: its update, then its line through the queue.
proc view::act {kind update} {
    uplevel #0 $update
    if {$kind ne "-"} {
        want $kind
    }
}

# Makes the controls whose widgets are parent or lie inside it. A check
# button flips its setting itself before it acts.
proc view::make_controls {parent} {
    variable actions
    foreach {widget label width keys kind update} $actions {
        if {$widget ne $parent && ![string match $parent.* $widget]} {
            continue
        }
        if {$width eq "check"} {
            regexp {^set (\S+)} $update -> setting
            checkbutton $widget -text $label -variable $setting \
                -command [list view::act $kind {}]
            continue
        }
        button $widget -text $label -bg grey \
            -command [list view::act $kind $update]
        if {$width ne ""} {
            $widget configure -width $width
        }
    }
}

# A key acts as its control, unless typed into an entry, where it is text.
proc view::key {window kind update} {
    if {[winfo class $window] in {Entry Spinbox Text TEntry}} {
        return
    }
    act $kind $update
}

# The keys of a toplevel (its binding tag, which its widgets share).
proc view::bind_keys {tag} {
    variable actions
    foreach {widget label width keys kind update} $actions {
        foreach key $keys {
            bind $tag $key [list view::key %W $kind $update]
        }
    }
}

# The help text belongs to the control panel, which opens with it.
proc view::open_help {} {
    if {![llength [info commands ::help]]} {
        controls
    }
    help
}

proc view::round6 {value} {
    return [expr {round($value * 1e6) / 1e6}]
}

# Button 1 on the canvas: "turn" or, with Shift, "shift" the domain. A drag
# works from the settings at its start, so nothing drifts while it lasts.
proc view::press {mode x y} {
    global xrot yrot zrot ZOOM minx maxx miny maxy
    variable drag
    set drag {}
    set start [dict create mode $mode x $x y $y]
    foreach name {xrot yrot zrot ZOOM minx maxx miny maxy} {
        # A setting typed as text that is no finite number makes the drag do
        # nothing.
        set value [set $name]
        if {![string is double -strict $value]
                || [catch {expr {abs($value) < 1e300}} finite] || !$finite} {
            return
        }
        dict set start $name $value
    }
    set drag $start
}

proc view::motion {x y} {
    variable drag
    if {![dict size $drag]} {
        return
    }
    set dx [expr {$x - [dict get $drag x]}]
    set dy [expr {$y - [dict get $drag y]}]
    if {[dict get $drag mode] eq "turn"} {
        turn_by $dx $dy
    } else {
        shift_by $dx $dy
    }
}

proc view::release {} {
    variable drag
    variable hurry
    if {![dict size $drag]} {
        return
    }
    set drag {}
    set hurry 1
    pump
}

# The picture turns with the hand: the last rotation the engine applies is
# about the x angle, the screen's level axis, so a vertical drag turns about
# it exactly; a horizontal drag turns the y angle, about the axis that the
# screen shows upright. A drag across the canvas is half a turn.
proc view::turn_by {dx dy} {
    global xrot yrot
    variable drag
    set pi [expr {acos(-1)}]
    # An angle that the drag has not moved keeps its text as it was.
    set x [dict get $drag xrot]
    if {$dy != 0} {
        set x [round6 [expr {$x - $pi * $dy / max(1, [winfo height .canvas])}]]
    }
    set y [dict get $drag yrot]
    if {$dx != 0} {
        set y [round6 [expr {$y - $pi * $dx / max(1, [winfo width .canvas])}]]
    }
    if {$x ne $xrot} {
        set xrot $x
        want x
    }
    if {$y ne $yrot} {
        set yrot $y
        want y
    }
}

# The domain moves so that the surface follows the pointer: the step in the
# x-y plane whose projection (the engine's rotation, times the zoom) is the
# pointer's step on the screen.
proc view::shift_by {dx dy} {
    global minx maxx miny maxy
    variable drag
    set ca [expr {cos([dict get $drag xrot])}]
    set sa [expr {sin([dict get $drag xrot])}]
    set cb [expr {cos([dict get $drag yrot])}]
    set sb [expr {sin([dict get $drag yrot])}]
    set cg [expr {cos([dict get $drag zrot])}]
    set sg [expr {sin([dict get $drag zrot])}]
    set zoom [dict get $drag ZOOM]
    # Screen (u, v) of a plane step (sx, sy): u = a*sx + b*sy, v = c*sx + d*sy.
    set a [expr {$cg * $cb}]
    set b [expr {$sg * $cb}]
    set c [expr {$cg * $sb * $sa - $sg * $ca}]
    set d [expr {$sg * $sb * $sa + $cg * $ca}]
    set det [expr {$a * $d - $b * $c}]
    # Seen edge on, or at zoom 0, the plane has no step to follow the hand.
    if {abs($det * $zoom) < 1e-9} {
        return
    }
    set u [expr {$dx / $zoom}]
    set v [expr {-$dy / $zoom}]
    set sx [expr {($d * $u - $b * $v) / $det}]
    set sy [expr {($a * $v - $c * $u) / $det}]
    set moved 0
    foreach {name step} [list minx $sx maxx $sx miny $sy maxy $sy] {
        set value [dict get $drag $name]
        if {$step != 0} {
            set value [round6 [expr {$value + $step}]]
        }
        if {$value ne [set $name]} {
            set $name $value
            set moved 1
        }
    }
    if {$moved} {
        want D
    }
}

# A resize sends the full update, as "refresh" does, once the size has
# stayed the same for a moment; the first size is the one that the
# start-up update carries.
proc view::resized {} {
    variable size
    variable resize_timer
    if {$size eq ""} {
        set size [winfo width .canvas]x[winfo height .canvas]
        return
    }
    after cancel $resize_timer
    set resize_timer [after 300 view::recentre]
}

proc view::recentre {} {
    variable size
    set now [winfo width .canvas]x[winfo height .canvas]
    if {$now ne $size} {
        set size $now
        apply
    }
}

# Puts a new toplevel beside the main window, right of it or else left of
# it, where the screen has room; otherwise where it would open anyway.
proc view::place_beside {top} {
    set gap 8
    wm withdraw $top
    update idletasks
    set width [winfo reqwidth $top]
    set right [expr {[winfo rootx .] + [winfo width .] + $gap}]
    set left [expr {[winfo rootx .] - $gap - $width}]
    if {$right + $width <= [winfo screenwidth $top]} {
        wm geometry $top +$right+[winfo rooty .]
    } elseif {$left >= 0} {
        wm geometry $top +$left+[winfo rooty .]
    }
    wm deiconify $top
}

bind .canvas <ButtonPress-1> {view::press turn %x %y}
bind .canvas <Shift-ButtonPress-1> {view::press shift %x %y}
bind .canvas <B1-Motion> {view::motion %x %y}
bind .canvas <ButtonRelease-1> view::release
# The wheel acts as the zoom buttons.
bind .canvas <Button-4> {
    view::act {*}[view::action_of .controls.frame2.framezoom.zoom1]
}
bind .canvas <Button-5> {
    view::act {*}[view::action_of .controls.frame2.framezoom.zoom2]
}
bind .canvas <MouseWheel> {
    if {%D > 0} {
        view::act {*}[view::action_of .controls.frame2.framezoom.zoom1]
    } elseif {%D < 0} {
        view::act {*}[view::action_of .controls.frame2.framezoom.zoom2]
    }
}
bind .canvas <Configure> view::resized
view::bind_keys .
