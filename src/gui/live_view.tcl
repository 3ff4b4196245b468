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
    # The canvas size that the last re-centre was for, and the timer that
    # waits for a resize to settle.
    variable size ""
    variable resize_timer ""
    # The canvas's smaller side that the zoom was last scaled for.
    variable zoom_side 0
    # The canvas's background as the engine holds it: at start, the same
    # as the GUI's, so the start-up update need not send it.
    variable engine_background black
    # 1 once the control panel has been made.
    variable panel_made 0
}

# The line of one kind, with the value that its setting holds now ("apply":
# the full update; "fit": the zoom that fits the picture as it is drawn
# now; {P PATH}: save the picture; {S SLOT VALUES...}, {X SLOT} and
# {M SLOT}: add or change, remove and move a further surface; {open PATH} and {save PATH}: a view file
# for the engine to open or to save, with the background, which only the
# GUI changes); the senders are made from the engine's protocol table.
proc view::send {kind} {
    global xrot yrot zrot ZOOM RES EXAG HIDDEN NUMBERS BY_HEIGHT
    global minx maxx miny maxy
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
        fit {fit}
        apply {full_update}
        P {
            # The engine draws the saved text at the canvas's size.
            send::T [view::text_size]
            send::P [lindex $kind 1]
        }
        S {send::S {*}[lrange $kind 1 end]}
        X {send::X [lindex $kind 1]}
        M {send::M [lindex $kind 1]}
        open {send::O [lindex $kind 1]}
        save {
            send_background
            send::W [lindex $kind 1]
        }
    }
}

# Tells the engine the background that the canvas is about to take, when
# it is not the one the engine holds. One that Tk does not know never goes
# out (the canvas refuses it too).
proc view::send_background {} {
    global BACKGROUND
    variable engine_background
    if {$BACKGROUND ne $engine_background
            && ![catch {winfo rgb . $BACKGROUND}]} {
        send::B $BACKGROUND
        set engine_background $BACKGROUND
    }
}

# The size in pixels of the canvas's text (its items take the default
# font), as this screen shows it: the font's points (or pixels, given as a
# negative size) at the screen's dots an inch.
proc view::text_size {} {
    set size [font actual TkDefaultFont -size]
    if {$size < 0} {
        return [expr {-$size}]
    }
    return [format %.4f [expr {$size * [tk scaling]}]]
}

# 1 for a kind of line that the engine answers without a redraw.
proc view::draws_nothing {kind} {
    expr {[lindex $kind 0] eq "P"}
}

# The path that goes to the engine for a file name the user gave. The
# engine opens it and never runs it, so a name that begins with "|" or "-"
# or holds blanks, brackets or "$" is only a name. A relative name (one that
# does not begin with "/") is taken from the shell's folder; the name is
# otherwise kept as it stands ("~", "." and doubled slashes included). A
# path goes to the engine in one line, so one with a line break (in the name
# or in the folder) opens the error window with refusal, where %name stands
# for the name as given and %path for the whole path, and gives "".
proc view::engine_path {name refusal} {
    set path $name
    if {[string index $path 0] ne "/"} {
        set path [pwd]/$path
    }
    if {[regexp {[\n\r]} $path]} {
        Error [string map [list %name $name %path $path] $refusal]
        return ""
    }
    return $path
}

