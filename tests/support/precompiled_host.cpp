// The screen tests' shared precompiled header is built with this file; it has nothing else.
