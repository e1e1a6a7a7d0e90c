// The unit that gives the shared precompiled headers a target to be built in.
