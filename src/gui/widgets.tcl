proc about {} {
    if {[winfo exists .about]} {
        raise .about
        wm deiconify .about
        return 0
    }
    set TOP .about
    toplevel $TOP
    wm title $TOP "About Vistrel-3D"
    wm iconname $TOP "Vistrel-3D"
    frame $TOP.frame -relief groove -borderwidth 2
    label $TOP.frame.title -text "Vistrel-3D, Version @VERSION@"
    pack $TOP.frame.title -fill both -expand 1
    button $TOP.ok -text "OK" -bg grey -command "destroy .about; controls"
    pack $TOP.ok -side bottom -padx 2m -pady 1m -fill x
    pack $TOP.frame -padx 2m -pady 1m -fill both -expand 1
    wm withdraw $TOP
    update idletasks
    set x [expr {[winfo screenwidth $TOP]/2 - [winfo reqwidth $TOP]/2 - [winfo vrootx [winfo parent $TOP]]}]
    set y [expr {[winfo screenheight $TOP]/2 - [winfo reqheight $TOP]/2  - [winfo vrooty [winfo parent $TOP]]}]
    wm geom $TOP +$x+$y
    wm deiconify $TOP
    focus $TOP
}

# The settings' globals start as the engine's table of settings says (made
# into the script before this part); these are the steps of the keys and
# buttons that change them.
set IR [expr {0.196}]
set I [expr {0.1}]
set IZ [expr {2.0}]
set IE [expr {1.0}]
set IRES 1

wm title . "Vistrel-3D"
wm iconname . "Vistrel-3D"
canvas .canvas -bg black -height 300 -width 300
pack .canvas -fill both -expand 1

# An entry of the Examples menu (see controls): the settings of one example,
# then the full update. A function example also switches the axes on, drops
# the data file and sets the resolution to 10; the cube (no function) shows
# the points of the file that the environment names, without axes, and
# without one it says so and leaves every setting as it was.
proc example {function low high exag zoom x y z} {
    global f data_file AXIS minx maxx miny maxy COLOR RES EXAG ZOOM
    global xrot yrot zrot env
    if {$function eq ""} {
        if {![info exists env(CUBE)] || ![string length [string trim $env(CUBE)]]} {
            Error "No cube data: CUBE is not set and no cube.data was found."
            return
        }
        set data_file $env(CUBE)
        set AXIS 0
    } else {
        set data_file ""
        set AXIS 1
        set RES 10
    }
    # An example is the whole picture: the surfaces after the first go.
    surfaces::clear
    set f $function
    if {$low ne "-"} {
        set minx [expr {$low}]
        set maxx [expr {$high}]
        set miny [expr {$low}]
        set maxy [expr {$high}]
    }
    set COLOR blue
    if {$exag ne "-"} {
        set EXAG $exag
    }
    set ZOOM $zoom
    set xrot [expr {$x}]
    set yrot [expr {$y}]
    set zrot [expr {$z}]
    apply
}

