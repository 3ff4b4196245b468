# The engine's windowing shell. It runs the Tcl commands that arrive on
# standard input one after another at global level, as the plain shell does
# when it reads a pipe, but it takes in everything that has arrived at once
# and runs all of it before going back to the event loop: a redraw of many
# thousand canvas items costs one pass of the event loop, not one per line.
#
# Run by the launcher as "wish shell.tcl -name NAME -- ARGV0".

# The launcher hands over the name it was started by, which is what a shell
# reading its standard input holds in argv0; the commands see no arguments.
if {$argc > 0} {
    set argv0 [lindex $argv 0]
}
set argv {}
set argc 0

namespace eval ::vistrel_shell {
    # Text read and not yet run: an unfinished last line, and whatever
    # arrives while commands are running.
    variable input ""
    # The lines so far of a command that spans several lines (a proc body).
    variable command ""
    # Set while commands run. A command that enters the event loop (update,
    # grab) may wake the input handler again; the inner call only stores the
    # text, and the outer one runs it after the current command, in order.
    variable busy 0
    # Set once standard input has ended: the engine has gone.
    variable at_end 0
}

# Appends whatever standard input holds now, without waiting for more.
proc ::vistrel_shell::take_available {} {
    variable input
    variable at_end
    if {$at_end} {
        return
    }
    # A read error means that the engine can no longer be heard: the end.
    if {[catch {read stdin} text]} {
        set text ""
        set at_end 1
    } elseif {[eof stdin]} {
        set at_end 1
    }
    append input $text
    if {$at_end} {
        fileevent stdin readable {}
    }
}

# Reports a command's unusual outcome on standard error the way the plain
# shell does for a command at top level: just the message.
proc ::vistrel_shell::report {code result options} {
    if {$code == 2 && [dict get $options -level] <= 1} {
        # A "return" at top level ends with the code that it names.
        set code [dict get $options -code]
    }
    switch -- $code {
        0 {
            return
        }
        1 {}
        3 {
            set result {invoked "break" outside of a loop}
        }
        4 {
            set result {invoked "continue" outside of a loop}
        }
        default {
            set result "command returned bad code: $code"
        }
    }
    if {$result ne ""} {
        puts stderr $result
    }
}

# Runs every complete command held in input, reading more as long as more has
# come. Returns early when a command has destroyed the main window, after
# which the shell ends as soon as the event loop runs.
proc ::vistrel_shell::run_input {} {
    variable input
    variable command
    while {[set end [string last \n $input]] >= 0} {
        set lines [split [string range $input 0 [expr {$end - 1}]] \n]
        set input [string range $input [expr {$end + 1}] end]
        foreach line $lines {
            append command $line \n
            if {![info complete $command]} {
                continue
            }
            set script $command
            set command ""
            set code [catch {uplevel #0 $script} result options]
            if {$code} {
                report $code $result $options
            }
            if {![llength [info commands .]]} {
                return
            }
        }
        take_available
    }
}

# Runs a last line that lacks its newline, or a command that never got its
# end (whose error then tells so), and leaves.
proc ::vistrel_shell::finish {} {
    variable input
    variable command
    append command $input
    set input ""
    if {$command ne "" && [llength [info commands .]]} {
        set code [catch {uplevel #0 $command} result options]
        if {$code} {
            report $code $result $options
        }
    }
    exit 0
}

# The standard input handler.
proc ::vistrel_shell::receive {} {
    variable busy
    variable at_end
    take_available
    if {$busy} {
        return
    }
    set busy 1
    try {
        run_input
    } finally {
        set busy 0
    }
    if {$at_end && [llength [info commands .]]} {
        finish
    }
}

fconfigure stdin -blocking 0 -buffersize 65536
fileevent stdin readable ::vistrel_shell::receive
