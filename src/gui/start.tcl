# The about box, and the first full update, which draws the default surface.
about
apply
