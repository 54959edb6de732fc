// ragdollmake: writes the sample soldier's ragdoll data file.
//   ragdollmake <output ragdoll.hke>
#include <cstdio>
#include <fstream>

#include "RagdollSample.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ragdollmake <output ragdoll.hke>\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    MakeSampleRagdoll().Write(out);
    out.close();
    if (!out) {
        std::fprintf(stderr, "ragdollmake: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