proc controls {} {
    if {[winfo exists .controls]} {
        raise .controls
        wm deiconify .controls
        return
    }
    toplevel .controls
    wm title .controls "Vistrel-3D controls"
    wm iconname .controls "Vistrel-3D"
    wm maxsize .controls 1024 768

    frame .controls.mbar -relief raised -borderwidth 2
    pack .controls.mbar -fill x
    menubutton .controls.mbar.file -text "File" -underline 0 \
        -menu .controls.mbar.file.menu
    menubutton .controls.mbar.surface -text "Surface" -underline 0 \
        -menu .controls.mbar.surface.menu
    menubutton .controls.mbar.functions -text "Examples" -underline 0 \
        -menu .controls.mbar.functions.menu
    button .controls.mbar.help -text "Help" -relief flat -command help
    pack .controls.mbar.file .controls.mbar.surface .controls.mbar.functions \
        -side left
    pack .controls.mbar.help -side right

    menu .controls.mbar.file.menu -bg grey
    .controls.mbar.file.menu add command -label "About Vistrel-3D" \
        -command about
    .controls.mbar.file.menu add command -label "Save picture..." \
        -accelerator Ctrl+S -command view::save_dialog
    .controls.mbar.file.menu add command -label "Save view..." \
        -command view::save_view_dialog
    .controls.mbar.file.menu add command -label "Open view..." \
        -command view::open_view_dialog
    .controls.mbar.file.menu add command -label "Quit" -command quit

    menu .controls.mbar.surface.menu -bg grey
    .controls.mbar.surface.menu add command -label "Modify" -command surf
    .controls.mbar.surface.menu add command -label "Create" -command function
    .controls.mbar.surface.menu add command -label "Surfaces..." \
        -command surfaces::window

    # One entry per row: the label, then the function (empty for the cube
    # points), the domain's bounds on both axes, the exaggeration, the zoom
    # and the three rotations ("-": the setting keeps its value).
    menu .controls.mbar.functions.menu -bg grey
    foreach {label function low high exag zoom x y z} {
        "sin(x+y) = xy+s"             xy+s     -3.14 3.14 3 30 0.392  0.196 0.196
        "sqrt(x*x+y*y) = x2^y2^+q"    x2^y2^+q -3.14 3.14 2 20 -0.392 0.196 0.196
        "ln(x*x+y*y) = x2^y2^+l"      x2^y2^+l -3    3    3 20 0.392  0.392 0.392
        "x*x-y*y = x2^y2^-"           x2^y2^-  -2    2    1 30 0.196  0.196 0.196
        "sin(exp(x)*exp(y)) = xeye*s" xeye*s   -3    3    2 30 0.196  0.196 0.196
        "abs(cos(x)) = xca"           xca      -3.14 3.14 3 30 0.196  0.196 0.196
        "Cube"                        {}       -     -    - 30 0.196  0.196 0.196
    } {
        .controls.mbar.functions.menu add command -label $label \
            -command [list example $function $low $high $exag $zoom $x $y $z]
    }
    # The examples of several surfaces (see surfaces::examples).
    .controls.mbar.functions.menu add separator
    foreach {label function low high exag zoom res x y z further} \
            $surfaces::examples {
        .controls.mbar.functions.menu add command -label $label \
            -command [list surfaces::example $label]
    }

    label .controls.axislabel -text "Axis Rotation"
    pack .controls.axislabel -pady 1m

    frame .controls.frame1 -relief sunken -borderwidth 2
    pack .controls.frame1 -padx 2m -pady 1m -fill both -expand 1
    frame .controls.frame1.framex
    frame .controls.frame1.framey
    frame .controls.frame1.framez
    frame .controls.frame1.framet
    pack .controls.frame1.framex .controls.frame1.framey \
        .controls.frame1.framez .controls.frame1.framet -fill both -expand 1
    view::make_controls .controls.frame1
    pack .controls.frame1.framex.x1 .controls.frame1.framex.x2 \
        -side left -fill both -expand 1
    pack .controls.frame1.framey.y1 .controls.frame1.framey.y2 \
        -side left -fill both -expand 1
    pack .controls.frame1.framez.z1 .controls.frame1.framez.z2 \
        -side left -fill both -expand 1
    pack .controls.frame1.framet.topo -side left -fill both -expand 1

    label .controls.focuslabel -text "Surface Focus"
    pack .controls.focuslabel

    frame .controls.frame2 -relief sunken -borderwidth 2
    pack .controls.frame2 -fill both -expand 1 -padx 2m -pady 1m
    frame .controls.frame2.framezoom
    frame .controls.frame2.frameres
    frame .controls.frame2.frameexag
    pack .controls.frame2.framezoom .controls.frame2.frameres \
        .controls.frame2.frameexag -fill both -expand 1
    view::make_controls .controls.frame2
    pack .controls.frame2.framezoom.zoom1 .controls.frame2.framezoom.zoom2 \
        -side left -fill both -expand 1
    pack .controls.frame2.frameres.res1 .controls.frame2.frameres.res2 \
        -side left -fill both -expand 1
    pack .controls.frame2.frameexag.exag1 .controls.frame2.frameexag.exag2 \
        -side left -fill both -expand 1

    label .controls.shiftlabel -text "Domain Shifts"
    pack .controls.shiftlabel

    frame .controls.shift -relief sunken -borderwidth 2
    pack .controls.shift -fill both -expand 1 -padx 1m -pady 1m
    frame .controls.shift.shift1
    frame .controls.shift.shift2
    pack .controls.shift.shift1 .controls.shift.shift2 -fill both -expand 1
    view::make_controls .controls.shift
    pack .controls.shift.shift1.7 .controls.shift.shift1.8 \
        .controls.shift.shift1.9 .controls.shift.shift1.0 \
        -side left -fill both -expand 1
    pack .controls.shift.shift2.a .controls.shift.shift2.d \
        .controls.shift.shift2.e .controls.shift.shift2.b \
        -side left -fill both -expand 1

    frame .controls.action -relief sunken -borderwidth 2
    pack .controls.action -fill both -expand 1 -pady 1m -padx 2m
    view::make_controls .controls.action
    pack .controls.action.update -side bottom -fill both -expand 1

    # The switches last in the panel, so that no other control moves: one
    # column, one a row, left-aligned, so the panel keeps its width. The
    # frame is made before the hidden-lines button that it holds, which
    # then stacks above it.
    frame .controls.switches
    view::make_controls .controls.hidden
    view::make_controls .controls.switches
    pack .controls.hidden .controls.switches.numbers \
        .controls.switches.by_height -in .controls.switches -anchor w
    pack .controls.switches -pady 1m -padx 2m -anchor w

    view::bind_keys .controls
    view::place_beside .controls
    set view::panel_made 1
}

