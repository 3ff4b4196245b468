# The help window, from "Help" in the control panel or the key F1. Its
# table of keys is made from view::actions, so that it names every key that
# the interface binds, with what it does.

# How the table names a key where its Tk name is not the one on the
# keyboard.
set view::key_names {
    Prior "Page Up" Next "Page Down" plus + equal = minus -
    KP_Add "keypad +" KP_Subtract "keypad -" bracketright ] bracketleft [
}

# What a key does, by the first key of its action, for the actions whose
# label does not say it (those without a control).
set view::key_words {
    <Key-f> "fit the picture to the window"
    <Control-s> "File, Save picture..."
    <Control-q> "File, Quit"
    <F1> "this help"
}

# A binding's key as the help names it: "<Control-s>" is Ctrl+S,
# "<Shift-Up>" Shift+Up, "<Key-t>" t.
proc view::key_name {binding} {
    variable key_names
    set parts [split [string range $binding 1 end-1] -]
    set key [lindex $parts end]
    if {[dict exists $key_names $key]} {
        set key [dict get $key_names $key]
    }
    set prefix ""
    foreach modifier [lrange $parts 0 end-1] {
        switch -- $modifier {
            Control {
                append prefix Ctrl+
                if {[string length $key] == 1} {
                    set key [string toupper $key]
                }
            }
            Shift {append prefix Shift+}
        }
    }
    return $prefix$key
}

# What the keys of an action of view::actions do, in the help's words.
proc view::action_words {widget label width keys} {
    variable key_words
    if {[dict exists $key_words [lindex $keys 0]]} {
        return [dict get $key_words [lindex $keys 0]]
    }
    if {$width eq "check"} {
        return "$label on, off"
    }
    if {[string match .controls.shift.* $widget]} {
        return "domain shift $label"
    }
    return $label
}

# The help's table of keys: a line for each action of view::actions that
# has keys, their names joined by "or", then what they do.
proc view::key_table {} {
    variable actions
    set rows {}
    foreach {widget label width keys kind update} $actions {
        if {![llength $keys]} {
            continue
        }
        set names {}
        foreach key $keys {
            lappend names [key_name $key]
        }
        lappend rows [join $names " or "] \
            [action_words $widget $label $width $keys]
    }
    set column 20
    foreach {names words} $rows {
        set column [expr {max($column, [string length $names] + 2)}]
    }
    set table ""
    foreach {names words} $rows {
        append table [format "     %-*s%s\n" $column $names $words]
    }
    return $table
}

# The help window's text.
proc view::help_text {} {
    return "

                Vistrel-3D, Version @VERSION@

                      ***Disclaimer***
   This program is provided as it is, without any express
   or implied warranty of fitness for any purpose. No
   liability is accepted for any damage that results from
   its use.

i. Abstract
   Vistrel-3D draws surfaces of functions of two variables
   and lets you look at them from any position in three
   dimensions. Turning the axes and shifting the domain
   reveal the nature of a function. The sections below
   explain each part of the interface.

I. Axis Rotation
   The buttons x+, x-, y+, y-, z+ and z- turn the view
   about their axis by a fixed step, in the positive or
   the negative direction. The \"topographical\" button sets
   all three rotations back to zero, so the surface is seen
   from straight above. To enter exact rotation values,
   choose \"Create\" in the \"Surface\" menu.

II. Surface Focus
   There are seven ways to change the look of the surface:
   (1) Resolution: the resolution buttons make the mesh
       finer or coarser. Higher resolutions take longer to
       generate.
   (2) Magnification: the zoom buttons; the key f fits
       the picture to about 80 % of the window.
   (3) Exaggeration of z = f(x,y): the exaggeration buttons
       stretch or flatten the heights.
   (4) Colours: choose \"Modify\" in the \"Surface\" menu.
   (5) Hidden lines: \"hidden lines\" (or the key h) draws
       only what the surface, seen as a solid, leaves in
       view: of the mesh, the points and the axes.
   (6) Numbers on the axes: \"numbers on axes\" (or the key
       n) puts round values and the axes' names on the
       axes, so heights and places can be read off.
   (7) Colour by height: \"colour by height\" (or the key c)
       colours the mesh from blue through green to yellow,
       the lowest part in the first colour, the highest in
       the last.
   Resolution and exaggeration do not change the points
   read from a data file.

III. Domain Shifts
   Moving the surface across its domain, the x-y plane,
   shows the nature of a function; at low resolutions it
   also makes simple surface animations. The eight shift
   buttons x+, x-, y+, y-, x+y+, x+y-, x-y+ and x-y- move
   the domain anywhere in the plane. To enter an exact
   domain, choose \"Create\" in the \"Surface\" menu.

IV. The \"refresh\" Button
   \"refresh\" sends every setting to the drawing again.
   After the drawing window has been resized, the surface
   is centred in the new window by itself once the size
   has settled, and the zoom grows or shrinks with the
   window's smaller side, so the picture keeps its share
   of the window.

