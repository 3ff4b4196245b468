# The surfaces after the first: the list that the engine names after every
# change (view::surfaces), the Surfaces window that shows it, the dialog
# that adds or edits one, and the examples that draw several. The GUI's list
# is only ever the engine's last answer: every button sends its line through
# the one queue (view::want) and waits for the engine to name the new list.
namespace eval surfaces {
    # A surface's values, in the order of the "S" group after its slot and
    # of each surface in view::surfaces.
    variable fields {kind text y z ulow uhigh vlow vhigh file colour shown}
    # One dict a further surface, in order, as the engine named them last.
    variable known {}
    # The most further surfaces there are.
    variable most 7
    # A new surface takes the first of these colours that neither the first
    # surface nor a further one has.
    variable colours {red green yellow cyan magenta orange white}
    # The slot (1 for the first further surface) that the window's selection
    # is on, 0 for none; it follows a surface that is added or moved.
    variable selected 0
    # The dialog's values: the slot it edits, the kind, the texts of each
    # kind, the ranges, the file, the colour and the switch.
    variable form
    array set form {}
}

# The engine's list of further surfaces, eleven values each (see fields),
# after every change of it and every view it opened.
proc view::surfaces {args} {
    set count [llength $surfaces::fields]
    set known {}
    for {set i 0} {$i + $count <= [llength $args]} {incr i $count} {
        set surface {}
        foreach name $surfaces::fields value [lrange $args $i end] {
            dict set surface $name $value
        }
        lappend known $surface
    }
    set surfaces::known $known
    surfaces::refresh
}

# 1 when a surface's shown value is on.
proc surfaces::shown {value} {
    expr {[string trim $value] ni {0 ""}}
}

# What the list shows of a surface: its function, its three texts with the
# ranges of u and v, or its file.
proc surfaces::describe {surface} {
    dict with surface {
        switch -- $kind {
            parametric {
                return "x = $text, y = $y, z = $z;\
                    u $ulow to $uhigh, v $vlow to $vhigh"
            }
            data {return $file}
            default {return $text}
        }
    }
}

# Surface, "Surfaces...": the window with the list and its buttons.
proc surfaces::window {} {
    set top .surfaces
    if {[winfo exists $top]} {
        wm deiconify $top
        raise $top
        return
    }
    toplevel $top
    wm title $top "Vistrel-3D surfaces"
    wm iconname $top "Vistrel-3D"
    wm transient $top .

    label $top.note -justify left -text "The surfaces drawn after the first.\
        \"Create\" and \"Modify\" edit the first."
    pack $top.note -anchor w -padx 2m -pady 1m

    frame $top.table
    set tree $top.table.list
    ttk::treeview $tree -columns {kind surface colour shown} -show headings \
        -height 7 -selectmode browse \
        -yscrollcommand [list $top.table.scroll set]
    foreach {column heading width stretch} {
        kind Kind 90 0  surface Surface 320 1  colour Colour 80 0
        shown Shown 60 0
    } {
        $tree heading $column -text $heading -anchor w
        $tree column $column -width $width -stretch $stretch
    }
    scrollbar $top.table.scroll -command [list $tree yview]
    pack $top.table.scroll -side right -fill y
    pack $tree -side left -fill both -expand 1
    pack $top.table -fill both -expand 1 -padx 2m -pady 1m

    frame $top.buttons
    foreach {name label command} {
        add "Add..." surfaces::add
        edit "Edit..." surfaces::edit
        remove "Remove" surfaces::remove
        up "Up" {surfaces::move -1}
        down "Down" {surfaces::move 1}
        close "Close" {destroy .surfaces}
    } {
        button $top.buttons.$name -text $label -bg grey -width 8 \
            -command $command
        pack $top.buttons.$name -side left -fill x -expand 1 -padx 1m
    }
    pack $top.buttons -fill x -padx 2m -pady 2m

    bind $tree <<TreeviewSelect>> surfaces::selection_changed
    bind $tree <Double-1> {
        if {[%W identify region %x %y] in {cell tree}} surfaces::edit
    }
    bind $tree <Return> surfaces::edit
    bind $tree <Delete> surfaces::remove
    bind $top <Escape> {destroy .surfaces}
    refresh
    place_below $top .
    focus $tree
}

