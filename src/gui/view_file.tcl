# Views: every setting that makes the picture, written into a small text
# file and opened again, from File, "Save view..." and "Open view...", or by
# scripts through save_view and open_view. A view file holds one line per
# setting, its name, one blank and its value (the rest of the line); blank
# lines and lines that begin with "#" are notes.
namespace eval view {
    # Each setting of a view, in the order that save_view writes them: its
    # name in the file, the global that holds it ("-": none; the GUI shows
    # the surface exactly when there is a function, and the points when
    # there is a point file) and the kind of value (see check_value).
    variable view_settings {
        function         f           text
        minx             minx        number
        maxx             maxx        number
        miny             miny        number
        maxy             maxy        number
        xrot             xrot        number
        yrot             yrot        number
        zrot             zrot        number
        zoom             ZOOM        number
        resolution       RES         integer
        exaggeration     EXAG        number
        colour           COLOR       colour
        background       BACKGROUND  background
        point_colour     POINT_COLOR colour
        line_colour      LINE_COLOR  colour
        surface          -           switch
        axes             AXIS        switch
        points           -           switch
        hidden_lines     HIDDEN      switch
        numbers          NUMBERS     switch
        colour_by_height BY_HEIGHT   switch
        point_file       data_file   text
    }
    # The engine holds a function, a colour or a file name of at most this
    # many bytes; a longer one could not draw the saved picture.
    variable longest_value 4095
    # A view is a few hundred bytes; anything much larger is no view.
    variable largest_file 1000000
    # How much of a bad line an error window quotes.
    variable quoted_length 80
}

# Why value is no value of kind, or "" when it is one. Numbers are decimal
# and finite, blanks around them allowed (as the entries hold them); a
# colour is one that Tk knows, in one word unless it is the background.
proc view::check_value {kind value} {
    variable longest_value
    if {[string length [encoding convertto utf-8 $value]] > $longest_value} {
        return "is longer than $longest_value bytes"
    }
    if {[regexp {[\n\r]} $value]} {
        return "holds a line break"
    }
    set trimmed [string trim $value]
    switch -- $kind {
        number {
            if {![regexp {^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$} \
                    $trimmed]
                    || abs(double($trimmed)) > 1.7976931348623157e308} {
                return "must be a number"
            }
        }
        integer {
            if {![regexp {^[+-]?[0-9]+$} $trimmed]} {
                return "must be a whole number"
            }
        }
        colour - background {
            if {$trimmed eq "" || [catch {winfo rgb . $trimmed}]} {
                return "must be a colour that Tk knows"
            }
            # The engine takes a colour as one word; the background stays
            # with the canvas.
            if {$kind eq "colour" && [regexp {\s} $trimmed]} {
                return "must be one word"
            }
        }
        switch {
            if {$value ni {0 1}} {
                return "must be 0 or 1"
            }
        }
    }
    return ""
}

# The settings as they stand, as a dict from name to value.
proc view::current_view {} {
    variable view_settings
    set view {}
    foreach {name global kind} $view_settings {
        switch -- $name {
            surface {set value [expr {[string trim $::f] ne ""}]}
            points {set value [expr {[string trim $::data_file] ne ""}]}
            default {set value [set ::$global]}
        }
        dict set view $name $value
    }
    return $view
}

