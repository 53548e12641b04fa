// Leaks that are the libraries' own, for the sanitizer build of the tests:
// Pango's font map keeps fontconfig's matches in caches for the life of the
// process, out of the leak checker's sight, and Assimp's .x reader drops the
// part it has built when it gives up on damaged data.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libassimp.so\n";
}
