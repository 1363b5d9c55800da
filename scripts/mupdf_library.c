/* The shared MuPDF library (CMakeLists.txt, tallowmere_mupdf) is the whole of Debian's static
   MuPDF archive; a shared library needs at least one source file of its own, and this is it. */