# Reads the view file at path: {ok VIEW} with VIEW a dict from name to
# value, or {fault WHY} with the reason, naming the first bad line.
proc view::read_view {path} {
    variable view_settings
    variable largest_file
    variable quoted_length
    if {![file isfile $path]} {
        if {[file exists $path]} {
            return {fault "it is not a file."}
        }
        return {fault "no such file."}
    }
    if {[file size $path] > $largest_file} {
        return [list fault "it is too large to be a view."]
    }
    if {[catch {
        set in [open $path r]
        try {
            fconfigure $in -encoding utf-8 -translation auto
            set text [read $in]
        } finally {
            close $in
        }
    } message options]} {
        set code [dict get $options -errorcode]
        if {[lindex $code 0] eq "POSIX"} {
            set message [lindex $code 2]
        }
        return [list fault "$message."]
    }
    set kinds [dict create]
    foreach {name global kind} $view_settings {
        dict set kinds $name $kind
    }
    # Every line is looked at; the fault that counts is the first by line.
    set view [dict create]
    set where [dict create]
    set faults {}
    set number 0
    foreach line [split $text \n] {
        incr number
        if {[string trim $line] eq "" || [string match {#*} $line]} {
            continue
        }
        set why ""
        if {![regexp {^([^ \t]+)(?:[ \t](.*))?$} $line -> name value]} {
            set why "the line must begin with a setting's name"
        } elseif {![dict exists $kinds $name]} {
            set why "unknown name \"$name\""
        } elseif {[dict exists $view $name]} {
            set why "\"$name\" is given twice"
        } else {
            set why [check_value [dict get $kinds $name] $value]
            if {$why ne ""} {
                set why "the $name $why"
            }
            dict set view $name $value
            dict set where $name [list $number $line]
        }
        if {$why ne ""} {
            lappend faults [list $number $line $why]
        }
    }
    # The GUI draws the surface exactly when there is a function, and the
    # points exactly when there is a point file.
    foreach {switch text what} {
        surface function "the surface is shown exactly when there is a function"
        points point_file "the points are shown exactly when there is a point file"
    } {
        if {[dict exists $where $switch] && [dict exists $view $text]
                && [dict get $view $switch] in {0 1}
                && [dict get $view $switch]
                    != ([string trim [dict get $view $text]] ne "")} {
            lappend faults [list {*}[dict get $where $switch] $what]
        }
    }
    if {[llength $faults]} {
        lassign [lindex [lsort -integer -index 0 $faults] 0] number line why
        if {[string length $line] > $quoted_length} {
            set line [string range $line 0 [expr {$quoted_length - 1}]]...
        }
        return [list fault "line $number, \"$line\": $why."]
    }
    foreach {name global kind} $view_settings {
        if {![dict exists $view $name]} {
            return [list fault "it has no \"$name\" line."]
        }
    }
    return [list ok $view]
}

# Writes the settings as they stand into path as a view. A setting that
# could not be read back (a zoom that is no number, say) opens the error
# window, naming it, and nothing is written; so is a failure to write,
# which leaves no half-written file.
proc save_view {path} {
    variable ::view::view_settings
    set view [view::current_view]
    set text "# Vistrel-3D view\n"
    foreach {name global kind} $view_settings {
        set value [dict get $view $name]
        set why [view::check_value $kind $value]
        if {$why ne ""} {
            Error "Cannot save the view as \"$path\": the $name (\"$value\")\
                $why."
            return
        }
        append text "$name $value\n"
    }
    view::write_replacing $path "view" [list view::write_text $text]
}

proc view::write_text {text file} {
    set out [open $file w]
    try {
        fconfigure $out -encoding utf-8 -translation lf
        puts -nonewline $out $text
    } finally {
        close $out
    }
}

# Opens the view at path: its settings become the GUI's, and the engine is
# sent all that it needs to draw the picture that was saved. A file that is
# no whole view opens the error window, naming it and its first bad line,
# and changes nothing.
proc open_view {path} {
    variable ::view::view_settings
    lassign [view::read_view $path] status view
    if {$status ne "ok"} {
        Error "Cannot open the view \"$path\": $view"
        return
    }
    foreach {name global kind} $view_settings {
        if {$global ne "-"} {
            set ::$global [dict get $view $name]
        }
    }
    view::want view
}

# What an opened view sends: the switches that the full update leaves as
# they are, then the full update. Without a function, the full update
# carries no angles, domain, resolution or exaggeration, which the points
# and the axes still need, so they go on their own first, after the axes'
# switch: axes that are off are not projected as the view turns.
proc view_update {} {
    global f AXIS HIDDEN NUMBERS BY_HEIGHT xrot yrot zrot ZOOM RES EXAG
    global minx maxx miny maxy
    send::H $HIDDEN
    send::N $NUMBERS
    send::C $BY_HEIGHT
    if {[string trim $f] eq ""} {
        if {$AXIS} {
            send::a
        } else {
            send::b
        }
        send::x $xrot
        send::y $yrot
        send::z $zrot
        send::Z [string trim $ZOOM]
        send::R [string trim $RES]
        send::E [string trim $EXAG]
        send::D $minx $maxx $miny $maxy
    }
    full_update
}

set view::view_types {{{Vistrel-3D view} .view} {{All files} *}}

proc view::save_view_dialog {} {
    variable view_types
    set path [tk_getSaveFile -parent . -title "Save view" \
        -initialfile view.view -defaultextension .view -filetypes $view_types]
    if {$path ne ""} {
        save_view $path
    }
}

proc view::open_view_dialog {} {
    variable view_types
    set path [tk_getOpenFile -parent . -title "Open view" \
        -filetypes $view_types]
    if {$path ne ""} {
        open_view $path
    }
}
