// The web tests' loopback server, built into this program from its one source.
#include "../web/TestHttpServer.cpp"
