# Views: every setting that makes the picture, written into a small text
# file and opened again, from File, "Save view..." and "Open view...", or by
# scripts through save_view and open_view. The engine reads and writes the
# files (a line per setting, its name, one blank and its value); the GUI
# sends it the path and takes the settings of a view it opened.
#
# Each setting of a view, in the order that save_view writes them, is in
# view::view_settings: its name in the file, the global that holds it ("-":
# none; the GUI shows the surface exactly when there is a function, and the
# points when there is a point file) and the kind of value. The list, and
# each global's start value, are made from the engine's table of settings.

# The settings as they stand, as a dict from name to value.
proc view::current_view {} {
    variable view_settings
    set view {}
    foreach {name global kind} $view_settings {
        switch -- $name {
            surface {set value [expr {[string trim $::f] ne ""}]}
            points {set value [expr {[string trim $::data_file] ne ""}]}
            canvas {set value [winfo width .canvas]x[winfo height .canvas]}
            default {set value [set ::$global]}
        }
        dict set view $name $value
    }
    return $view
}

# The engine writes the view as it drew it last into path, after the lines
# before it in the queue. A failure opens the error window, naming the file
# and the reason, and leaves no half-written file.
proc save_view {path} {
    set path [view::engine_path $path \
        {Cannot save the view as "%path": its name holds a line break.}]
    if {$path ne ""} {
        view::want [list save $path]
    }
}

# The engine reads the view at path, draws it and hands its settings to
# the GUI's globals (view::opened). A file that is no whole view opens the
# error window, naming it and its first bad line, and changes nothing.
proc open_view {path} {
    set path [view::engine_path $path \
        {Cannot open the view "%path": its name holds a line break.}]
    if {$path ne ""} {
        view::want [list open $path]
    }
}

# The settings of a view that the engine opened, by their names in the file.
proc view::opened {args} {
    variable view_settings
    foreach {name global kind} $view_settings {
        if {$global ne "-" && [dict exists $args $name]} {
            ::set ::$global [dict get $args $name]
        }
    }
    .canvas configure -bg $::BACKGROUND
    # The engine took the file's background with the rest.
    variable engine_background $::BACKGROUND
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
