// fontconfig never frees a small block it allocates while parsing its own
// configuration files. Under the leak checker every run that looks up a font
// would fail on it, so that one library's leaks are waived. The leak checker
// asks for this function by name, so a static library would never pull it in:
// the program and the test binary list this file among their own sources.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
