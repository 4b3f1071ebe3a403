// mesh2d_write_model_set DIR: writes the viewer's fixture model set (ViewerModelSet.h)
// into DIR, for looking at it with quillmoor-host --viewer DIR.
#include <cstdio>
#include <string>

#include "ViewerModelSet.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s DIR\n  writes a fixture model set for quillmoor-host --viewer DIR\n",
                     argc > 0 ? argv[0] : "mesh2d_write_model_set");
        return 2;
    }
    if (!mesh2d::fixture::writeViewerModelSet(argv[1])) {
        std::fprintf(stderr, "%s: cannot write the model set into %s\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("a model set for the viewer is in %s\n", argv[1]);
    return 0;
}
