#include <cstdio>

#include "platform/core/Engine.h"

int main() {
    eng::Engine engine;
    for (int i = 0; i < 10; ++i)
        engine.runFrame();
    std::puts("brimful: headless run finished");
    return 0;
}