# Shows the list as the engine named it last, keeping the selection on its
# slot where that still exists.
proc surfaces::refresh {} {
    variable known
    variable selected
    set tree .surfaces.table.list
    if {![winfo exists $tree]} {
        return
    }
    $tree delete [$tree children {}]
    set slot 0
    foreach surface $known {
        incr slot
        $tree insert {} end -id $slot -values [list \
            [dict get $surface kind] [describe $surface] \
            [dict get $surface colour] \
            [expr {[shown [dict get $surface shown]] ? "yes" : "no"}]]
    }
    set selected [expr {min($selected, $slot)}]
    if {$selected > 0} {
        $tree selection set $selected
        $tree focus $selected
        $tree see $selected
    }
    update_buttons
}

proc surfaces::selection_changed {} {
    variable selected
    set chosen [.surfaces.table.list selection]
    set selected [expr {[llength $chosen] ? [lindex $chosen 0] : 0}]
    update_buttons
}

# A button that has nothing to act on is off: Add with the list full, the
# others without a selection, Up on the first and Down on the last.
proc surfaces::update_buttons {} {
    variable known
    variable selected
    variable most
    set buttons .surfaces.buttons
    if {![winfo exists $buttons]} {
        return
    }
    set count [llength $known]
    foreach {name on} [list \
        add [expr {$count < $most}] \
        edit [expr {$selected > 0}] \
        remove [expr {$selected > 0}] \
        up [expr {$selected > 1}] \
        down [expr {$selected > 0 && $selected < $count}]] {
        $buttons.$name configure -state [expr {$on ? "normal" : "disabled"}]
    }
}

proc surfaces::add {} {
    variable known
    variable most
    if {[llength $known] < $most} {
        dialog [expr {[llength $known] + 1}]
    }
}

proc surfaces::edit {} {
    variable selected
    if {$selected > 0} {
        dialog $selected
    }
}

proc surfaces::remove {} {
    variable selected
    if {$selected > 0} {
        view::want [list X $selected]
    }
}

# Up (-1) swaps the selected surface with the one before it, Down (1) with
# the one after; the selection goes with it.
proc surfaces::move {by} {
    variable known
    variable selected
    set slot [expr {$by < 0 ? $selected - 1 : $selected}]
    if {$selected == 0 || $slot < 1 || $slot >= [llength $known]} {
        return
    }
    view::want [list M $slot]
    incr selected $by
}

# The first of the colours that no surface has yet.
proc surfaces::free_colour {} {
    variable known
    variable colours
    set taken [list [string trim $::COLOR]]
    foreach surface $known {
        lappend taken [dict get $surface colour]
    }
    foreach colour $colours {
        if {$colour ni $taken} {
            return $colour
        }
    }
    return [lindex $colours 0]
}

