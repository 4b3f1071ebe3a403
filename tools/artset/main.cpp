// quillmoor-artset --table avatar.json --towns towns.json --stamps stamps.json --out TREE
//                  [--viewer DIR] [--sheet PNG] [--stamp FILE]
//
// Writes our own downloadable art set: the tree the development server lists and serves
// (TREE holds "download/..." and "Mesh2D/common/..." as the client stores them under
// "Resources/"), and with --viewer the model viewer's set (the common models with one
// default texture per facing), and with --sheet one contact sheet of every picture of the
// tree with its path. See README.md beside this file for the layout.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ArtSet.h"
#include "ContactSheet.h"

int main(int argc, char** argv) {
    std::string table, townsTable, stampsTable, out, viewer, sheet, stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--table" && hasValue) table = argv[++i];
        else if (a == "--out" && hasValue) out = argv[++i];
        else if (a == "--towns" && hasValue) townsTable = argv[++i];
        else if (a == "--stamps" && hasValue) stampsTable = argv[++i];
        else if (a == "--viewer" && hasValue) viewer = argv[++i];
        else if (a == "--sheet" && hasValue) sheet = argv[++i];
        else if (a == "--stamp" && hasValue) stamp = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: %s --table avatar.json --towns towns.json --stamps stamps.json --out TREE [--viewer DIR] "
                         "[--sheet PNG] [--stamp FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    if (table.empty() || townsTable.empty() || stampsTable.empty() || out.empty()) {
        std::fprintf(stderr, "%s: --table, --towns, --stamps and --out are needed\n", argv[0]);
        return 2;
    }
    auto readText = [&](const std::string& path, std::string& text) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
        if (!in) std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
        return bool(in);
    };
    std::string catalogueText, townsText, stampsText, error;
    if (!readText(table, catalogueText) || !readText(townsTable, townsText) || !readText(stampsTable, stampsText)) return 1;
    artset::Catalogue catalogue;
    std::vector<artset::Town> towns;
    std::vector<artset::StampPackage> stamps;
    for (auto [ok, name] : {std::pair{artset::readCatalogue(catalogueText, catalogue, error), &table},
                            std::pair{artset::readTowns(townsText, towns, error), &townsTable},
                            std::pair{artset::readStamps(stampsText, stamps, error), &stampsTable}}) {
        if (!ok) {
            std::fprintf(stderr, "%s: %s: %s\n", argv[0], name->c_str(), error.c_str());
            return 1;
        }
    }
    artset::Files files = artset::makeTree(catalogue, towns, stamps);
    artset::WriteCount count = artset::writeFiles(out, files);
    if (count.failed) {
        std::fprintf(stderr, "%s: %d files could not be written under %s\n", argv[0], count.failed, out.c_str());
        return 1;
    }
    std::printf("artset: %d files in %s (%d written)\n", count.total, out.c_str(), count.written);
    if (!viewer.empty()) {
        artset::WriteCount v = artset::writeFiles(viewer, artset::makeViewerSet(catalogue));
        if (v.failed) {
            std::fprintf(stderr, "%s: %d files could not be written under %s\n", argv[0], v.failed, viewer.c_str());
            return 1;
        }
        std::printf("artset: viewer set of %d files in %s (%d written)\n", v.total, viewer.c_str(), v.written);
    }
    if (!sheet.empty()) {
        artset::ContactSheet contact;
        for (const auto& f : files) {
            const std::string& name = f.first;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) contact.addFile(name, out + "/" + name);
        }
        if (!artset::writeFile(sheet, contact.draw().png())) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], sheet.c_str());
            return 1;
        }
        std::printf("artset: contact sheet of %d pictures in %s\n", contact.size(), sheet.c_str());
    }
    if (!stamp.empty()) {
        std::ofstream s(stamp);
        s << count.total << " files\n";
    }
    return 0;
}
