# Test-only helper for the end-to-end tests and scripts, run with plain wish
# on the display under test. It acts on nothing: it only tells where things
# are, so that the caller can move the pointer there and click with xdotool.
#
#   where WIDGET ?ENTRY?   Prints "X Y WIDTH HEIGHT VIEWABLE" for a widget of
#                          the running interface, in screen coordinates; with
#                          ENTRY (the label of an entry of a menu, or of the
#                          menu that a menu button posts), the entry's box.
#   reference X Y TEXT     Shows TEXT in a plain label in a window of its own
#                          at +X+Y, for comparing pixels with the interface's
#                          label; prints "X Y WIDTH HEIGHT" of the label once it
#                          is drawn and stays until its standard input closes.
#
# The interface is found among the applications on the display by its canvas.

wm withdraw .

proc fail {message} {
    puts stderr "xdo_probe: $message"
    exit 2
}

proc interface {} {
    foreach name [winfo interps] {
        if {$name eq [tk appname]} continue
        if {![catch {send -- $name {winfo exists .canvas}} found] && $found} {
            return $name
        }
    }
    fail "no application on $::env(DISPLAY) has a .canvas"
}

proc ask {app args} {
    return [send -- $app $args]
}

proc where {widget {entry ""}} {
    set app [interface]
    if {[catch {ask $app winfo exists $widget} exists] || !$exists} {
        fail "no widget $widget"
    }
    # A menu button stands for the menu that it posts.
    if {$entry ne "" && [ask $app winfo class $widget] eq "Menubutton"} {
        set widget [ask $app $widget cget -menu]
    }
    foreach key {rootx rooty width height viewable} {
        set $key [ask $app winfo $key $widget]
    }
    if {$entry ne ""} {
        if {[catch {ask $app $widget index $entry} index] || $index eq "none"} {
            fail "no entry \"$entry\" in $widget"
        }
        set top [ask $app $widget yposition $index]
        if {$index < [ask $app $widget index end]} {
            set bottom [ask $app $widget yposition [expr {$index + 1}]]
        } else {
            set border [winfo pixels . [ask $app $widget cget -borderwidth]]
            set bottom [expr {$height - $border}]
        }
        incr rooty $top
        set height [expr {$bottom - $top}]
    }
    puts "$rootx $rooty $width $height $viewable"
}

proc reference {x y text} {
    toplevel .reference
    wm title .reference "xdo_probe reference"
    wm geometry .reference +$x+$y
    label .reference.label -text $text
    pack .reference.label
    tkwait visibility .reference.label
    update
    puts "[winfo rootx .reference.label] [winfo rooty .reference.label]\
        [winfo width .reference.label] [winfo height .reference.label]"
    flush stdout
    fconfigure stdin -blocking 0
    fileevent stdin readable {
        if {[catch {read stdin}] || [eof stdin]} {exit 0}
    }
    # A caller that dies without closing the pipe must not leave it behind.
    after 120000 {exit 0}
}

switch -- [lindex $argv 0] {
    where {
        if {[llength $argv] < 2 || [llength $argv] > 3} {
            fail "usage: where WIDGET ?ENTRY?"
        }
        where {*}[lrange $argv 1 end]
        exit 0
    }
    reference {
        if {[llength $argv] != 4} {
            fail "usage: reference X Y TEXT"
        }
        reference {*}[lrange $argv 1 end]
    }
    default {
        fail "usage: where WIDGET ?ENTRY? | reference X Y TEXT"
    }
}
