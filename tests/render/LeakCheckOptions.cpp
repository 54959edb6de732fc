// Leak-checker settings of this test program. Its GL tests run Mesa's software rasteriser,
// which loads libraries with thread-local storage at run time; the leak checker's scan of
// that storage crashes at program exit here ("Tracer caught signal 11"), at random and more
// often the more programs the shader manager compiles. The scan leaves thread-local storage
// out (a block reachable only from there would be reported, never hidden), and the
// loader's own records of those libraries are not counted as leaks.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

extern "C" const char* __lsan_default_suppressions() {
    return "leak:add_to_global_resize\n"
           "leak:_dl_map_object_deps\n"
           "leak:_dl_new_object\n"
           "leak:_dl_check_map_versions\n";
}
