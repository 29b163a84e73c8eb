// The signature by which pmsfx-build recognises this program as a stub (see
// payload/stub_signature.h). Linked straight into pmsfx-stub and kept by the linker even
// though no code reads it.
extern const char pmsfx_stub_signature[];
[[gnu::used, gnu::retain]] const char pmsfx_stub_signature[] = "pmsfx installer stub 1";
