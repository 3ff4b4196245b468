# Saving the picture as it is shown, from File, "Save picture..." or Ctrl+S,
# or by scripts through save_picture: the engine writes the picture that it
# drew last, so nothing on the screen (a dialog, another window) can spoil
# it.
proc view::save_dialog {} {
    set path [tk_getSaveFile -parent . -title "Save picture" \
        -initialfile picture.png -defaultextension .png -filetypes {
            {{PNG picture} .png} {{SVG picture} .svg} {{PDF document} .pdf}
            {{Encapsulated PostScript} .eps} {{PostScript} .ps}
        }]
    if {$path ne ""} {
        save_picture $path
    }
}

# Asks the engine to save the picture into PATH in the format that the
# name's extension gives (.png, .svg, .pdf, .eps or .ps, in any case), after
# every line queued before it. The engine answers a failure with the error
# window. A relative name is taken from this program's folder, as it stands
# (a leading blank, "-" or "|" is part of the name); a name with a line
# break cannot travel in a line and is refused here.
proc save_picture {path} {
    if {[regexp {[\n\r]} $path]} {
        Error "Cannot save the picture as \"$path\": the name holds a line\
            break."
        return
    }
    if {[file pathtype $path] eq "relative"} {
        set path [file join [pwd] ./$path]
    }
    view::want [list P $path]
}
