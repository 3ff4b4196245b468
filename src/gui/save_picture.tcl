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

# Text as XML character data or an attribute value: the five markup
# characters escaped, and the control characters that XML cannot hold
# dropped.
proc view::xml_text {text} {
    regsub -all {[\x00-\x08\x0b\x0c\x0e-\x1f]} $text {} text
    return [string map {& &amp; < &lt; > &gt; \" &quot; ' &apos;} $text]
}

# Where Tk puts a text block about its item's point, for each anchor: the
# share of the block's width left of the point and of its height above it.
set view::text_anchors {
    center {0.5 0.5} n {0.5 0} s {0.5 1} e {1 0.5} w {0 0.5}
    ne {1 0} nw {0 0} se {1 1} sw {0 1}
}

# A text item as one <text> element, a <tspan> per line, each line centred
# vertically on its own line space, in the item's font (its size in pixels)
# and colour. A single line is placed by its anchor alone, so it sits right
# whatever font the reader has; the lines of a longer text are set within
# their block as the item's -justify says.
proc view::svg_text {item} {
    variable text_anchors
    lassign [.canvas coords $item] x y
    set font [.canvas itemcget $item -font]
    set size [font actual $font -size]
    # Tk's font sizes are points when positive, pixels when negative.
    if {$size > 0} {
        set size [expr {$size * [tk scaling]}]
    } else {
        set size [expr {-$size}]
    }
    set space [font metrics $font -linespace]
    lassign [dict get $text_anchors [.canvas itemcget $item -anchor]] \
        left_share above_share
    set lines [split [.canvas itemcget $item -text] \n]
    set top [expr {$y - $above_share * $space * [llength $lines]}]
    if {[llength $lines] == 1} {
        set line_x $x
        set side [dict get {0 start 0.5 middle 1 end} $left_share]
    } else {
        set width 0
        foreach line $lines {
            set width [expr {max($width, [font measure $font $line])}]
        }
        set left [expr {$x - $left_share * $width}]
        set justify [.canvas itemcget $item -justify]
        set share [dict get {left 0 center 0.5 right 1} $justify]
        set line_x [expr {$left + $share * $width}]
        set side [dict get {left start center middle right end} $justify]
    }
    set slant [expr {[font actual $font -slant] eq "italic" ? "italic" : "normal"}]
    set element "<text x=\"$line_x\" y=\"$y\"\
        fill=\"[svg_colour [.canvas itemcget $item -fill]]\"\
        font-family=\"[xml_text [font actual $font -family]]\"\
        font-size=\"$size\" font-weight=\"[font actual $font -weight]\"\
        font-style=\"$slant\" text-anchor=\"$side\"\
        dominant-baseline=\"central\""
    # Tk turns the text about its point, counter-clockwise.
    set angle [.canvas itemcget $item -angle]
    if {$angle != 0} {
        append element " transform=\"rotate([expr {-$angle}] $x $y)\""
    }
    append element >
    foreach line $lines {
        set middle [expr {$top + $space / 2.0}]
        append element "<tspan x=\"$line_x\" y=\"$middle\">[xml_text $line]</tspan>"
        set top [expr {$top + $space}]
    }
    return $element</text>
}

# The canvas as SVG: its background, then every shown line, rectangle and
# text item in drawing order, at the canvas's own coordinates and in its
# colours.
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
                text {
                    puts $out [svg_text $item]
                }
                segments {
                    # The default shell's item of separate segments, each
                    # run of them in its colour, the rest in -fill.
                    set colours {}
                    foreach {colour count} [.canvas itemcget $item -colours] {
                        lappend colours {*}[lrepeat $count $colour]
                    }
                    set fill [.canvas itemcget $item -fill]
                    set k 0
                    foreach {x1 y1 x2 y2} $coords {
                        set colour [lindex $colours $k]
                        if {$colour eq ""} {set colour $fill}
                        incr k
                        set stroke [svg_colour $colour]
                        puts $out "<line x1=\"$x1\" y1=\"$y1\" x2=\"$x2\"\
                            y2=\"$y2\" stroke=\"$stroke\"\
                            stroke-width=\"$stroke_width\"/>"
                    }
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
    view::write_replacing $path picture view::[dict get $writers $extension]
}

# Runs writer with a temporary name beside path and renames what it wrote
# to path, so a failure leaves no part-written file; a folder at path or a
# failure opens the error window about the "what" (picture, view), saying
# why, and changes nothing.
proc view::write_replacing {path what writer} {
    if {[file isdirectory $path]} {
        Error "Cannot save the $what as \"$path\": that is a folder."
        return
    }
    set temporary [file join [file dirname $path] \
        .[file tail $path].[pid].part]
    if {[catch {
        {*}$writer $temporary
        file rename -force -- $temporary $path
    } message options]} {
        catch {file delete -- $temporary}
        # A system error says what went wrong without the temporary name.
        set code [dict get $options -errorcode]
        if {[lindex $code 0] eq "POSIX"} {
            set message [lindex $code 2]
        }
        Error "Cannot save the $what as \"$path\": $message"
    }
}