V. How to Create a Surface
   Choose \"Create\" in the \"Surface\" menu. Functions are
   written as usual, in infix (see below), or in postfix
   notation with the operators of the two tables below.
   The \"Examples\" menu holds more complicated functions:
   choosing one loads it and draws it. The four \"Domain\"
   entries give the part of the x-y plane that is sampled.
   The rotation entries x, y and z set an exact viewing
   position, and show the current one while the rotation
   buttons are used.

   Unary operators:
     operator        symbol  infix          postfix
     sin             s       sin(x)         xs
     cos             c       cos(x)         xc
     exp             e       exp(sin(x))    xse
     ln              l       ln(x)          xl
     negation        n       -sin(y)        ysn
     absolute value  a       abs(cos(x))    xca
     square root     q       sqrt(x)        xq

   Binary operators:
     operator        symbol  infix          postfix
     addition        +       x+y            xy+
     subtraction     -       sin(x)-y       xsy-
     multiplication  *       y*ln(x)        yxl*
     division        /       x/(-y)         xyn/
     powers          ^       x*x*x*x        x4^

   Functions may also be typed as usual, in infix:
     sin(x)*cos(y)   x^2 - y^2   sqrt(x^2 + y^2)   -x^2/2
   Numbers: 2, 0.5, .5, 2.5e-3. Names: x, y, pi, e.
   Operators: + - * /, and ^ or ** for powers (2^3^2 is
   2^9, and -x^2 is -(x^2)); parentheses group. Every
   product needs its *: 2*x, not 2x. Functions:
     sin cos tan asin acos atan sinh cosh tanh
     exp log ln log10 sqrt abs floor ceil
     min(a,b) max(a,b) atan2(a,b) hypot(a,b)
   log and ln are both the natural logarithm. A text
   made of postfix symbols alone that is whole postfix
   is read as postfix; any other is read as infix. An
   infix text with a mistake opens a window that names
   the character where the mistake is, and the picture
   shows the text read as postfix. Return in the
   function entry does what \"update\" does.

                     ***NEW FEATURE***
   A set of 3-D points can be read from a file that holds
   one point per line:
      x1 y1 z1
      x2 y2 z2
      ...
      xn yn zn
   A line is drawn from each point to the next, like
   joining the dots. The file cube.data is an example of
   such data: choose \"Cube\" in the \"Examples\" menu to see
   it. Give your own data in the \"Data File:\" entry. To
   plot only the points, empty the \"Function f(x,y)\"
   entry. To stop plotting points, erase the file name
   from \"Data File:\".

VI. Mouse and Keys
   Drag the picture with the left mouse button to turn
   it: a drag across the window is half a turn. Drag with
   Shift held to move the domain under the pointer. The
   wheel zooms. These keys work in the drawing window and
   in the control panel:
[view::key_table]   \"Save picture...\" writes the picture as .png, .svg, .pdf,
   .eps or .ps, by the name's ending.

VII. Views
   \"Save view...\" in the \"File\" menu writes every setting
   (function, domain, rotations, zoom, resolution,
   exaggeration, colours, the switches and the data file)
   into a small text file, one \"name value\" line each;
   \"Open view...\" reads such a file back and draws the
   picture that was saved, its zoom scaled to the
   window's size. A file that is not a whole view opens
   an error window naming its first bad line, and nothing
   changes. \"vistrel3d FILE.view\" starts with a view.
   A view holds the surfaces after the first too.

VIII. Several Surfaces
   Up to seven surfaces are drawn after the first one,
   which \"Create\" and \"Modify\" edit. \"Surfaces...\" in
   the \"Surface\" menu lists them. \"Add...\" and
   \"Edit...\" open a dialog with the kind of surface and
   its values: a function f(x,y) over the domain; a
   parametric surface, its x(u,v), y(u,v) and z(u,v) and
   the ranges of u and v; or a data grid file, rows of
   heights (\"Browse...\" finds one). Each has its colour
   and a \"Shown\" switch that draws it or only keeps it.
   \"Remove\" takes the selected surface away, \"Up\" and
   \"Down\" move it in the list. A text or file that
   cannot be read opens an error window and changes
   nothing.
   The \"Examples\" menu holds four pictures of several
   surfaces, with hidden lines on: \"Torus\", \"Sphere
   cut by a plane\", \"Two functions crossing\" and
   \"Data grid\". Every example first removes the
   surfaces after the first.
"
}

proc help {} {
    if {[winfo exists .help]} {
        raise .help
        wm deiconify .help
        return 0
    }
    toplevel .help
    wm title .help "Vistrel-3D help"
    wm iconname .help "Vistrel-3D"
    frame .help.frame
    text .help.frame.text -relief sunken -borderwidth 2 -width 60 \
        -yscrollcommand ".help.frame.scroll set"
    scrollbar .help.frame.scroll -relief sunken -bg grey \
        -command ".help.frame.text yview"
    button .help.ok -text "OK" -bg grey -command "destroy .help"
    pack .help.frame.scroll -side right -fill y -padx 1m
    pack .help.frame.text -side right -fill both -expand 1 -padx 1m
    pack .help.ok -side bottom -fill x -padx 1m -pady 1m
    pack .help.frame -padx 1m -pady 1m -fill both -expand 1
    .help.frame.text insert end [view::help_text]
}