# The dialog of Add (slot one past the last) and Edit (slot of a surface).
proc surfaces::dialog {slot} {
    variable known
    variable form
    set top .surface_edit
    destroy $top
    # A new surface starts as a function, with a sphere ready as the
    # parametric example and the shipped grid's folder for a file.
    array set form [list slot $slot kind function function "" \
        x "cos(u)*sin(v)" y "sin(u)*sin(v)" z "cos(v)" \
        ulow 0 uhigh 6.283185 vlow 0 vhigh 3.141593 file "" \
        colour [free_colour] shown 1]
    set editing [expr {$slot <= [llength $known]}]
    if {$editing} {
        set surface [lindex $known [expr {$slot - 1}]]
        foreach name {kind file colour} {
            set form($name) [dict get $surface $name]
        }
        set form(shown) [shown [dict get $surface shown]]
        # Another kind's lines are empty: its entries keep their defaults.
        if {$form(kind) eq "parametric"} {
            set form(x) [dict get $surface text]
            foreach name {y z ulow uhigh vlow vhigh} {
                set form($name) [dict get $surface $name]
            }
        } else {
            set form(function) [dict get $surface text]
        }
    }

    toplevel $top
    wm title $top [expr {$editing ? "Edit surface" : "Add surface"}]
    wm iconname $top "Vistrel-3D"
    wm transient $top .

    frame $top.kind
    label $top.kind.label -text "Kind:"
    pack $top.kind.label -side left
    foreach {value label} {
        function "Function z = f(x,y)" parametric "Parametric" data "Data grid"
    } {
        radiobutton $top.kind.$value -text $label -value $value \
            -variable ::surfaces::form(kind) -command surfaces::kind_changed
        pack $top.kind.$value -side left
    }
    pack $top.kind -anchor w -padx 2m -pady 1m

    # One row a value: its label left of its entry.
    set rows $top.rows
    frame $rows
    set row 0
    foreach {name label} {
        function "f(x,y)" x "x(u,v)" y "y(u,v)" z "z(u,v)"
    } {
        label $rows.${name}_label -text $label -anchor w
        entry $rows.$name -width 40 -relief sunken -bg grey \
            -textvariable ::surfaces::form($name)
        grid $rows.${name}_label -row $row -column 0 -sticky w
        grid $rows.$name -row $row -column 1 -columnspan 3 -sticky ew
        incr row
    }
    foreach parameter {u v} {
        label $rows.${parameter}_label -text "$parameter from" -anchor w
        set range $rows.${parameter}_range
        frame $range
        entry $rows.${parameter}low -width 10 -relief sunken -bg grey \
            -textvariable ::surfaces::form(${parameter}low)
        label $range.to -text "to"
        entry $rows.${parameter}high -width 10 -relief sunken -bg grey \
            -textvariable ::surfaces::form(${parameter}high)
        pack $rows.${parameter}low $range.to $rows.${parameter}high \
            -in $range -side left
        pack configure $range.to -padx 1m
        grid $rows.${parameter}_label -row $row -column 0 -sticky w
        grid $range -row $row -column 1 -columnspan 3 -sticky w
        incr row
    }
    label $rows.file_label -text "Data file" -anchor w
    entry $rows.file -width 40 -relief sunken -bg grey \
        -textvariable ::surfaces::form(file)
    button $rows.browse -text "Browse..." -bg grey -command surfaces::browse
    grid $rows.file_label -row $row -column 0 -sticky w
    grid $rows.file -row $row -column 1 -columnspan 2 -sticky ew
    grid $rows.browse -row $row -column 3 -sticky ew
    incr row
    label $rows.colour_label -text "Colour" -anchor w
    frame $rows.colour_row
    entry $rows.colour -width 12 -relief sunken -bg grey \
        -textvariable ::surfaces::form(colour)
    # The colour as the canvas will show it, beside its name.
    frame $rows.swatch -width 32 -height 16 -relief sunken -borderwidth 1
    pack $rows.colour $rows.swatch -in $rows.colour_row -side left
    pack configure $rows.swatch -padx 2m
    button $rows.choose -text "Choose..." -bg grey -command surfaces::choose
    grid $rows.colour_label -row $row -column 0 -sticky w
    grid $rows.colour_row -row $row -column 1 -columnspan 2 -sticky w
    grid $rows.choose -row $row -column 3 -sticky ew
    incr row
    checkbutton $rows.shown -text "Shown" -variable ::surfaces::form(shown)
    grid $rows.shown -row $row -column 1 -sticky w
    grid columnconfigure $rows 1 -weight 1
    pack $rows -fill x -padx 2m -pady 1m

    frame $top.action
    button $top.action.ok -text "OK" -width 10 -bg grey -command surfaces::accept
    button $top.action.cancel -text "Cancel" -width 10 -bg grey \
        -command [list destroy $top]
    pack $top.action.ok $top.action.cancel -side left -fill x -expand 1 \
        -padx 1m
    pack $top.action -fill x -padx 2m -pady 2m

    bind $top <Return> surfaces::accept
    bind $top <Escape> [list destroy $top]
    trace add variable ::surfaces::form(colour) write surfaces::show_colour
    bind $rows.swatch <Destroy> {
        trace remove variable ::surfaces::form(colour) write \
            surfaces::show_colour
    }
    show_colour
    kind_changed
    set parent [expr {[winfo exists .surfaces] ? ".surfaces" : "."}]
    place_over $top $parent
}

