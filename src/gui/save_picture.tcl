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