proc function {} {
    if {[winfo exists .param]} {
        raise .param
        wm deiconify .param
        return 0
    }
    toplevel .param
    wm title .param "Create surface"
    wm iconname .param "Vistrel-3D"

    frame .param.frame2 -relief sunken -borderwidth 2
    button .param.frame2.update -text "update" -width 20 -bg grey -command apply
    button .param.frame2.close -text "close" -width 20 -bg grey \
        -command "destroy .param"
    pack .param.frame2.update .param.frame2.close -side left -fill both -expand 1
    pack .param.frame2 -padx 1m -pady 1m -side bottom -fill both -expand 1

    frame .param.frame1
    frame .param.frame1.function
    label .param.frame1.function.label -text "Function f(x,y)"
    entry .param.frame1.function.entry -width 20 -relief sunken -bg grey \
        -textvariable f
    pack .param.frame1.function.label
    pack .param.frame1.function.entry -fill x
    bind .param.frame1.function.entry <Return> apply
    frame .param.frame1.points
    label .param.frame1.points.label -text "Data File:"
    entry .param.frame1.points.entry -width 20 -relief sunken -bg grey \
        -textvariable data_file
    pack .param.frame1.points.label
    pack .param.frame1.points.entry -fill x
    frame .param.frame1.domain
    label .param.frame1.domain.label -text "Domain"
    frame .param.frame1.domain.x
    entry .param.frame1.domain.x.min -width 6 -relief sunken -bg grey \
        -textvariable minx
    label .param.frame1.domain.x.label -text "< x <"
    entry .param.frame1.domain.x.max -width 6 -relief sunken -bg grey \
        -textvariable maxx
    pack .param.frame1.domain.x.min .param.frame1.domain.x.label \
        .param.frame1.domain.x.max -side left
    frame .param.frame1.domain.y
    entry .param.frame1.domain.y.min -width 6 -relief sunken -bg grey \
        -textvariable miny
    label .param.frame1.domain.y.label -text "< y <"
    entry .param.frame1.domain.y.max -width 6 -relief sunken -bg grey \
        -textvariable maxy
    pack .param.frame1.domain.y.min .param.frame1.domain.y.label \
        .param.frame1.domain.y.max -side left
    pack .param.frame1.domain.label .param.frame1.domain.x .param.frame1.domain.y
    pack .param.frame1.function -side left -padx 3m -fill both -expand 1
    pack .param.frame1.points -side left -padx 3m -fill both -expand 1
    pack .param.frame1.domain -side left -padx 3m
    pack .param.frame1 -fill both -expand 1 -padx 1m -pady 1m

    frame .param.frame4
    label .param.frame4.label -text "Axis Rotation (radians)"
    frame .param.frame4.row
    label .param.frame4.row.xlabel -text "x"
    entry .param.frame4.row.x -width 8 -relief sunken -bg grey -textvariable xrot
    label .param.frame4.row.ylabel -text "y"
    entry .param.frame4.row.y -width 8 -relief sunken -bg grey -textvariable yrot
    label .param.frame4.row.zlabel -text "z"
    entry .param.frame4.row.z -width 8 -relief sunken -bg grey -textvariable zrot
    pack .param.frame4.row.xlabel .param.frame4.row.x \
        .param.frame4.row.ylabel .param.frame4.row.y \
        .param.frame4.row.zlabel .param.frame4.row.z -side left -padx 1m
    pack .param.frame4.label .param.frame4.row
    pack .param.frame4 -padx 1m -pady 1m

    frame .param.axis
    label .param.axis.label -text "Axis:"
    radiobutton .param.axis.on -text "On" -variable AXIS -value 1
    radiobutton .param.axis.off -text "Off" -variable AXIS -value 0
    pack .param.axis.label .param.axis.on .param.axis.off -side left
    pack .param.axis -pady 2m
}

