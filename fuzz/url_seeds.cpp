// Writes the input of every case of a URL test corpus (a JSON array of objects with
// "input") as one file of a fuzzer's seed directory: url_seeds CORPUS.json DIRECTORY.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: url_seeds CORPUS.json DIRECTORY\n";
        return 2;
    }
    std::ifstream corpus(argv[1], std::ios::binary);
    if (!corpus) {
        std::cerr << "url_seeds: cannot open " << argv[1] << "\n";
        return 1;
    }
    const auto cases = nlohmann::json::parse(corpus, nullptr, false);
    if (!cases.is_array()) {
        std::cerr << "url_seeds: " << argv[1] << " is not a JSON array\n";
        return 1;
    }
    const std::filesystem::path directory = argv[2];
    std::filesystem::create_directories(directory);
    int written = 0;
    for (const auto& entry : cases) {
        if (!entry.is_object() || !entry.contains("input") || !entry["input"].is_string()) continue;
        std::ofstream(directory / ("case-" + std::to_string(written++)), std::ios::binary)
            << entry["input"].get<std::string>();
    }
    std::cout << "url_seeds: " << written << " inputs\n";
    return written > 0 ? 0 : 1;
}
