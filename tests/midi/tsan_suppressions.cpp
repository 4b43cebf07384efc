// ThreadSanitizer sees neither JACK's nor RtMidi's own hand-offs between the test's thread
// and the JACK process thread (both libraries are built without it), so it reports their
// lock-free ring buffers and port activation as races. Our code on both sides of the
// callback is checked by the virtual-port tests in midi_tests, which run under it in full.
// A JACK client whose server ended is never closed (libjack can crash closing it), so the
// threads libjack made for it are never joined.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libjack.so\n"
           "race:librtmidi.so\n"
           "thread:libjack.so\n";
}
