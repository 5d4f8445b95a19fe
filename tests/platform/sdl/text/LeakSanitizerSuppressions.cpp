// fontconfig never frees a small block it allocates while parsing its own
// configuration files. Under the leak checker every test that looks up a font
// would fail on it, so that one library's leaks are waived for this binary.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
