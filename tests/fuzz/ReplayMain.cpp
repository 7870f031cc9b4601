// The main of a fuzz target in the ordinary test builds: every input file
// named, or found in a folder named, on the command line runs through the
// target once. The seeds and the inputs kept from earlier findings are so
// checked by every build, under its sanitizers, without fuzzing.
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void collect(const std::string& path, std::vector<std::string>& inputs) {
    if (!isFolder(path)) {
        inputs.push_back(path);
        return;
    }
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        collect(path + "/" + name, inputs);
}

} // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i)
        collect(argv[i], inputs);
    for (const std::string& input : inputs) {
        if (!FuzzSupport::fileExists(input)) {
            std::fprintf(stderr, "replay: no input at %s\n", input.c_str());
            return 1;
        }
        const std::string bytes = FuzzSupport::readFile(input);
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", input.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // A seed folder that went missing would make the test pass on nothing.
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    std::fprintf(stderr, "replay: %zu inputs passed\n", inputs.size());
    return 0;
}