# Asks for the line of a kind to go out. It goes at once unless a redraw is
# awaited; then it waits, merged with an earlier wish of its kind, so that a
# hand or a held key never puts more than one redraw in flight. "t" zeroes
# the angles, so it takes the place of their pending lines. Nothing merges
# with a line before a pending save, which keeps the picture it was asked
# for.
proc view::want {kind} {
    variable pending
    set start 0
    foreach save [lsearch -all -exact -index 0 $pending P] {
        set start [expr {$save + 1}]
    }
    set before [lrange $pending 0 [expr {$start - 1}]]
    set after [lrange $pending $start end]
    if {$kind eq "t"} {
        set after [lsearch -all -inline -not -regexp $after {^[xyz]$}]
    }
    if {$kind ni $after} {
        lappend after $kind
    }
    set pending [list {*}$before {*}$after]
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
        # A kind may be a list itself ({P PATH}).
        set kinds [lrange $pending 0 0]
        set pending [lrange $pending 1 end]
    }
    set redraws 0
    foreach kind $kinds {
        send $kind
        if {![draws_nothing $kind]} {
            set redraws 1
        }
    }
    # A save draws nothing: the next line may follow at once.
    if {!$redraws} {
        pump
        return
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
# as it, the kind of line that it sends ("-": none, or what its update sends
# itself; see send) and the change of the settings that comes first, run at
# global level. The domain shifts call domainshift, so that a user's own
# version of it is the one that they use.
set view::actions {
    .controls.frame1.framex.x1 "x+" 8 {<Up>} x {view::add xrot IR 1}
    .controls.frame1.framex.x2 "x-" 8 {<Down>} x {view::add xrot IR -1}
    .controls.frame1.framey.y1 "y+" 8 {<Right>} y {view::add yrot IR 1}
    .controls.frame1.framey.y2 "y-" 8 {<Left>} y {view::add yrot IR -1}
    .controls.frame1.framez.z1 "z+" 8 {<Prior>} z {view::add zrot IR 1}
    .controls.frame1.framez.z2 "z-" 8 {<Next>} z {view::add zrot IR -1}
    .controls.frame1.framet.topo "topographical" {} {<Home> <Key-t>} t
        {set xrot [expr {0.0}];set yrot $xrot;set zrot $xrot}
    .controls.frame2.framezoom.zoom1 "zoom +" 8 {<plus> <equal> <KP_Add>} Z
        {view::add ZOOM IZ 1}
    .controls.frame2.framezoom.zoom2 "zoom -" 8 {<minus> <KP_Subtract>} Z
        {view::add ZOOM IZ -1}
    .controls.frame2.frameres.res1 "res. +" 8 {<bracketright>} R
        {view::step_resolution 1}
    .controls.frame2.frameres.res2 "res. -" 8 {<bracketleft>} R
        {view::step_resolution -1}
    .controls.frame2.frameexag.exag1 "exag. +" 8 {<Shift-Up>} E
        {view::add EXAG IE 1}
    .controls.frame2.frameexag.exag2 "exag. -" 8 {<Shift-Down>} E
        {view::add EXAG IE -1}
    .controls.shift.shift1.7 "x+" 4 {<Control-Right>} -
        {view::move_domain 1 0; domainshift}
    .controls.shift.shift1.8 "x-" 4 {<Control-Left>} -
        {view::move_domain -1 0; domainshift}
    .controls.shift.shift1.9 "y+" 4 {<Control-Up>} -
        {view::move_domain 0 1; domainshift}
    .controls.shift.shift1.0 "y-" 4 {<Control-Down>} -
        {view::move_domain 0 -1; domainshift}
    .controls.shift.shift2.a "x+y+" 4 {} -
        {view::move_domain 1 1; domainshift}
    .controls.shift.shift2.d "x+y-" 4 {} -
        {view::move_domain 1 -1; domainshift}
    .controls.shift.shift2.e "x-y+" 4 {} -
        {view::move_domain -1 1; domainshift}
    .controls.shift.shift2.b "x-y-" 4 {} -
        {view::move_domain -1 -1; domainshift}
    .controls.action.update "refresh" 15 {<Key-r> <F5>} apply {}
    .controls.hidden "hidden lines" check {<Key-h>} H
        {set HIDDEN [expr {!$HIDDEN}]}
    .controls.switches.numbers "numbers on axes" check {<Key-n>} N
        {set NUMBERS [expr {!$NUMBERS}]}
    .controls.switches.by_height "colour by height" check {<Key-c>} C
        {set BY_HEIGHT [expr {!$BY_HEIGHT}]}
    {} {} {} {<Key-f>} fit {}
    {} {} {} {<Control-s>} - view::save_dialog
    {} {} {} {<Control-q>} - quit
    {} {} {} {<F1>} - view::open_help
}

# A setting's text as a number that Tcl reads as the engine does: in
# decimal, whatever zeros lead it (Tcl reads 010 as octal eight and 08 not
# at all), without a plus sign, with a zero before a bare point. Any other
# text comes back as it was, for expr to take or refuse as before.
proc view::decimal {text} {
    if {![regexp {^\s*([+-]?)(0*)([0-9]*)(\.[0-9]*)?([eE][+-]?[0-9]+)?\s*$} $text \
            -> sign zeros whole fraction exponent]
            || ($zeros eq "" && $whole eq "" && [string length $fraction] < 2)} {
        return $text
    }
    if {$whole eq ""} {
        set whole 0
    }
    if {$sign eq "+"} {
        set sign ""
    }
    return $sign$whole$fraction$exponent
}

# 1 when text is a finite number.
proc view::finite {text} {
    set value [decimal $text]
    expr {[string is double -strict $value]
        && ![catch {expr {abs($value) < 1e300}} finite] && $finite}
}

# A step of a button: the global setting name moves by sign (1 or -1) times
# the global step, both read in decimal.
proc view::add {name step sign} {
    upvar #0 $name setting $step by
    set setting [expr {[decimal $setting] + $sign * [decimal $by]}]
}

# "res. +" and "res. -": the resolution is a whole number, as the engine
# reads it; "res. -" stops at two points a side.
proc view::step_resolution {sign} {
    global RES IRES
    set res [expr {entier([decimal $RES]) + $sign * entier([decimal $IRES])}]
    if {$sign > 0 || $res >= 2} {
        set RES $res
    }
}

# The domain shift buttons: both bounds of an axis move by its sign (1, -1
# or 0) times the step I.
proc view::move_domain {x y} {
    if {$x != 0} {
        add minx I $x
        add maxx I $x
    }
    if {$y != 0} {
        add miny I $y
        add maxy I $y
    }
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

# The help text belongs to the control panel, which opens with it the first
# time (a panel closed since stays closed).
proc view::open_help {} {
    variable panel_made
    if {!$panel_made} {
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
        # nothing. The texts are kept as they are; the sums read them in
        # decimal.
        set value [set $name]
        if {![finite $value]} {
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
        set x [round6 [expr {[decimal $x]
            - $pi * $dy / max(1, [winfo height .canvas])}]]
    }
    set y [dict get $drag yrot]
    if {$dx != 0} {
        set y [round6 [expr {[decimal $y]
            - $pi * $dx / max(1, [winfo width .canvas])}]]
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
    set ca [expr {cos([decimal [dict get $drag xrot]])}]
    set sa [expr {sin([decimal [dict get $drag xrot]])}]
    set cb [expr {cos([decimal [dict get $drag yrot]])}]
    set sb [expr {sin([decimal [dict get $drag yrot]])}]
    set cg [expr {cos([decimal [dict get $drag zrot]])}]
    set sg [expr {sin([decimal [dict get $drag zrot]])}]
    set zoom [decimal [dict get $drag ZOOM]]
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
            set value [round6 [expr {[decimal $value] + $step}]]
        }
        if {$value ne [set $name]} {
            set $name $value
            set moved 1
        }
    }
    if {$moved} {
        domainshift
    }
}

# A resize sends the full update, as "refresh" does, once the size has
# stayed the same for a moment, with the zoom scaled to the new size; the
# first size is the one that the start-up update carries.
proc view::resized {} {
    variable size
    variable resize_timer
    variable zoom_side
    if {$size eq ""} {
        set size [winfo width .canvas]x[winfo height .canvas]
        set zoom_side [expr {min([winfo width .canvas], [winfo height .canvas])}]
        return
    }
    after cancel $resize_timer
    set resize_timer [after 300 view::recentre]
}

proc view::recentre {} {
    global f data_file
    variable size
    set width [winfo width .canvas]
    set height [winfo height .canvas]
    if {"${width}x$height" eq $size} {
        return
    }
    set size ${width}x$height
    follow_side [expr {min($width, $height)}]
    # The full update carries the zoom only with a function or points.
    if {[string trim $f] eq "" && [string trim $data_file] eq ""} {
        want Z
    }
    apply
}

# The zoom (pixels per unit) grows and shrinks with the canvas's smaller
# side, so the picture keeps its share of the window. A canvas squeezed to a
# few pixels leaves the zoom as it was for the last size that was not.
proc view::follow_side {side} {
    global ZOOM
    variable zoom_side
    set least 10
    if {$side < $least} {
        return
    }
    if {$zoom_side >= $least && [finite $ZOOM]} {
        set ZOOM [round6 [expr {[decimal $ZOOM] * $side / double($zoom_side)}]]
    }
    set zoom_side $side
}

# The key "f": the zoom at which the picture drawn now reaches 40 % of the
# canvas's smaller side from the centre, about which the zoom scales, so
# that it fills about 80 % of that side. Measured on the items' points, not
# their boxes, which reach past a line's ends by its width at any zoom. It
# goes out as the zoom line; with nothing to measure (nothing drawn, zoom 0
# or no number), the zoom stays as it is.
proc view::fit {} {
    global ZOOM
    set cx [expr {[winfo width .canvas] / 2.0}]
    set cy [expr {[winfo height .canvas] / 2.0}]
    set reach 0
    foreach item [.canvas find all] {
        # Not the hidden item that marks a redraw in flight.
        if {[.canvas itemcget $item -state] eq "hidden"} {
            continue
        }
        foreach {x y} [.canvas coords $item] {
            set reach [expr {max($reach, abs($x - $cx), abs($y - $cy))}]
        }
    }
    if {$reach >= 1 && [finite $ZOOM]} {
        set ZOOM [round6 [expr {[decimal $ZOOM] * 0.4 * min(2 * $cx, 2 * $cy)
            / $reach}]]
    }
    send::Z $ZOOM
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
