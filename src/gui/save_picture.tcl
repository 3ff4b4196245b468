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
# window. The name goes as view::engine_path makes it (a leading blank, "-"
# or "|" is part of the name); one with a line break is refused here.
proc save_picture {name} {
    set path [view::engine_path $name \
        {Cannot save the picture as "%name": the name holds a line break.}]
    if {$path ne ""} {
        view::want [list P $path]
    }
}