# The swatch takes the dialog's colour when Tk knows it.
proc surfaces::show_colour {args} {
    variable form
    set swatch .surface_edit.rows.swatch
    if {[winfo exists $swatch]
            && ![catch {winfo rgb . [string trim $form(colour)]}]} {
        $swatch configure -background [string trim $form(colour)]
    }
}

# Only the entries of the chosen kind take text.
proc surfaces::kind_changed {} {
    variable form
    set rows .surface_edit.rows
    foreach {kind widgets} {
        function {function}
        parametric {x y z ulow uhigh vlow vhigh}
        data {file browse}
    } {
        set state [expr {$form(kind) eq $kind ? "normal" : "disabled"}]
        foreach widget $widgets {
            $rows.$widget configure -state $state
        }
    }
    set focus [dict get {function function parametric x data file} $form(kind)]
    focus $rows.$focus
}

proc surfaces::browse {} {
    variable form
    set folder [file dirname [string trim $form(file)]]
    if {[string trim $form(file)] eq ""} {
        set folder [pwd]
        if {[info exists ::env(TERRAIN)]} {
            set folder [file dirname $::env(TERRAIN)]
        }
    }
    set options [list -parent .surface_edit -title "Data grid file" \
        -filetypes {{{Data grid} .grid} {{All files} *}}]
    if {[file isdirectory $folder]} {
        lappend options -initialdir $folder
    }
    set path [tk_getOpenFile {*}$options]
    if {$path ne ""} {
        set form(file) $path
    }
}

proc surfaces::choose {} {
    variable form
    set options [list -parent .surface_edit -title "Surface colour"]
    if {![catch {winfo rgb . [string trim $form(colour)]}]} {
        lappend options -initialcolor [string trim $form(colour)]
    }
    set colour [tk_chooseColor {*}$options]
    if {$colour ne ""} {
        set form(colour) $colour
    }
}

# OK: the dialog's values go to the engine as one "S" group, after the
# lines queued before it; a value that cannot go opens the error window and
# keeps the dialog. The kind's unused lines go empty.
proc surfaces::accept {} {
    variable form
    variable selected
    set kind $form(kind)
    foreach name {function x y z ulow uhigh vlow vhigh file colour} {
        set value($name) [string trim $form($name)]
        if {[regexp {[\n\r]} $value($name)]} {
            Error "A surface's value cannot hold a line break."
            return
        }
    }
    set text ""
    set y ""
    set z ""
    set ranges {"" "" "" ""}
    set file ""
    switch -- $kind {
        function {
            set text $value(function)
            if {$text eq ""} {
                Error "A function surface needs its function f(x,y)."
                return
            }
        }
        parametric {
            set text $value(x)
            set y $value(y)
            set z $value(z)
            if {$text eq "" || $y eq "" || $z eq ""} {
                Error "A parametric surface needs x(u,v), y(u,v) and z(u,v)."
                return
            }
            set ranges {}
            foreach name {ulow uhigh vlow vhigh} {
                if {![view::finite $value($name)]} {
                    Error "The ranges of u and v must be numbers:\
                        \"$value($name)\" is not."
                    return
                }
                lappend ranges [view::decimal $value($name)]
            }
        }
        data {
            if {$value(file) eq ""} {
                Error "A data grid surface needs its data file."
                return
            }
            set file [view::engine_path $value(file) \
                "A surface's value cannot hold a line break."]
            if {$file eq ""} {
                return
            }
        }
    }
    # The colour travels as one word.
    set colour $value(colour)
    if {![regexp {^\S+$} $colour] || [catch {winfo rgb . $colour}]} {
        Error "\"$colour\" is not a colour: give a name of one word that Tk\
            knows, or #rrggbb."
        return
    }
    set shown [expr {$form(shown) ? 1 : 0}]
    view::want [list S $form(slot) $kind $text $y $z {*}$ranges $file \
        $colour $shown]
    set selected $form(slot)
    destroy .surface_edit
}

