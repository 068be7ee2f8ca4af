// Static test programs on the controller build never stream results over a network.
// These replace the C library's resolver, which a static link warns about.
#include <netdb.h>

extern "C" int getaddrinfo(const char*, const char*, const struct addrinfo*, struct addrinfo** res) {
    if (res) *res = nullptr;
    return EAI_FAIL;
}

extern "C" void freeaddrinfo(struct addrinfo*) {}
