// A module with nothing but its version information.