# The full update, as every "update" and "refresh" asks for it: it goes out
# through the one queue of lines (view::want).
proc apply {} {
    view::want apply
}

# The full update itself: three groups in a row, made of the settings as
# they stand (trimmed where a blank would spoil a value), after the
# background when it has changed.
proc full_update {} {
    global f COLOR BACKGROUND RES POINT_COLOR LINE_COLOR AXIS minx maxx miny maxy ZOOM EXAG data_file xrot yrot zrot
    set BACKGROUND [string trim $BACKGROUND]
    view::send_background
    set data_file [string trim $data_file]
    if {$AXIS} {
        send::a
    } else {
        send::b
    }
    if {[string length $data_file]} {
        set ZOOM [string trim $ZOOM]
        send::F $data_file $POINT_COLOR $LINE_COLOR $ZOOM
    } else {
        send::G
    }
    set f [string trim $f]
    if {[string length $f]} {
        set COLOR [string trim $COLOR]
        set RES [string trim $RES]
        set EXAG [string trim $EXAG]
        set ZOOM [string trim $ZOOM]
        send::f $f $minx $maxx $miny $maxy $COLOR $RES $EXAG $ZOOM \
            $xrot $yrot $zrot [wm geometry .]
    } else {
        send::g
    }
    .canvas configure -bg $BACKGROUND
}

# The domain as it stands goes out as one command group, the "D" group,
# through the one queue of lines. The domain shift buttons, their keys and a
# drag with Shift held call it once they have moved the bounds.
proc domainshift {} {
    view::want D
    return
}

# File, Quit and its key: the engine's last line, then the end.
proc quit {} {
    send::q
    destroy .
}

proc surf {} {
    if {[winfo exists .surface]} {
        raise .surface
        wm deiconify .surface
        return 0
    }
    toplevel .surface
    wm title .surface "Modify surface"
    wm iconname .surface "Vistrel-3d"

    frame .surface.action -borderwidth 1 -relief sunken
    button .surface.action.update -text "update" -width 12 -bg grey -command apply
    button .surface.action.close -text "close" -width 12 -bg grey \
        -command "destroy .surface"
    pack .surface.action.update .surface.action.close -side left -fill both -expand 1
    pack .surface.action -side bottom -fill both -expand 1 -pady 2m -padx 2m

    label .surface.label1 -text "Surface Focus"
    pack .surface.label1 -pady 1m

    # Each row: a label left of the entry bound to its variable.
    frame .surface.focus
    foreach {row text variable} {
        zoom zoom ZOOM  res resolution RES  exag exaggeration EXAG
    } {
        frame .surface.focus.$row
        label .surface.focus.$row.label -text $text -width 15 -anchor w
        entry .surface.focus.$row.entry -width 8 -relief sunken -bg grey \
            -textvariable $variable
        pack .surface.focus.$row.label .surface.focus.$row.entry -side left
        pack .surface.focus.$row
    }
    pack .surface.focus -pady 1m

    label .surface.label2 -text "Surface Color"
    pack .surface.label2 -pady 1m

    frame .surface.color
    foreach {row text variable} {
        fg Foreground COLOR  bg Background BACKGROUND
        points Points POINT_COLOR  lines Lines LINE_COLOR
    } {
        frame .surface.color.$row
        label .surface.color.$row.label -text $text -width 12 -anchor w
        entry .surface.color.$row.entry -width 12 -relief sunken -bg grey \
            -textvariable $variable
        pack .surface.color.$row.label .surface.color.$row.entry -side left
        pack .surface.color.$row
    }
    pack .surface.color -pady 1m
}

# The label wraps, so that a long message (a long path) stays on the screen.
proc Error {TEXT} {
    set n 0
    while {[winfo exists .error$n]} {
        incr n
    }
    set TOP .error$n
    toplevel $TOP
    wm title $TOP "Error"
    label $TOP.message -text $TEXT -wraplength 600 -justify left
    button $TOP.ok -text "ok" -command "destroy $TOP"
    pack $TOP.message -padx 2m -pady 2m
    pack $TOP.ok -padx 2m -pady 2m
    wm withdraw $TOP
    update idletasks
    set x [expr {[winfo screenwidth $TOP]/2 - [winfo reqwidth $TOP]/2 - [winfo vrootx [winfo parent $TOP]]}]
    set y [expr {[winfo screenheight $TOP]/2 - [winfo reqheight $TOP]/2  - [winfo vrooty [winfo parent $TOP]]}]
    wm geom $TOP +$x+$y
    wm deiconify $TOP
    grab $TOP
    focus $TOP
}
