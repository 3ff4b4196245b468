# Saving the picture as it is shown, from File, "Save picture..." or Ctrl+S,
# or by scripts through save_picture.
proc view::save_dialog {} {
    set path [tk_getSaveFile -parent . -title "Save picture" \
        -initialfile picture.svg -defaultextension .svg -filetypes {
            {{SVG picture} .svg} {{PNG picture} .png}
            {{Encapsulated PostScript} .eps} {{PostScript} .ps}
        }]
    if {$path ne ""} {
        # The dialog may have covered the canvas, whose pixels a PNG takes.
        update
        save_picture $path
    }
}

# The SVG form of a Tk colour: "#rrggbb", or "none" for no colour. Each
# colour is looked up once per save.
proc view::svg_colour {colour} {
    variable colours
    if {![info exists colours($colour)]} {
        if {$colour eq ""} {
            set colours($colour) none
        } else {
            lassign [winfo rgb .canvas $colour] r g b
            set colours($colour) [format #%02x%02x%02x \
                [expr {$r >> 8}] [expr {$g >> 8}] [expr {$b >> 8}]]
        }
    }
    return $colours($colour)
}

# The canvas as SVG: its background, then every shown line and rectangle
# item in drawing order, at the canvas's own coordinates and in its colours.
proc view::write_svg {file} {
    variable colours
    array unset colours
    set width [winfo width .canvas]
    set height [winfo height .canvas]
    set left [.canvas canvasx 0]
    set top [.canvas canvasy 0]
    set background [svg_colour [.canvas cget -background]]
    set out [open $file w]
    try {
        fconfigure $out -encoding utf-8 -translation lf
        puts $out {<?xml version="1.0" encoding="UTF-8"?>}
        puts $out "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"\
            width=\"$width\" height=\"$height\"\
            viewBox=\"$left $top $width $height\">"
        puts $out "<rect x=\"$left\" y=\"$top\" width=\"$width\"\
            height=\"$height\" fill=\"$background\"/>"
        foreach item [.canvas find all] {
            # Hidden items, such as the drag's marker, are not shown.
            if {[.canvas itemcget $item -state] eq "hidden"} {
                continue
            }
            set coords [.canvas coords $item]
            set stroke_width [.canvas itemcget $item -width]
            switch -- [.canvas type $item] {
                rectangle {
                    lassign $coords x1 y1 x2 y2
                    puts $out "<path d=\"M $x1 $y1 H $x2 V $y2 H $x1 Z\"\
                        fill=\"[svg_colour [.canvas itemcget $item -fill]]\"\
                        stroke=\"[svg_colour [.canvas itemcget $item -outline]]\"\
                        stroke-width=\"$stroke_width\"/>"
                }
                line {
                    # One element per segment, also where a shell joined
                    # segments into one item.
                    set stroke [svg_colour [.canvas itemcget $item -fill]]
                    foreach {x1 y1} [lrange $coords 0 1] break
                    foreach {x2 y2} [lrange $coords 2 end] {
                        puts $out "<line x1=\"$x1\" y1=\"$y1\" x2=\"$x2\"\
                            y2=\"$y2\" stroke=\"$stroke\"\
                            stroke-width=\"$stroke_width\"/>"
                        set x1 $x2
                        set y1 $y2
                    }
                }
            }
        }
        puts $out </svg>
    } finally {
        close $out
    }
}

proc view::write_postscript {file} {
    .canvas postscript -file $file
}

# The canvas's pixels as the screen shows them, through the Img extension.
proc view::write_png {file} {
    if {[catch {package require img::png; package require img::window}]} {
        error "PNG needs the Img extension of Tk (Debian package libtk-img),\
            which is not installed"
    }
    update idletasks
    set picture [image create photo -format window -data .canvas]
    try {
        $picture write $file -format png
    } finally {
        image delete $picture
    }
}

# Saves the picture into PATH in the format that the name's extension gives:
# .svg (vector), .eps or .ps (the canvas's PostScript), .png (its pixels).
# The file is written beside PATH under a temporary name and then renamed,
# so a failure leaves no part-written file; an unknown extension or a
# failure opens the error window, saying why, and changes nothing.
proc save_picture {path} {
    set extension [string tolower [file extension $path]]
    set writers {.svg write_svg .eps write_postscript .ps write_postscript
        .png write_png}
    if {![dict exists $writers $extension]} {
        Error "Cannot save the picture as \"$path\": the name must end in\
            .svg, .png, .eps or .ps."
        return
    }
    if {[file isdirectory $path]} {
        Error "Cannot save the picture as \"$path\": that is a folder."
        return
    }
    set temporary [file join [file dirname $path] \
        .[file tail $path].[pid].part]
    if {[catch {
        view::[dict get $writers $extension] $temporary
        file rename -force -- $temporary $path
    } message options]} {
        catch {file delete -- $temporary}
        # A system error says what went wrong without the temporary name.
        set code [dict get $options -errorcode]
        if {[lindex $code 0] eq "POSIX"} {
            set message [lindex $code 2]
        }
        Error "Cannot save the picture as \"$path\": $message"
    }
}