# Puts a new toplevel under parent, left edges in line, so that the picture
# stays in sight; over its middle when the screen has no room below.
proc surfaces::place_below {top parent} {
    set gap 40
    wm withdraw $top
    update idletasks
    set y [expr {[winfo rooty $parent] + [winfo height $parent] + $gap}]
    if {$y + [winfo reqheight $top] > [winfo screenheight $top]} {
        place_over $top $parent
        return
    }
    set x [expr {max(0, min([winfo rootx $parent],
        [winfo screenwidth $top] - [winfo reqwidth $top]))}]
    wm geometry $top +$x+$y
    wm deiconify $top
}

# Puts a new toplevel over the middle of parent, wholly on the screen.
proc surfaces::place_over {top parent} {
    wm withdraw $top
    update idletasks
    set width [winfo reqwidth $top]
    set height [winfo reqheight $top]
    set x [expr {[winfo rootx $parent] + ([winfo width $parent] - $width) / 2}]
    set y [expr {[winfo rooty $parent] + ([winfo height $parent] - $height) / 2}]
    set x [expr {max(0, min($x, [winfo screenwidth $top] - $width))}]
    set y [expr {max(0, min($y, [winfo screenheight $top] - $height))}]
    wm geometry $top +$x+$y
    wm deiconify $top
}

# Sends a line for each further surface that removes it, the last first, so
# that every line names a surface that is there when it arrives.
proc surfaces::clear {} {
    variable known
    for {set slot [llength $known]} {$slot > 0} {incr slot -1} {
        view::want [list X $slot]
    }
}

# The examples of several surfaces, one a row: the menu's label; the first
# surface's function (empty: it is off); the domain's bounds on both axes;
# the exaggeration, the zoom, the resolution and the three rotations; and
# the further surfaces, each its values in the order of fields. "TERRAIN"
# as a file stands for the shipped data grid.
set surfaces::examples {
    "Torus" {} -3.5 3.5 1 35 30 -0.9 0 0.3 {
        {parametric "(2+cos(v))*cos(u)" "(2+cos(v))*sin(u)" "sin(v)"
            0 6.283185 0 6.283185 "" yellow 1}
    }
    "Sphere cut by a plane" "0.4*x+0.2*y" -3.5 3.5 1 30 24 -0.9 0 0.4 {
        {parametric "2.5*cos(u)*sin(v)" "2.5*sin(u)*sin(v)" "2.5*cos(v)"
            0 6.283185 0 3.141593 "" red 1}
    }
    "Two functions crossing" "sin(x)*cos(y)" -3 3 1.5 30 24 -1 0 0.4 {
        {function "(x*x-y*y)/8" "" "" "" "" "" "" "" red 1}
    }
    "Data grid" {} -3 3 3 30 40 -1.1 0 0.4 {
        {data "" "" "" "" "" "" "" TERRAIN green 1}
    }
}

# An example of several surfaces: the further list cleared, the first
# surface's settings with the axes on and no point file, the further
# surfaces added, and hidden lines on, which show best where they cut.
# Without the shipped data grid the "Data grid" example says so and changes
# nothing.
proc surfaces::example {label} {
    global f data_file AXIS minx maxx miny maxy COLOR RES EXAG ZOOM
    global xrot yrot zrot HIDDEN env
    variable examples
    foreach {name function low high exag zoom res x y z further} $examples {
        if {$name eq $label} {
            break
        }
    }
    set terrain [lsearch -exact -index 8 $further TERRAIN]
    if {$terrain >= 0} {
        if {![info exists env(TERRAIN)]
                || ![string length [string trim $env(TERRAIN)]]} {
            Error "No data grid: TERRAIN is not set and no terrain.grid was\
                found."
            return
        }
        lset further $terrain 8 $env(TERRAIN)
    }
    clear
    set f $function
    set data_file ""
    set AXIS 1
    set COLOR blue
    set minx $low
    set maxx $high
    set miny $low
    set maxy $high
    set EXAG $exag
    set ZOOM $zoom
    set RES $res
    set xrot $x
    set yrot $y
    set zrot $z
    apply
    # The full update carries these only with the first surface's function.
    if {$function eq ""} {
        foreach kind {D x y z Z R E} {
            view::want $kind
        }
    }
    set slot 0
    foreach surface $further {
        view::want [list S [incr slot] {*}$surface]
    }
    set HIDDEN 1
    view::want H
}
